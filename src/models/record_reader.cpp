/*
 * Checks the kind of each requested member and stores the first mismatch instead of returning at
 * once. A checked read either hands out the value or calls fail and gives a default, so the values
 * mean nothing until finish has found no error. The reader holds only a reference to the record,
 * which must outlive it.
 */
#include "models/record_reader.h"

#include <limits>

std::optional<qint64> RecordReader::asInteger(const Json::Value &value)
{
    if (value.is_int64())
        return value.get_int64();
    // Unsigned values pass up to 9223372036854775807, beyond which they do not fit qint64. A
    // double such as 5.0 or a text such as "5" gives nothing.
    if (value.is_uint64() && value.get_uint64() <= std::uint64_t(std::numeric_limits<qint64>::max()))
        return qint64(value.get_uint64());
    return std::nullopt;
}

void RecordReader::fail(std::string_view key, const QString &reason)
{
    // Nested errors gain a prefix per level: a bad user id in a sign-in answer reads "data: id:
    // expected an integer".
    if (!_error)
        _error = Error{QStringLiteral("%1: %2").arg(QString::fromUtf8(key.data(), qsizetype(key.size())), reason)};
}

qint64 RecordReader::integer(std::string_view key)
{
    const Json::Value *value = member(key);
    const std::optional<qint64> number = value ? asInteger(*value) : std::nullopt;
    if (!number) {
        fail(key, QStringLiteral("expected an integer"));
        return 0;
    }
    return *number;
}

QString RecordReader::text(std::string_view key)
{
    const Json::Value *value = member(key);
    if (!value || !value->is_string()) {
        fail(key, QStringLiteral("expected a text"));
        return {};
    }
    return Json::toQString(value->get_string());
}

bool RecordReader::boolean(std::string_view key)
{
    const Json::Value *value = member(key);
    if (!value || !value->is_bool()) {
        fail(key, QStringLiteral("expected a boolean"));
        return false;
    }
    return value->get_bool();
}

Json::Array RecordReader::list(std::string_view key)
{
    const Json::Value *value = member(key);
    if (!value || !value->is_array()) {
        fail(key, QStringLiteral("expected a list"));
        return {};
    }
    return value->get_array();
}

std::optional<QString> RecordReader::optionalText(std::string_view key)
{
    const Json::Value *value = member(key);
    if (!value || value->is_null())
        return std::nullopt;
    if (!value->is_string()) {
        fail(key, QStringLiteral("expected a text or null"));
        return std::nullopt;
    }
    return Json::toQString(value->get_string());
}

bool RecordReader::flag(std::string_view key) const
{
    return Json::isOn(member(key));
}

// The pointer leads into the caller's record. Null stands for both absence and a wrong kind; only
// the stored error tells them apart.
const Json::Object *RecordReader::optionalObject(std::string_view key)
{
    const Json::Value *value = member(key);
    if (!value || value->is_null())
        return nullptr;
    if (!value->is_object()) {
        fail(key, QStringLiteral("expected an object or null"));
        return nullptr;
    }
    return &value->get_object();
}
