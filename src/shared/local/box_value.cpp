/*
 * Orders box keys and converts box values to and from JSON. Going out, a value's kind picks the
 * JSON form, and lists and maps recurse into their elements. Coming back, only null, bool,
 * integer, double, text, list and map values are built, because JSON carries no other kinds. A
 * round trip can therefore change the kind: the single byte FF goes out as [255] and returns as a
 * List holding the integer 255, and a date returns as text.
 */
#include "shared/local/box_value.h"

#include <QDateTime>

#include <limits>

// Not unique across kinds: integer 7 and text "7" give the same string, though the comparison
// below keeps them apart.
QString BoxKey::toString() const
{
    return isInteger() ? QString::number(integer()) : text();
}

// Integer keys sort before text keys, so 7 < 10 < "7". BoxFrame::Index relies on this being one
// consistent order over both kinds.
std::strong_ordering operator<=>(const BoxKey &a, const BoxKey &b)
{
    if (a.isInteger() != b.isInteger())
        return a.isInteger() ? std::strong_ordering::less : std::strong_ordering::greater;
    if (a.isInteger())
        return a.integer() <=> b.integer();
    // Compares UTF-16 code units without regard to locale, so "Z" comes before "a". Comparing the
    // int result with 0 turns its sign into an ordering.
    return QString::compare(std::get<QString>(a._key), std::get<QString>(b._key), Qt::CaseSensitive) <=> 0;
}

namespace {

Json::Value utf8Json(const QByteArray &utf8)
{
    return Json::Value(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

template <typename T> Json::Value arrayJson(const T &elements)
{
    Json::Array array;
    array.reserve(elements.size());
    for (const auto &element : elements)
        array.emplace_back(element);
    return array;
}

Json::Value keyJson(const BoxKey &key)
{
    if (key.isInteger())
        return Json::Value(std::uint64_t(key.integer()));
    return Json::fromQString(key.text());
}

QString dateTimeText(const BoxValue::DateTime &value)
{
    if (value.isUtc)
        return QDateTime::fromMSecsSinceEpoch(value.msecsSinceEpoch, Qt::UTC).toString(Qt::ISODateWithMs);
    // Local time is converted to its offset at that very instant, since Qt writes no offset for
    // plain local times. With an offset of 7200 seconds the text ends in "+02:00".
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(value.msecsSinceEpoch);
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

} // namespace

Json::Value BoxValue::toJson() const
{
    switch (kind()) {
    case Kind::Null: return nullptr;
    case Kind::Integer: return Json::Value(*as<qint64>());
    case Kind::Double: return Json::Value(*as<double>());
    case Kind::Bool: return Json::Value(*as<bool>());
    case Kind::Text: return utf8Json(as<Text>()->utf8);
    case Kind::Bytes: {
        Json::Array array;
        const QByteArray &bytes = *as<QByteArray>();
        array.reserve(std::size_t(bytes.size()));
        // Going through uchar keeps bytes from 80 up positive where char is signed: FF gives 255,
        // not a huge number extended from -1.
        for (char byte : bytes)
            array.emplace_back(std::uint64_t(uchar(byte)));
        return array;
    }
    case Kind::IntegerList: return arrayJson(*as<std::vector<qint64>>());
    case Kind::DoubleList: return arrayJson(*as<std::vector<double>>());
    case Kind::BoolList: {
        Json::Array array;
        for (bool element : *as<std::vector<bool>>())
            array.emplace_back(element);
        return array;
    }
    case Kind::TextList: {
        Json::Array array;
        for (const QByteArray &element : *as<QList<QByteArray>>())
            array.push_back(utf8Json(element));
        return array;
    }
    case Kind::List: {
        Json::Array array;
        const List &list = *as<List>();
        array.reserve(list.size());
        for (const BoxValue &element : list)
            array.push_back(element.toJson());
        return array;
    }
    case Kind::Map: {
        Json::Object object;
        const Map &map = *as<Map>();
        object.reserve(map.size());
        for (const auto &[key, value] : map) {
            // JSON member names must be strings, so a key that isn't text is named by its written
            // JSON. Keys with equal names share one member and the later value wins, as with
            // integer 5 and text "5".
            Json::Value jsonKey = key.toJson();
            const std::string text = jsonKey.is_string() ? std::string(jsonKey.get_string()) : Json::write(jsonKey);
            object[text] = value.toJson();
        }
        return object;
    }
    case Kind::References: {
        const References &references = *as<References>();
        Json::Array keys;
        for (const BoxKey &key : references.keys)
            keys.push_back(keyJson(key));
        return Json::Object{{"box", Json::fromQString(references.boxName)}, {"keys", std::move(keys)}};
    }
    case Kind::DateTime: return Json::fromQString(dateTimeText(*as<DateTime>()));
    case Kind::BigInteger: return utf8Json(as<BigInteger>()->digits);
    }
    return nullptr;
}

BoxValue BoxValue::fromJson(const Json::Value &value)
{
    switch (value.kind()) {
    case boost::json::kind::null: return BoxValue();
    case boost::json::kind::bool_: return boolean(value.get_bool());
    case boost::json::kind::int64: return integer(value.get_int64());
    case boost::json::kind::uint64: {
        // Values up to 9223372036854775807 fit qint64 and stay exact. Larger ones become doubles
        // and may be rounded: 9223372036854775809 turns into 9223372036854775808.
        const std::uint64_t number = value.get_uint64();
        if (number <= std::uint64_t(std::numeric_limits<qint64>::max()))
            return integer(qint64(number));
        return real(double(number));
    }
    case boost::json::kind::double_: return real(value.get_double());
    case boost::json::kind::string: {
        const boost::json::string &text = value.get_string();
        // The bytes are copied with their explicit size, so the text outlives the JSON and may
        // contain zero bytes.
        return of<Text>(Text{QByteArray(text.data(), qsizetype(text.size()))});
    }
    case boost::json::kind::array: {
        List list;
        list.reserve(value.get_array().size());
        for (const Json::Value &element : value.get_array())
            list.push_back(fromJson(element));
        return of<List>(std::move(list));
    }
    case boost::json::kind::object: {
        Map map;
        map.reserve(value.get_object().size());
        for (const auto &member : value.get_object()) {
            const std::string_view key = member.key();
            // Keys always come back as text, even those that toJson made from integers.
            map.emplace_back(of<Text>(Text{QByteArray(key.data(), qsizetype(key.size()))}), fromJson(member.value()));
        }
        return of<Map>(std::move(map));
    }
    }
    return BoxValue();
}
