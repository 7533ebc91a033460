/*
 * Prepares what a fax needs before it is sent: the numbers to choose from and the server path of
 * its attachment. FaxOptions turns the lists of one answer into uniform id and name records,
 * whether they came as objects or arrays. serverPath talks to the server in up to two steps, each
 * awaited before the next.
 */
#include "modules/fax_sms/fax_sending.h"

#include "Api/crud_api.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFaxSending, "orvane.fax.sending")

namespace {

QString textOf(const Json::Value &value)
{
    return QString::fromStdString(Json::mapText(value));
}

// Each member of the object as {"id": its key, "name": its value}.
QList<Json::Object> keyedOptions(const Json::Object &data, std::string_view key)
{
    QList<Json::Object> options;
    if (const Json::Object *entries = Json::object(data, key)) {
        // The id is the member's key and so a text, while the name keeps the kind it was sent in.
        for (const auto &entry : *entries)
            options.append(Json::Object{{"id", Json::Value(entry.key())}, {"name", entry.value()}});
    }
    return options;
}

// Each element of the list as the same value for "id" and "name": itself, or
// its text form; null counts as an empty text.
QList<Json::Object> listedOptions(const Json::Object &data, std::string_view key, bool asText)
{
    QList<Json::Object> options;
    if (const Json::Array *elements = Json::array(data, key)) {
        for (const Json::Value &element : *elements) {
            // With asText, the number 123 gives "123" for both members; without it, both stay the
            // number 123.
            const Json::Value value = element.is_null() ? Json::Value("")
                                      : asText          ? Json::fromQString(textOf(element))
                                                        : element;
            options.append(Json::Object{{"id", value}, {"name", value}});
        }
    }
    return options;
}

} // namespace

FaxOptions FaxOptions::fromAnswer(const Json::Object &answer)
{
    // Starts with five empty lists, so an answer without a "data" object gives no options rather
    // than an error.
    FaxOptions options;
    const Json::Object *data = Json::object(answer, "data");
    if (!data)
        return options;
    options.orgPhones = listedOptions(*data, "org_phones", false);
    options.customerPhones = keyedOptions(*data, "customer_phones");
    options.leadPhones = keyedOptions(*data, "lead_phones");
    options.vendorPhones = keyedOptions(*data, "vendor_phones");
    options.contactPhones = listedOptions(*data, "contact_phones", true);
    return options;
}

namespace FaxAttachment {

// The arguments are taken by value because the coroutine still needs them after it has been
// suspended and the caller's own may be gone.
QCoro::Task<std::optional<QString>> serverPath(QString photoPath, QString documentPath, QString token)
{
    QString converted;
    if (!photoPath.isEmpty()) {
        const Result<QStringList> addresses = co_await CrudApi::convertImagesToPdf(photoPath, token);
        // A failed conversion ends the whole step: the document is not uploaded even when one is
        // set.
        if (!addresses.ok()) {
            qCDebug(lcFaxSending).noquote() << QStringLiteral("The photo could not be converted: ") + addresses.error();
            co_return std::nullopt;
        }
        // value(0) gives an empty text for an empty list, where at(0) would be out of range; the
        // fax then depends on the document.
        converted = addresses.value().value(0);
    }
    QString uploaded;
    if (!documentPath.isEmpty())
        uploaded = co_await CrudApi::uploadFaxFile(documentPath, token);
    if (!uploaded.isEmpty())
        co_return uploaded;
    if (!converted.isEmpty())
        co_return converted;
    co_return std::nullopt;
}

QString fileName(const QString &path)
{
    // With no separator both searches give -1, so the cut starts at 0 and the whole text is kept.
    // "a/b\c.pdf" gives "c.pdf", and a path ending in a separator gives an empty name.
    return path.mid(std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')) + 1);
}

} // namespace FaxAttachment
