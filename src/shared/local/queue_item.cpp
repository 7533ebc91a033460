/*
 * Converts outbox items and their times between memory and the stored JSON, and derives what
 * screens show of them. QDateTime stops at milliseconds, so a time is kept as a QDateTime plus the
 * microseconds below it, and comparisons join the two into one number. Writing and reading an item
 * mirror each other, so a key changed in one must be changed in the other. Reading stops at the
 * first bad member and returns an error, not a partly filled item.
 */
#include "shared/local/queue_item.h"

#include "shared/local/outbox_secrets.h"

#include <QRegularExpression>

#include <chrono>

namespace {

// C++ division rounds toward zero, so one is taken off when there is a remainder and the signs
// differ: -1500 / 1000 gives -1, and this gives -2.
qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

} // namespace

QueueTime QueueTime::now()
{
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return fromMicroseconds(std::chrono::duration_cast<std::chrono::microseconds>(sinceEpoch).count());
}

// Rounding down keeps the remainder between 0 and 999 even before 1970: -1500 becomes -2 ms and
// 500 µs, where plain division would leave -500.
QueueTime QueueTime::fromMicroseconds(qint64 microsecondsSinceEpoch)
{
    const qint64 msecs = floorDiv(microsecondsSinceEpoch, 1000);
    return {QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime), int(microsecondsSinceEpoch - msecs * 1000)};
}

qint64 QueueTime::toMicroseconds() const
{
    return dateTime.toMSecsSinceEpoch() * 1000 + microseconds;
}

QString QueueTime::toText() const
{
    QString text = dateTime.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // The zero padding keeps the digits in place: 123 ms and 7 µs become ".123007". Unpadded,
    // ".1237" would be read back as 700 µs.
    if (microseconds != 0)
        text += QStringLiteral("%1").arg(microseconds, 3, 10, QLatin1Char('0'));
    return text;
}

std::optional<QueueTime> QueueTime::parse(const QString &text)
{
    // Qt's parser rounds a fraction to milliseconds; the digits below are kept here.
    static const QRegularExpression fraction(QStringLiteral("(T|\\s)(\\d{2}:\\d{2}:\\d{2})[.,](\\d+)"));
    QString withMilliseconds = text;
    int microseconds = 0;
    if (const QRegularExpressionMatch match = fraction.match(text); match.hasMatch()) {
        // Filled up or cut to six digits: "5" becomes "500000", that is 500 ms and 0 µs, while
        // "1234567" becomes "123456", cut and not rounded.
        const QString digits = (match.captured(3) + QStringLiteral("000000")).left(6);
        microseconds = digits.mid(3).toInt();
        // Leaves three digits after a point for Qt to read, so nothing is left to round. A text
        // without a fraction goes to Qt unchanged.
        withMilliseconds.replace(match.capturedStart(), match.capturedLength(),
                                 match.captured(1) + match.captured(2) + QLatin1Char('.') + digits.left(3));
    }
    const QDateTime dateTime = QDateTime::fromString(withMilliseconds, Qt::ISODateWithMs);
    if (!dateTime.isValid())
        return std::nullopt;
    return QueueTime{dateTime.toLocalTime(), microseconds};
}

// The body is written just as the item holds it; no password is sealed or masked here.
Json::Object QueueItem::toJson() const
{
    Json::Object map{
        {"id", Json::fromQString(id)},
        {"model", Json::fromQString(model)},
        {"action", Json::fromQString(action)},
        {"record_id", recordId},
        {"request_body", requestBody},
        {"state", Json::fromQString(state)},
        {"is_create", isCreate},
        {"created_at", Json::fromQString(createdAt.toText())},
        {"executed_at", executedAt ? Json::fromQString(executedAt->toText()) : Json::Value(nullptr)},
        {"retry_count", retryCount},
        {"fingerprint", Json::fromQString(fingerprint)},
    };
    // Written only when true, because fromJson() reads a missing flag as false.
    if (notReceived)
        map["not_received"] = true;
    if (resultShown)
        map["result_shown"] = true;
    return map;
}

Result<QueueItem> QueueItem::fromJson(const Json::Value &value)
{
    const Json::Object *map = value.if_object();
    if (!map)
        return Error{QStringLiteral("An outbox entry is not a map")};

    QueueItem item;
    // These five must be present as texts, but their content is not checked, so an unknown state
    // is accepted here.
    const std::pair<const char *, QString *> texts[] = {
        {"id", &item.id},
        {"model", &item.model},
        {"action", &item.action},
        {"state", &item.state},
        {"fingerprint", &item.fingerprint},
    };
    for (const auto &[key, target] : texts) {
        const Json::Value *member = map->if_contains(key);
        if (!member || !member->is_string())
            return Error{QStringLiteral("An outbox entry has no text \"%1\"").arg(QLatin1String(key))};
        *target = Json::toQString(member->get_string());
    }

    const Json::Object *body = Json::object(*map, "request_body");
    if (!body)
        return Error{QStringLiteral("An outbox entry has no map \"request_body\"")};
    item.requestBody = *body;

    const Json::Value *isCreate = map->if_contains("is_create");
    if (!isCreate || !isCreate->is_bool())
        return Error{QStringLiteral("An outbox entry has no boolean \"is_create\"")};
    item.isCreate = isCreate->get_bool();

    const Json::Value *createdAt = map->if_contains("created_at");
    std::optional<QueueTime> created =
        createdAt && createdAt->is_string() ? QueueTime::parse(Json::toQString(createdAt->get_string())) : std::nullopt;
    if (!created)
        return Error{QStringLiteral("An outbox entry has no readable \"created_at\"")};
    item.createdAt = *created;

    // Missing and null both mean not executed yet. A value that is there but cannot be read fails
    // the entry and is not taken for "never".
    if (const Json::Value *executedAt = map->if_contains("executed_at"); executedAt && !executedAt->is_null()) {
        item.executedAt =
            executedAt->is_string() ? QueueTime::parse(Json::toQString(executedAt->get_string())) : std::nullopt;
        if (!item.executedAt)
            return Error{QStringLiteral("An outbox entry has an unreadable \"executed_at\"")};
    }

    // May be missing and then stays 0. A number stored as 2.0 is a double to Boost.JSON and fails
    // the entry.
    if (const Json::Value *retryCount = map->if_contains("retry_count")) {
        if (!retryCount->is_int64())
            return Error{QStringLiteral("An outbox entry has a \"retry_count\" that is not an integer")};
        item.retryCount = retryCount->get_int64();
    }

    if (const Json::Value *recordId = map->if_contains("record_id"))
        item.recordId = *recordId;
    const Json::Value *notReceived = map->if_contains("not_received");
    // The two flags are read leniently: missing or of another kind, they count as false and do not
    // fail the entry.
    item.notReceived = notReceived && notReceived->is_bool() && notReceived->get_bool();
    const Json::Value *resultShown = map->if_contains("result_shown");
    item.resultShown = resultShown && resultShown->is_bool() && resultShown->get_bool();
    return item;
}

QString QueueItem::recordIdText(const Json::Value &recordId)
{
    return QString::fromStdString(Json::mapText(recordId));
}

// Masks a copy, so requestBody keeps the values needed for sending. The mask has a fixed length
// and tells nothing of the password's, and a sealed map is replaced whole.
QString QueueItem::shownBody() const
{
    Json::Value shown(requestBody);
    OutboxSecrets::forEachPassword(shown,
                                   [](Json::Value &value) { value = Json::fromQString(QStringLiteral("••••")); });
    return QString::fromStdString(Json::mapText(shown));
}

// A pending create with retryCount 1 is not parked, and with 2 it is, unless notReceived says that
// the last attempt never arrived. Edits are never parked.
bool QueueItem::isParked() const
{
    return isCreate && state == QueueStates::pending && retryCount > 1 && !notReceived;
}
