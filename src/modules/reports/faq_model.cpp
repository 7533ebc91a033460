/*
 * Turns one server row into an FAQ value and supplies the placeholder entry for when there is no
 * list. Parsing is strict about the three integers and lenient about the rest: one bad integer
 * rejects the row, while an absent text gets a fixed sentence and a path that is not a string is
 * dropped.
 */
#include "modules/reports/faq_model.h"

#include <limits>
#include <optional>

namespace {

// Accepts integer values only: 2 passes, while the string "2", a fraction, true or null gives
// nullopt, which the caller cannot tell from a missing key.
std::optional<qint64> requiredInteger(const Json::Object &object, std::string_view key)
{
    const Json::Value *value = object.if_contains(key);
    if (!value)
        return std::nullopt;
    if (value->is_int64())
        return value->get_int64();
    // An unsigned value is converted only if it fits: 9223372036854775808, one above the qint64
    // maximum, is refused rather than wrapped to a negative id.
    if (value->is_uint64() && value->get_uint64() <= std::uint64_t(std::numeric_limits<qint64>::max()))
        return qint64(value->get_uint64());
    return std::nullopt;
}

QString html(const Json::Object &object, std::string_view key, const QString &fallback)
{
    const Json::Value *value = object.if_contains(key);
    // Only a missing or null text gets the fallback; an empty string is kept as it is.
    if (!value || value->is_null())
        return fallback;
    if (value->is_string())
        return Json::toQString(value->get_string());
    return QString::fromStdString(Json::mapText(*value));
}

} // namespace

Result<FAQ> FAQ::fromJson(const Json::Value &json)
{
    if (!json.is_object())
        return Error{QStringLiteral("an FAQ entry is not an object")};
    const Json::Object &object = json.get_object();
    const std::optional<qint64> id = requiredInteger(object, "id");
    const std::optional<qint64> organization = requiredInteger(object, "organization_id");
    const std::optional<qint64> audience = requiredInteger(object, "to_whom");
    if (!id || !organization || !audience)
        return Error{QStringLiteral("an FAQ entry lacks \"id\", \"organization_id\" or \"to_whom\"")};

    FAQ entry;
    entry.id = *id;
    entry.organizationId = *organization;
    entry.toWhom = *audience;
    entry.question = html(object, "question", QStringLiteral("No question available"));
    entry.answer = html(object, "answer", QStringLiteral("No answer available"));
    if (const Json::Array *files = Json::array(object, "file")) {
        for (const Json::Value &path : *files) {
            if (path.is_string())
                entry.file.append(Json::toQString(path.get_string()));
        }
    }
    return entry;
}

FAQ FAQ::fallback()
{
    FAQ entry;
    entry.question = QStringLiteral("No data");
    entry.answer = QStringLiteral("No FAQ data available");
    return entry;
}
