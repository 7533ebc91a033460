#pragma once

#include <boost/json.hpp>

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>
#include <string_view>

// Records are Boost.JSON values: they keep key order and integer vs real.
namespace Json {

using Value = boost::json::value;
using Object = boost::json::object;
using Array = boost::json::array;

// Deepest nesting accepted from outside; deeper input is refused, not parsed.
inline constexpr std::size_t maxDepth = 512;

// Parses text that may not be JSON at all; nothing on any failure.
std::optional<Value> parse(std::string_view text);
std::optional<Value> parse(const QByteArray &bytes);

// Like parse, with the decoder's own words for why the text is not JSON.
struct Parsed {
    std::optional<Value> value;
    std::string error; // empty when it parsed
};
Parsed parseWithError(std::string_view text);
Parsed parseWithError(const QByteArray &bytes);

// Member readers: a missing member or one of another kind gives the fallback.
QString text(const Object &object, std::string_view key, const QString &fallback = {});
qint64 integer(const Object &object, std::string_view key, qint64 fallback = 0);
double real(const Object &object, std::string_view key, double fallback = 0.0);
bool flag(const Object &object, std::string_view key, bool fallback = false);
const Object *object(const Object &object, std::string_view key);
// A stored flag: 1, 1.0, "1", "true" and true are on; every other value,
// null and a missing member are off.
bool isOn(const Value *value);
bool isOn(const Object &object, std::string_view key);
const Array *array(const Object &object, std::string_view key);

// Conversions between Qt text and JSON strings (UTF-8).
QString toQString(const boost::json::string &value);
boost::json::string toJsonString(const QString &value);
Value fromQString(const QString &value);

// The shortest exact decimal form of a real: "100.0", "2.5", "1e+21", "1e-7".
std::string formatReal(double value);

// JSON text for the wire: keys in their order, whole reals as "12.0".
std::string write(const Value &value);
QByteArray writeBytes(const Value &value);

// The plain text form of a value: {a: 1, b: [x, y]}, texts without quotes.
std::string mapText(const Value &value);

} // namespace Json
