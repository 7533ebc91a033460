/*
 * Checks the binary frame format in both directions: values encoded to bytes, bytes decoded to
 * values, and a run of frames parsed into an index of the latest entries. Expected bytes come from
 * hex literals or from Bytes, so an error shared by encoder and decoder still shows. Each data
 * function fills rows that the test function of the same name fetches. The time zone is fixed
 * before the other tests run, because a local time is compared as text.
 */
#include "shared/local/box_crc.h"
#include "shared/local/box_frame.h"

#include "test_box_support.h"

#include <QRandomGenerator>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>

using BoxTest::frameAround;
using BoxTest::hex;
using BoxTest::json;
using BoxTest::text;

// QTest::addColumn and QFETCH identify a column by its metatype, so both types are declared before
// a data function uses them.
Q_DECLARE_METATYPE(BoxValue)
Q_DECLARE_METATYPE(BoxKey)

namespace {

// Little-endian value bytes, built by hand.
class Bytes {
public:
    Bytes &u8(int value)
    {
        _bytes.append(char(value));
        return *this;
    }
    Bytes &u32(quint32 value)
    {
        char raw[4];
        qToLittleEndian(value, raw);
        _bytes.append(raw, 4);
        return *this;
    }
    // Copies the bit pattern into an integer first, since the byte order conversion is done on
    // bits and not on the number: 1.0 goes out as 00 00 00 00 00 00 f0 3f.
    Bytes &f64(double value)
    {
        quint64 bits;
        std::memcpy(&bits, &value, 8);
        char raw[8];
        qToLittleEndian(bits, raw);
        _bytes.append(raw, 8);
        return *this;
    }
    Bytes &str(const char *utf8)
    {
        _bytes.append(utf8);
        return *this;
    }
    Bytes &text(const char *utf8) { return u8(4).u32(quint32(std::strlen(utf8))).str(utf8); }
    QByteArray bytes() const { return _bytes; }

private:
    QByteArray _bytes;
};

// Wraps the integer 1 in single-element lists from the inside out. Depth counts the lists and not
// the integer, so nested(512) is 512 lists around a number.
BoxValue nested(int depth)
{
    BoxValue value = BoxValue::integer(1);
    for (int i = 0; i < depth; ++i)
        value = BoxValue::of<BoxValue::List>(BoxValue::List{value});
    return value;
}

// Builds the encoded form from the outside in: type 10 and a count of 1 open each list, and a null
// closes the chain. Depth 1 gives 0a 01 00 00 00 00. Writing the bytes directly allows a depth
// that the encoder refuses.
QByteArray nestedBytes(int depth)
{
    Bytes bytes;
    for (int i = 0; i < depth; ++i)
        bytes.u8(10).u32(1);
    bytes.u8(0);
    return bytes.bytes();
}

// Encodes the value under the key "k" and cuts its bytes out of the frame. This is the encoder's
// first frame, so offsets in the frame and in the buffer agree. For an integer the value starts at
// 7, after a four-byte length and a three-byte key, and the frame has 20 bytes; 20 - 7 - 4 leaves
// 9, a type byte and a double. The 4 is the checksum at the end.
QByteArray encodeValue(const BoxValue &value)
{
    BoxFrame::Encoder encoder;
    const Result<BoxFrame::Place> place = encoder.add(BoxKey(QStringLiteral("k")), &value);
    if (!place)
        qFatal("cannot encode: %s", qPrintable(place.error()));
    const QByteArray frame = encoder.take();
    return frame.mid(place.value().valueStart, place.value().length - place.value().valueStart - 4);
}

// The file of the parser tests: puts, a deletion and a replacement, then a torn tail.
QByteArray parserFile()
{
    BoxFrame::Encoder encoder;
    const BoxValue first = json(R"({"rows": [1, "two", 3.5, true, null], "name": "x"})");
    const BoxValue second = text("hi");
    (void)encoder.add(BoxKey(QStringLiteral("a")), &first);
    (void)encoder.add(BoxKey(7u), &second);
    (void)encoder.add(BoxKey(QStringLiteral("a")), nullptr);
    (void)encoder.add(BoxKey(7u), &first);
    (void)encoder.add(BoxKey(QStringLiteral("b")), &second);
    // The tail announces 0x40 = 64 bytes but has only these six, so its frame can never be
    // completed. The frames before it leave two live entries, 7 and "b", since "a" ends deleted.
    return encoder.take() + hex("40 00 00 00 01 01");
}

// The entries, the obsolete count and the good length, for comparing two parses.
QString described(const BoxFrame::Parsed &parsed)
{
    QStringList entries;
    for (const auto &[key, entry] : parsed.index)
        entries.append(key.toString() + QLatin1Char('=') + QString::fromUtf8(BoxTest::jsonText(entry.value())));
    return QStringLiteral("%1 | obsolete %2 | valid %3")
        .arg(entries.join(QLatin1Char(' ')))
        .arg(parsed.obsoleteFrames)
        .arg(parsed.validLength);
}

} // namespace

class TestBoxFrame : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void checksum();
    void handBuiltFrames_data();
    void handBuiltFrames();
    void deletionFrame();
    void everyTypeIsReadWhereverItOccurs();
    void writingChoosesTheType_data();
    void writingChoosesTheType();
    void unreadableValues_data();
    void unreadableValues();
    void piecesParseAsTheWhole_data();
    void piecesParseAsTheWhole();
    void parsingEndsAtTheBytesRead();
    void unwritableValues_data();
    void unwritableValues();
};

// POSIX zone strings count westwards, so CET-1 is one hour ahead of UTC, and without a daylight
// part the offset stays the same all year. tzset makes the C library read the changed variable.
void TestBoxFrame::initTestCase()
{
    // Local times in the JSON form carry this zone's offset.
    qputenv("TZ", "CET-1");
    tzset();
}

void TestBoxFrame::checksum()
{
    // The standard check value of CRC-32, taken over the nine ASCII digits.
    QCOMPARE(BoxCrc::checksum("123456789", 9), 0xCBF43926u);
    QCOMPARE(BoxCrc::checksum("", 0), 0u);

    // The folded form must agree with the table on every length and alignment.
    QByteArray data(1 << 20, Qt::Uninitialized);
    QRandomGenerator random(7);
    for (char &byte : data)
        byte = char(random.bounded(256));
    // Sizes 0 to 2599 at offsets 0, 5, 10 and 15 stay far inside the buffer. The offsets shift the
    // start against 16-byte blocks, and consecutive sizes leave every possible remainder at the
    // end.
    for (qsizetype size = 0; size < 2600; ++size) {
        for (qsizetype offset = 0; offset < 16; offset += 5)
            QCOMPARE(BoxCrc::checksum(data.constData() + offset, size),
                     BoxCrc::checksumPortable(data.constData() + offset, size));
    }
    QCOMPARE(BoxCrc::checksum(data.constData(), data.size()), BoxCrc::checksumPortable(data.constData(), data.size()));
}

// A frame is a little-endian length, the key, the value and a checksum, and the length counts all
// four parts. A text key is 01, a length byte and its UTF-8 bytes; an integer key is 00 and four
// bytes. The value starts with its type byte.
void TestBoxFrame::handBuiltFrames_data()
{
    QTest::addColumn<BoxKey>("key");
    QTest::addColumn<BoxValue>("value");
    QTest::addColumn<QByteArray>("frame");

    // The length 12 hex is 18: 4 for itself, 3 for the key "a", 7 for the value (type, four-byte
    // length, two letters) and 4 for the checksum.
    QTest::newRow("text key, text") << BoxKey(QStringLiteral("a")) << text("hi")
                                    << hex("12 00 00 00 01 01 61 04 02 00 00 00 68 69 15 e3 52 92");
    QTest::newRow("integer key, integer") << BoxKey(0u) << BoxValue::integer(5)
                                          << hex("16 00 00 00 00 00 00 00 00 01 00 00 00 00 00 00 14 40 56 ad cd 08");
    // A map is 0b, a count, then key and value in turn; a list is 0a, a count, then its elements.
    // The map key "l" is an ordinary text value with a four-byte length, unlike the frame key "m"
    // with its one-byte length.
    QTest::newRow("map with a nested list")
        << BoxKey(QStringLiteral("m")) << json(R"({"l":[1,"x"]})")
        << hex("2a 00 00 00 01 01 6d 0b 01 00 00 00 04 01 00 00 00 6c 0a 02 00 00 00 01 00 00 00 00 00 00 f0 3f "
               "04 01 00 00 00 78 e5 21 70 21");
    QTest::newRow("null") << BoxKey(QStringLiteral("n")) << BoxValue() << hex("0c 00 00 00 01 01 6e 00 5d 81 8d 70");
    // The milliseconds since the epoch are stored as a double, followed by a byte that is 1 for
    // UTC.
    QTest::newRow("date and time in UTC")
        << BoxKey(7u) << BoxValue::of<BoxValue::DateTime>(BoxValue::DateTime{1765703520123, true})
        << hex("17 00 00 00 00 07 00 00 00 12 00 b0 f7 18 c2 b1 79 42 01 b7 0c 3b 85");
    // A big integer is decimal text behind a one-byte length; 1f is 31, the minus sign and 30
    // digits.
    QTest::newRow("big integer")
        << BoxKey(QStringLiteral("b"))
        << BoxValue::of<BoxValue::BigInteger>(BoxValue::BigInteger{"-123456789012345678901234567890"})
        << hex("2c 00 00 00 01 01 62 11 1f 2d 31 32 33 34 35 36 37 38 39 30 31 32 33 34 35 36 37 38 39 30 31 32 "
               "33 34 35 36 37 38 39 30 78 e9 ba d0");
}

void TestBoxFrame::handBuiltFrames()
{
    QFETCH(BoxKey, key);
    QFETCH(BoxValue, value);
    QFETCH(QByteArray, frame);

    BoxFrame::Encoder encoder;
    QVERIFY(encoder.add(key, &value).ok());
    QCOMPARE(encoder.take().toHex(' '), frame.toHex(' '));

    const Result<BoxFrame::Parsed> parsed = BoxFrame::parse(std::make_shared<const QByteArray>(frame));
    QVERIFY2(parsed.ok(), qPrintable(parsed.error()));
    QCOMPARE(parsed.value().validLength, frame.size());
    QCOMPARE(parsed.value().index.size(), std::size_t(1));
    QCOMPARE(parsed.value().index.begin()->first, key);
    QCOMPARE(parsed.value().index.begin()->second.value(), value);
}

// A null value pointer asks the encoder for a deletion. Its frame holds the key and no value at
// all, so it has 4 + 3 + 4 = 11 bytes, while a stored null would add its type byte.
void TestBoxFrame::deletionFrame()
{
    BoxFrame::Encoder encoder;
    QVERIFY(encoder.add(BoxKey(QStringLiteral("a")), nullptr).ok());
    QCOMPARE(encoder.take().toHex(' '), hex("0b 00 00 00 01 01 61 3c 81 07 bd").toHex(' '));

    // Put, delete, put again: one entry, two obsolete frames; the later frame wins.
    BoxFrame::Encoder file;
    const BoxValue first = text("hi");
    const BoxValue second = BoxValue::integer(2);
    QVERIFY(file.add(BoxKey(QStringLiteral("a")), &first).ok());
    QVERIFY(file.add(BoxKey(QStringLiteral("a")), nullptr).ok());
    QVERIFY(file.add(BoxKey(QStringLiteral("b")), &first).ok());
    QVERIFY(file.add(BoxKey(QStringLiteral("b")), &second).ok());
    const Result<BoxFrame::Parsed> parsed = BoxFrame::parse(std::make_shared<const QByteArray>(file.take()));
    QVERIFY(parsed.ok());
    QCOMPARE(parsed.value().index.size(), std::size_t(1));
    QCOMPARE(parsed.value().index.at(BoxKey(QStringLiteral("b"))).value(), second);
    // Four frames leave one live entry, yet the count is two: "a" and its deletion add one between
    // them, and the replaced "b" adds the other.
    QCOMPARE(parsed.value().obsoleteFrames, quint64(2));
}

void TestBoxFrame::everyTypeIsReadWhereverItOccurs()
{
    // A list holding one value of every type, then a map keyed by values of several types.
    Bytes list;
    // The count must match the number of values appended below. Some bytes are forms the writing
    // tests do not expect from the encoder: type 16, which has no zone byte and reads as local
    // time, and 7 or 2 for true.
    list.u8(10).u32(16);
    list.u8(0);
    list.u8(1).f64(3);
    list.u8(2).f64(2.5);
    list.u8(3).u8(7);
    list.text("h\xc3\xa9");
    list.u8(5).u32(2).u8(1).u8(255);
    list.u8(6).u32(2).f64(1).f64(-2);
    list.u8(7).u32(1).f64(0.5);
    list.u8(8).u32(3).u8(1).u8(0).u8(2);
    list.u8(9).u32(2).u32(1).str("a").u32(2).str("bc");
    list.u8(10).u32(0);
    list.u8(11).u32(1).u8(1).f64(1).text("one");
    // The count of keys comes before the box name: 2 keys, a name of 12 bytes, then each key as in
    // a frame, kind 0 with four bytes or kind 1 with a length byte.
    list.u8(12).u32(2).u8(12).str("queue_system").u8(0).u32(3).u8(1).u8(1).str("x");
    list.u8(16).f64(0);
    list.u8(17).u8(2).str("42");
    list.u8(18).f64(1765703520123).u8(1);

    const Result<BoxValue> decoded = BoxFrame::decodeValue(list.bytes().constData(), list.bytes().size());
    QVERIFY2(decoded.ok(), qPrintable(decoded.error()));
    using V = BoxValue;
    const BoxValue expected = V::of<V::List>(V::List{
        V(),
        V::integer(3),
        V::real(2.5),
        V::boolean(true),
        text("h\xc3\xa9"),
        V::of<QByteArray>(QByteArray("\x01\xff", 2)),
        V::of<std::vector<qint64>>(std::vector<qint64>{1, -2}),
        V::of<std::vector<double>>(std::vector<double>{0.5}),
        V::of<std::vector<bool>>(std::vector<bool>{true, false, true}),
        V::of<QList<QByteArray>>(QList<QByteArray>{"a", "bc"}),
        V::of<V::List>(),
        V::of<V::Map>(V::Map{{V::integer(1), text("one")}}),
        V::of<V::References>(V::References{QStringLiteral("queue_system"), {BoxKey(3u), BoxKey(QStringLiteral("x"))}}),
        V::of<V::DateTime>(V::DateTime{0, false}),
        V::of<V::BigInteger>(V::BigInteger{"42"}),
        V::of<V::DateTime>(V::DateTime{1765703520123, true}),
    });
    QCOMPARE(decoded.value(), expected);
    // The 1970 text depends on the zone set in initTestCase. 2.5E0 and 5E-1 are placeholders,
    // replaced by what Json::writeBytes gives for these numbers, so the writer's spelling of a
    // real does not matter here.
    QCOMPARE(BoxTest::jsonText(decoded.value()),
             QByteArray(R"([null,3,2.5E0,true,"hé",[1,255],[1,-2],[5E-1],[true,false,true],["a","bc"],[],{"1":"one"},)"
                        R"({"box":"queue_system","keys":[3,"x"]},"1970-01-01T01:00:00.000+01:00","42",)"
                        R"("2025-12-14T09:12:00.123Z"])")
                 .replace("2.5E0", Json::writeBytes(2.5))
                 .replace("5E-1", Json::writeBytes(0.5)));

    Bytes map;
    // Map keys are values with types of their own, but JSON names are text, so each key must turn
    // into one: the list [1] becomes "[1]".
    map.u8(11).u32(5);
    map.u8(0).u8(1).f64(1);
    map.u8(3).u8(1).u8(1).f64(2);
    map.u8(2).f64(2.5).u8(1).f64(3);
    map.text("t").u8(1).f64(4);
    map.u8(10).u32(1).u8(1).f64(1).u8(1).f64(5);
    const Result<BoxValue> keyed = BoxFrame::decodeValue(map.bytes().constData(), map.bytes().size());
    QVERIFY2(keyed.ok(), qPrintable(keyed.error()));
    QCOMPARE(BoxTest::jsonText(keyed.value()), QByteArray(R"({"null":1,"true":2,"2.5":3,"t":4,"[1]":5})"));
}

void TestBoxFrame::writingChoosesTheType_data()
{
    QTest::addColumn<BoxValue>("value");
    QTest::addColumn<int>("type");
    QTest::addColumn<BoxValue>("readBack");

    using V = BoxValue;
    const auto same = [](const BoxValue &value) { return value; };
    const BoxValue bytes = V::of<QByteArray>(QByteArray("\x00\x7f\xff", 3));
    const BoxValue integers = V::of<std::vector<qint64>>(std::vector<qint64>{-1, 0, 1LL << 40});
    const BoxValue reals = V::of<std::vector<double>>(std::vector<double>{0.25, -1e300});
    const BoxValue booleans = V::of<std::vector<bool>>(std::vector<bool>{false, true});
    const BoxValue texts = V::of<QList<QByteArray>>(QList<QByteArray>{"", "\xf0\x9f\x98\x80"});
    const BoxValue references = V::of<V::References>(V::References{QStringLiteral("b"), {BoxKey(4294967295u)}});
    const BoxValue local = V::of<V::DateTime>(V::DateTime{-1000, false});
    const BoxValue big = V::of<V::BigInteger>(V::BigInteger{"98765432109876543210"});

    QTest::newRow("null") << V() << 0 << V();
    QTest::newRow("integer") << V::integer(-42) << 1 << V::integer(-42);
    // 2^53 + 1 lies halfway between two doubles and rounds to the even one, 2^53.
    QTest::newRow("integer above 2^53 rounds") << V::integer(9007199254740993) << 1 << V::integer(9007199254740992);
    // 2^63 - 1 becomes the double 2^63, one more than qint64 can hold, so reading must clamp it to
    // the largest value.
    QTest::newRow("largest integer saturates")
        << V::integer(std::numeric_limits<qint64>::max()) << 1 << V::integer(std::numeric_limits<qint64>::max());
    QTest::newRow("double") << V::real(-0.125) << 2 << V::real(-0.125);
    QTest::newRow("boolean") << V::boolean(false) << 3 << V::boolean(false);
    QTest::newRow("text") << text("\xe2\x82\xac") << 4 << text("\xe2\x82\xac");
    QTest::newRow("bytes") << bytes << 5 << same(bytes);
    QTest::newRow("integer list") << integers << 6 << same(integers);
    QTest::newRow("double list") << reals << 7 << same(reals);
    QTest::newRow("boolean list") << booleans << 8 << same(booleans);
    QTest::newRow("text list") << texts << 9 << same(texts);
    // The container decides the type, not its contents: a V::List is written as type 10, as is the
    // JSON list of integers below, while types 6 to 9 come from the typed containers above.
    QTest::newRow("list with a null") << V::of<V::List>(V::List{V(), V::integer(1)}) << 10
                                      << V::of<V::List>(V::List{V(), V::integer(1)});
    QTest::newRow("references") << references << 12 << same(references);
    QTest::newRow("date and time") << local << 18 << same(local);
    QTest::newRow("big integer") << big << 17 << same(big);
    // The deepest value that can be written and read back; one more level is refused in both
    // directions.
    QTest::newRow("512 levels deep") << nested(512) << 10 << nested(512);
    // Values decoded from JSON use only types 0 to 4, 10 and 11.
    QTest::newRow("JSON list of integers") << json("[1,2]") << 10 << json("[1,2]");
    QTest::newRow("JSON object") << json(R"({"a":{"b":[true,null,1.5,"c"]}})") << 11
                                 << json(R"({"a":{"b":[true,null,1.5,"c"]}})");
    QTest::newRow("JSON real") << json("12.0") << 2 << V::real(12.0);
    QTest::newRow("JSON unsigned above int64") << json("18446744073709551615") << 2 << V::real(18446744073709551615.0);
}

void TestBoxFrame::writingChoosesTheType()
{
    QFETCH(BoxValue, value);
    QFETCH(int, type);
    QFETCH(BoxValue, readBack);

    const QByteArray encoded = encodeValue(value);
    QCOMPARE(int(uchar(encoded[0])), type);
    const Result<BoxValue> decoded = BoxFrame::decodeValue(encoded.constData(), encoded.size());
    QVERIFY2(decoded.ok(), qPrintable(decoded.error()));
    QCOMPARE(decoded.value(), readBack);
}

void TestBoxFrame::unreadableValues_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");

    const QString early = QStringLiteral("Value runs past the end of its frame. Frame might be corrupted.");
    QTest::newRow("type 13") << Bytes().u8(13).bytes()
                             << QStringLiteral("Unsupported value type 13. Frame might be corrupted.");
    QTest::newRow("unknown type inside a map")
        << Bytes().u8(11).u32(1).text("k").u8(200).bytes()
        << QStringLiteral("Unsupported value type 200. Frame might be corrupted.");
    QTest::newRow("nothing") << QByteArray() << early;
    QTest::newRow("short double") << Bytes().u8(2).u32(0).bytes() << early;
    QTest::newRow("text longer than the frame") << Bytes().u8(4).u32(10).str("abc").bytes() << early;
    // A count of 4294967295 with a single byte behind it must give this error, so the count cannot
    // be trusted as an amount to reserve.
    QTest::newRow("list count beyond the frame") << Bytes().u8(10).u32(0xFFFFFFFF).u8(0).bytes() << early;
    QTest::newRow("integer list count beyond the frame") << Bytes().u8(6).u32(2).f64(1).bytes() << early;
    QTest::newRow("map missing its last value") << Bytes().u8(11).u32(1).u8(0).bytes() << early;
    QTest::newRow("text in a list longer than the frame")
        << Bytes().u8(10).u32(1).u8(4).u32(10).str("abc").bytes() << early;
    QTest::newRow("text length cut short in a list") << Bytes().u8(10).u32(1).u8(4).u8(1).bytes() << early;
    QTest::newRow("short double as a map value") << Bytes().u8(11).u32(1).text("k").u8(2).u32(0).bytes() << early;
    QTest::newRow("boolean without its byte in a list") << Bytes().u8(10).u32(1).u8(3).bytes() << early;
    QTest::newRow("513 levels deep") << nestedBytes(513)
                                     << QStringLiteral(
                                            "Value nested deeper than 512 levels. Frame might be corrupted.");
    QTest::newRow("big integer with a letter")
        << Bytes().u8(17).u8(3).str("12a").bytes() << QStringLiteral("Invalid big integer. Frame might be corrupted.");
    // Each character here is allowed in a big integer, so at least one digit has to be required
    // separately.
    QTest::newRow("big integer without digits")
        << Bytes().u8(17).u8(1).str("-").bytes() << QStringLiteral("Invalid big integer. Frame might be corrupted.");
    QTest::newRow("reference with key kind 2") << Bytes().u8(12).u32(1).u8(1).str("b").u8(2).u32(0).bytes()
                                               << QStringLiteral("Unsupported key type. Frame might be corrupted.");
}

void TestBoxFrame::unreadableValues()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    const Result<BoxValue> decoded = BoxFrame::decodeValue(bytes.constData(), bytes.size());
    QVERIFY(!decoded.ok());
    QCOMPARE(decoded.error(), error);

    // The check of a file's frames finds the same fault; with no value at all the frame is a deletion.
    if (bytes.isEmpty())
        return;
    // frameAround adds a correct length and checksum, and 01 01 6b is the key "k". The parser
    // therefore gets past the frame's own checks and has to find the fault in the value, which is
    // an error and not a torn tail.
    const Result<BoxFrame::Parsed> parsed =
        BoxFrame::parse(std::make_shared<const QByteArray>(frameAround(hex("01 01 6b") + bytes)));
    QVERIFY(!parsed.ok());
    QCOMPARE(parsed.error(), error);
}

void TestBoxFrame::piecesParseAsTheWhole_data()
{
    QTest::addColumn<int>("piece");
    QTest::newRow("a byte at a time") << 1;
    QTest::newRow("seven bytes") << 7;
    QTest::newRow("forty bytes") << 40;
}

void TestBoxFrame::piecesParseAsTheWhole()
{
    QFETCH(int, piece);
    const auto file = std::make_shared<const QByteArray>(parserFile());
    const Result<BoxFrame::Parsed> whole = BoxFrame::parse(file);
    QVERIFY(whole.ok());
    QCOMPARE(whole.value().index.size(), std::size_t(2));
    QCOMPARE(whole.value().obsoleteFrames, quint64(2));
    // A torn tail does not fail the parse; its six bytes are just left out of the valid length.
    QCOMPARE(whole.value().validLength, file->size() - 6);

    // The parser is given the complete buffer at once; the argument of take says how much of it
    // counts as read.
    BoxFrame::Parser parser(file);
    qsizetype received = 0;
    while (received < file->size()) {
        // The last piece is shortened to the end of the file. take answers true while it wants
        // more: the tail has six bytes and its length field is the first four, so from size - 2 on
        // the answer is false, on repeated calls too.
        received = std::min(file->size(), received + piece);
        // The torn tail's length runs past the end of the file: parsing ends once it is in.
        QCOMPARE(parser.take(received), received < file->size() - 2);
    }
    const Result<BoxFrame::Parsed> pieces = parser.finish(received);
    QVERIFY(pieces.ok());
    QCOMPARE(described(pieces.value()), described(whole.value()));
}

void TestBoxFrame::parsingEndsAtTheBytesRead()
{
    // A read that ended early: the frames wholly read are kept, the one cut short is bad.
    const auto file = std::make_shared<const QByteArray>(parserFile());
    BoxFrame::Encoder first;
    const BoxValue value = json(R"({"rows": [1, "two", 3.5, true, null], "name": "x"})");
    (void)first.add(BoxKey(QStringLiteral("a")), &value);
    const qsizetype firstLength = first.size();

    BoxFrame::Parser parser(file);
    // Three more bytes do not complete the four-byte length of the next frame, so take still asks
    // for more and finish leaves them out. The rest of the file is in the buffer but must not be
    // used.
    QVERIFY(parser.take(firstLength + 3));
    const Result<BoxFrame::Parsed> parsed = parser.finish(firstLength + 3);
    QVERIFY(parsed.ok());
    QCOMPARE(parsed.value().index.size(), std::size_t(1));
    QCOMPARE(parsed.value().validLength, firstLength);
}

void TestBoxFrame::unwritableValues_data()
{
    QTest::addColumn<BoxKey>("key");
    QTest::addColumn<BoxValue>("value");
    QTest::addColumn<QString>("error");

    using V = BoxValue;
    const BoxKey plain(QStringLiteral("k"));
    QTest::newRow("256-byte key") << BoxKey(QString(256, QLatin1Char('k'))) << V()
                                  << QStringLiteral(
                                         "A text key of 256 bytes cannot be stored; keys hold at most 255 bytes.");
    // The limit counts UTF-8 bytes: 128 characters of two bytes make 256, which a limit in
    // characters would let through.
    QTest::newRow("128 two-byte characters") << BoxKey(QString(128, QChar(0xE9))) << V()
                                             << QStringLiteral("A text key of 256 bytes cannot be stored; keys hold at "
                                                               "most 255 bytes.");
    QTest::newRow("513 levels deep") << plain << nested(513)
                                     << QStringLiteral("A value nested deeper than 512 levels cannot be stored.");
    QTest::newRow("big integer with a letter")
        << plain << V::of<V::BigInteger>(V::BigInteger{"1x"})
        << QStringLiteral("\"1x\" is not a big integer of at most 255 characters.");
    QTest::newRow("big integer of 256 digits")
        << plain << V::of<V::BigInteger>(V::BigInteger{QByteArray(256, '9')})
        << QStringLiteral("\"%1\" is not a big integer of at most 255 characters.").arg(QString(256, QLatin1Char('9')));
    QTest::newRow("box name of 256 bytes")
        << plain << V::of<V::References>(V::References{QString(256, QLatin1Char('b')), {}})
        << QStringLiteral("A box name of 256 bytes cannot be stored; names hold at most 255 bytes.");
    QTest::newRow("reference key of 256 bytes")
        << plain << V::of<V::References>(V::References{QStringLiteral("b"), {BoxKey(QString(256, QLatin1Char('r')))}})
        << QStringLiteral("A text key of 256 bytes cannot be stored; keys hold at most 255 bytes.");
}

void TestBoxFrame::unwritableValues()
{
    QFETCH(BoxKey, key);
    QFETCH(BoxValue, value);
    QFETCH(QString, error);

    BoxFrame::Encoder encoder;
    const BoxValue before = BoxValue::integer(1);
    // A frame under the longest allowed key is already in the buffer, so a refusal must bring the
    // size back to the end of this frame and not to zero.
    QVERIFY(encoder.add(BoxKey(QString(255, QLatin1Char('k'))), &before).ok());
    const qsizetype size = encoder.size();
    const Result<BoxFrame::Place> place = encoder.add(key, &value);
    QVERIFY(!place.ok());
    QCOMPARE(place.error(), error);
    // Nothing of the refused frame stays in the buffer.
    QCOMPARE(encoder.size(), size);
}

// Runs the tests under a QCoreApplication without a GUI. The moc output is included here because
// the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestBoxFrame)
#include "test_box_frame.moc"
