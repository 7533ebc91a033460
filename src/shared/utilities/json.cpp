/*
 * Reads, queries and writes JSON on top of Boost.JSON. Every parse overload ends in the
 * string_view form of parseWithError, which sets the depth limit and turns failures into an empty
 * optional. The readers look a key up through member and then check the kind, so a wrong type is
 * treated like a missing one. Writing has two recursive forms, strict JSON in writeJson and
 * readable text in writeMapText, and both lay out finite reals through formatReal. No state is
 * shared between calls.
 */
#include "shared/utilities/json.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace Json {

Parsed parseWithError(std::string_view text)
{
    boost::json::parse_options options;
    // The two writers recurse once per nesting level, so this limit also bounds their recursion
    // for values parsed here.
    options.max_depth = maxDepth;
    boost::system::error_code error;
    Value value = boost::json::parse(text, error, {}, options);
    // Success is judged by the error code and not by the value: the text null parses well and
    // gives a set optional that holds a null Value.
    if (error)
        return {std::nullopt, error.message()};
    return {std::move(value), {}};
}

Parsed parseWithError(const QByteArray &bytes)
{
    return parseWithError(std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

std::optional<Value> parse(std::string_view text)
{
    return parseWithError(text).value;
}

std::optional<Value> parse(const QByteArray &bytes)
{
    return parseWithError(bytes).value;
}

namespace {

const Value *member(const Object &object, std::string_view key)
{
    return object.if_contains(key);
}

} // namespace

QString text(const Object &object, std::string_view key, const QString &fallback)
{
    const Value *value = member(object, key);
    if (!value || !value->is_string())
        return fallback;
    return toQString(value->get_string());
}

qint64 integer(const Object &object, std::string_view key, qint64 fallback)
{
    const Value *value = member(object, key);
    if (!value)
        return fallback;
    if (value->is_int64())
        return value->get_int64();
    // An unsigned value is taken only if it fits: 9223372036854775807 passes, one more gives the
    // fallback instead of wrapping to a negative number. A real such as 5.0 is not converted and
    // gives the fallback too.
    if (value->is_uint64() && value->get_uint64() <= std::uint64_t(std::numeric_limits<qint64>::max()))
        return qint64(value->get_uint64());
    return fallback;
}

double real(const Object &object, std::string_view key, double fallback)
{
    const Value *value = member(object, key);
    if (!value)
        return fallback;
    if (value->is_double())
        return value->get_double();
    // Whole numbers are widened, so a stored 12 reads as 12.0; beyond 2^53 the nearest double is
    // given.
    if (value->is_int64())
        return double(value->get_int64());
    if (value->is_uint64())
        return double(value->get_uint64());
    return fallback;
}

bool flag(const Object &object, std::string_view key, bool fallback)
{
    const Value *value = member(object, key);
    if (!value || !value->is_bool())
        return fallback;
    return value->get_bool();
}

bool isOn(const Value *value)
{
    if (!value)
        return false;
    if (value->is_bool())
        return value->get_bool();
    if (value->is_int64())
        return value->get_int64() == 1;
    if (value->is_uint64())
        return value->get_uint64() == 1;
    if (value->is_double())
        return value->get_double() == 1.0;
    // Compared exactly: "TRUE" and " 1" are off.
    if (value->is_string())
        return value->get_string() == "1" || value->get_string() == "true";
    return false;
}

bool isOn(const Object &object, std::string_view key)
{
    return isOn(member(object, key));
}

const Object *object(const Object &object, std::string_view key)
{
    const Value *value = member(object, key);
    // The pointer leads into the caller's object, so it holds only while that object lives and the
    // member is not moved or removed.
    return value ? value->if_object() : nullptr;
}

const Array *array(const Object &object, std::string_view key)
{
    const Value *value = member(object, key);
    return value ? value->if_array() : nullptr;
}

QString toQString(const boost::json::string &value)
{
    return QString::fromUtf8(value.data(), qsizetype(value.size()));
}

boost::json::string toJsonString(const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    return boost::json::string(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

Value fromQString(const QString &value)
{
    return Value(toJsonString(value));
}

// Takes the shortest digits from scientific notation and places the point itself. For 1234.5, the
// text 1.2345e+03 gives digits 12345 and exponent 3, so k = 5, n = 4 and the result is "1234.5".
// NaN and the infinities come out as words, which are not JSON; writeJson tests for them before
// calling.
std::string formatReal(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-Infinity" : "Infinity";
    if (value == 0.0)
        return std::signbit(value) ? "-0.0" : "0.0";

    // Shortest round-trip digits, then laid out by the decimal exponent.
    char buffer[64];
    // Without a precision, to_chars writes the fewest digits that read back as the same double,
    // whatever the locale. It adds no terminator, hence the length taken from written.ptr.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view scientific(buffer, std::size_t(written.ptr - buffer));

    std::string sign;
    std::string digits;
    std::size_t pos = 0;
    if (scientific[pos] == '-') {
        sign = "-";
        ++pos;
    }
    for (; pos < scientific.size() && scientific[pos] != 'e'; ++pos) {
        if (scientific[pos] != '.')
            digits += scientific[pos];
    }
    int exponent = 0;
    // from_chars rejects a leading plus, so it is stepped over together with the "e"; a minus is
    // left for it to read.
    std::from_chars(scientific.data() + pos + 1 + (scientific[pos + 1] == '+'), scientific.data() + scientific.size(),
                    exponent);

    const int k = int(digits.size());
    const int n = exponent + 1; // value = 0.digits × 10^n
    std::string out = sign;
    // A whole number: 1200 has digits 12 and n = 4, so two zeros and ".0" follow. The ".0" keeps
    // it a real when it is read again. 1e20 has n = 21 and is still written out, 1e21 is not.
    if (k <= n && n <= 21) {
        out += digits;
        out.append(std::size_t(n - k), '0');
        out += ".0";
    } else if (0 < n && n <= 21) {
        // The point falls among the digits: 2.5 has digits 25 and n = 1.
        out += digits.substr(0, std::size_t(n));
        out += '.';
        out += digits.substr(std::size_t(n));
    } else if (-6 < n && n <= 0) {
        // Small fractions: 0.00012 has digits 12 and n = -3, giving three zeros after the point.
        // 1e-6 (n = -5) is the smallest power of ten written this way; 1e-7 takes the exponent
        // form.
        out += "0.";
        out.append(std::size_t(-n), '0');
        out += digits;
    } else {
        out += digits[0];
        if (k > 1) {
            out += '.';
            out += digits.substr(1);
        }
        // With one digit before the point, the exponent is one less than n: n = 22 gives "1e+21".
        const int e = n - 1;
        out += e >= 0 ? "e+" : "e-";
        out += std::to_string(e >= 0 ? e : -e);
    }
    return out;
}

namespace {

void writeString(std::string &out, boost::json::string_view text)
{
    out += '"';
    for (const char c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass the test for
        // control characters; as unsigned they are copied unchanged.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (byte < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void writeJson(std::string &out, const Value &value)
{
    switch (value.kind()) {
    case boost::json::kind::null: out += "null"; break;
    case boost::json::kind::bool_: out += value.get_bool() ? "true" : "false"; break;
    case boost::json::kind::int64: out += std::to_string(value.get_int64()); break;
    case boost::json::kind::uint64: out += std::to_string(value.get_uint64()); break;
    case boost::json::kind::double_: {
        const double d = value.get_double();
        // JSON has no form for NaN or infinity, so they are written as null.
        out += std::isfinite(d) ? formatReal(d) : "null";
        break;
    }
    case boost::json::kind::string: writeString(out, value.get_string()); break;
    case boost::json::kind::array: {
        out += '[';
        bool first = true;
        for (const Value &element : value.get_array()) {
            if (!first)
                out += ',';
            first = false;
            writeJson(out, element);
        }
        out += ']';
        break;
    }
    case boost::json::kind::object: {
        out += '{';
        bool first = true;
        for (const auto &entry : value.get_object()) {
            if (!first)
                out += ',';
            first = false;
            writeString(out, entry.key());
            out += ':';
            writeJson(out, entry.value());
        }
        out += '}';
        break;
    }
    }
}

// Texts and keys go out without quotes or escapes, so the result cannot be parsed back: the text
// "1" and the number 1 look alike. Null, booleans and integers fall through to writeJson.
void writeMapText(std::string &out, const Value &value)
{
    switch (value.kind()) {
    case boost::json::kind::string: out.append(value.get_string().data(), value.get_string().size()); break;
    case boost::json::kind::double_: out += formatReal(value.get_double()); break;
    case boost::json::kind::array: {
        out += '[';
        bool first = true;
        for (const Value &element : value.get_array()) {
            if (!first)
                out += ", ";
            first = false;
            writeMapText(out, element);
        }
        out += ']';
        break;
    }
    case boost::json::kind::object: {
        out += '{';
        bool first = true;
        for (const auto &entry : value.get_object()) {
            if (!first)
                out += ", ";
            first = false;
            out.append(entry.key().data(), entry.key().size());
            out += ": ";
            writeMapText(out, entry.value());
        }
        out += '}';
        break;
    }
    default: writeJson(out, value); break;
    }
}

} // namespace

std::string write(const Value &value)
{
    std::string out;
    writeJson(out, value);
    return out;
}

QByteArray writeBytes(const Value &value)
{
    const std::string text = write(value);
    return QByteArray(text.data(), qsizetype(text.size()));
}

std::string mapText(const Value &value)
{
    std::string out;
    writeMapText(out, value);
    return out;
}

} // namespace Json
