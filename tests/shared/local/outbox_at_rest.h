// What the outbox keeps at rest of a password: the forms of a value found in
// stored bytes.
#pragma once

#include "support/outbox_fixture.h"

#include <QtEndian>

namespace OutboxAtRest {

inline const QString createPath = QStringLiteral("/api/create");

// The password values of the suites' customer create.
inline const QString topPassword = QStringLiteral("s3cret-Ω");
inline const QString nestedPassword = QStringLiteral("p2");
inline constexpr const char *customerBody =
    R"({"name":"Ann","password":"s3cret-Ω","user":{"Password":"p2","role":"owner"}})";

inline QByteArray boxFile(const OutboxFixture &fx)
{
    return readFile(fx.boxFolder() + QStringLiteral("/queue_system.hive"));
}

// The forms of the value in the bytes: as it is, Base64 (either alphabet,
// padded or not) and hex. A form too short to be told from random bytes is
// looked for as a stored text (its length first), a value of a map text and
// a JSON text.
inline QStringList clearForms(const QByteArray &bytes, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    const QList<QByteArray> forms{utf8,
                                  utf8.toBase64(),
                                  utf8.toBase64(QByteArray::OmitTrailingEquals),
                                  utf8.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals),
                                  utf8.toHex(),
                                  utf8.toHex().toUpper()};
    QStringList found;
    for (const QByteArray &form : forms) {
        QByteArray length(4, '\0');
        qToLittleEndian(quint32(form.size()), length.data());
        const QList<QByteArray> needles = form.size() >= 6
                                              ? QList<QByteArray>{form}
                                              : QList<QByteArray>{length + form, ": " + form, '"' + form + '"'};
        for (const QByteArray &needle : needles) {
            if (bytes.contains(needle))
                found.append(QString::fromUtf8(needle.toHex(' ')));
        }
    }
    return found;
}

// Neither password of the customer body is in the bytes in any form.
inline bool holdsNoPassword(const QByteArray &bytes, QString &found)
{
    found = (clearForms(bytes, topPassword) + clearForms(bytes, nestedPassword)).join(QStringLiteral("; "));
    return found.isEmpty();
}

// Replays the outbox; empty when it sent the customer create once, its
// passwords whole, and marked the item done; otherwise what went wrong.
inline QString replaySendsTheCustomerWhole(OutboxFixture &fx, const QString &id)
{
    run(QueueSystem::processQueue(fx.messenger.get()));
    const QList<RecordedRequest> sent = fx.server->requestsTo(createPath);
    if (sent.size() != 1)
        return QStringLiteral("%1 creates were sent").arg(sent.size());
    if (QString::fromUtf8(sent.constFirst().body) != written(parsed(customerBody)))
        return QStringLiteral("sent ") + QString::fromUtf8(sent.constFirst().body);
    const std::optional<QueueItem> item = fx.item(id);
    if (!item || item->state != QueueStates::done)
        return QStringLiteral("the item is not done");
    return {};
}

} // namespace OutboxAtRest
