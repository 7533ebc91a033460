#pragma once

#include "shared/utilities/json.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <compare>
#include <utility>
#include <variant>
#include <vector>

// A key of a box: an unsigned 32-bit integer or a text. Integer keys sort
// before text keys; texts sort by their UTF-16 code units.
class BoxKey {
public:
    BoxKey(quint32 integer) : _key(integer) {}
    BoxKey(QString text) : _key(std::move(text)) {}

    bool isInteger() const { return std::holds_alternative<quint32>(_key); }
    quint32 integer() const { return isInteger() ? std::get<quint32>(_key) : 0; }
    QString text() const { return isInteger() ? QString() : std::get<QString>(_key); }

    // Decimal text for integer keys, the text itself otherwise.
    QString toString() const;

    friend bool operator==(const BoxKey &, const BoxKey &) = default;
    friend std::strong_ordering operator<=>(const BoxKey &a, const BoxKey &b);

private:
    std::variant<quint32, QString> _key;
};

// A value stored in a box. Texts are kept as UTF-8, as they are stored.
//
// JSON form (toJson) of the kinds JSON has no type for:
// - Bytes, integer, real, boolean and text lists: JSON arrays of their elements
//   (bytes as integers 0-255).
// - DateTime: ISO-8601 text with milliseconds; "Z" for UTC, otherwise the local
//   time with its offset ("2026-12-14T10:12:00.000+01:00").
// - BigInteger: its decimal digits as a JSON text.
// - References: {"box": box name, "keys": [integer or text keys]}.
// - Maps: JSON objects; keys that are not texts become their JSON text
//   (5 -> "5", null -> "null"); of equal keys the later value wins.
// - Integers read back from the file saturate at the 64-bit range.
// fromJson uses only Null, Integer, Double, Bool, Text, List and Map, with text
// keys; an unsigned JSON integer above the signed 64-bit range becomes a Double.
class BoxValue {
public:
    struct Text {
        QByteArray utf8;
        friend bool operator==(const Text &, const Text &) = default;
    };
    struct DateTime {
        qint64 msecsSinceEpoch = 0;
        bool isUtc = false;
        friend bool operator==(const DateTime &, const DateTime &) = default;
    };
    struct BigInteger {
        QByteArray digits; // optional "-", then decimal digits
        friend bool operator==(const BigInteger &, const BigInteger &) = default;
    };
    struct References {
        QString boxName;
        QList<BoxKey> keys;
        friend bool operator==(const References &, const References &) = default;
    };
    using List = std::vector<BoxValue>;
    using Map = std::vector<std::pair<BoxValue, BoxValue>>;

    // The alternatives in the order of Kind.
    using Data =
        std::variant<std::monostate, qint64, double, bool, Text, QByteArray, std::vector<qint64>, std::vector<double>,
                     std::vector<bool>, QList<QByteArray>, List, Map, References, DateTime, BigInteger>;
    enum class Kind {
        Null,
        Integer,
        Double,
        Bool,
        Text,
        Bytes,
        IntegerList,
        DoubleList,
        BoolList,
        TextList,
        List,
        Map,
        References,
        DateTime,
        BigInteger,
    };

    BoxValue() = default;
    explicit BoxValue(Data data) : _data(std::move(data)) {}

    template <typename T, typename... Args> static BoxValue of(Args &&...args)
    {
        return BoxValue(Data(std::in_place_type<T>, std::forward<Args>(args)...));
    }
    static BoxValue integer(qint64 value) { return of<qint64>(value); }
    static BoxValue real(double value) { return of<double>(value); }
    static BoxValue boolean(bool value) { return of<bool>(value); }
    static BoxValue text(const QString &value) { return of<Text>(Text{value.toUtf8()}); }

    Kind kind() const { return Kind(_data.index()); }
    bool isNull() const { return kind() == Kind::Null; }
    template <typename T> const T *as() const { return std::get_if<T>(&_data); }

    Json::Value toJson() const;
    static BoxValue fromJson(const Json::Value &value);

    friend bool operator==(const BoxValue &, const BoxValue &) = default;

private:
    Data _data;
};
