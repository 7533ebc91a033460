/*
 * Checks the Json helpers with fixed texts: parsing with its errors, the compact writers, the
 * loose display form of mapText(), and the readers that fall back when a member is missing or of
 * the wrong kind. Where a slot has a partner ending in _data, the partner fills a table and the
 * slot runs once per row, fetching the columns by name. The flag rule is checked through
 * RecordReader too, because stored records must give the same answer by either way.
 */
#include "models/record_reader.h"
#include "shared/utilities/json.h"

#include <QTest>

#include <limits>

using namespace std::string_literals;

class TestJson : public QObject {
    Q_OBJECT
private slots:
    void mapTextOfMixedValues();
    void keyOrderSurvivesParseWriteParse();
    void formatReal_data();
    void formatReal();
    void wireWriterKeepsRealsAndEscapes_data();
    void wireWriterKeepsRealsAndEscapes();
    void memberReaders_data();
    void memberReaders();
    void storedFlags_data();
    void storedFlags();
    void hostileInputNeverCrashes_data();
    void hostileInputNeverCrashes();
    void tenMegabyteStringParses();
    void parseErrorsInTheDecodersWords_data();
    void parseErrorsInTheDecodersWords();
};

void TestJson::mapTextOfMixedValues()
{
    const auto value =
        Json::parse(R"({"a":1,"b":2.5,"c":100.0,"d":1e21,"e":1e-7,"f":"x y","g":null,"h":[true,false],"i":{}})"s);
    QVERIFY(value);
    // Keys and strings lose their quotes, so this form cannot be parsed back. Integers and reals
    // stay apart: 1 is shown as 1, while 100.0 keeps its .0.
    QCOMPARE(QString::fromStdString(Json::mapText(*value)),
             QStringLiteral("{a: 1, b: 2.5, c: 100.0, d: 1e+21, e: 1e-7, f: x y, g: null, h: [true, false], i: {}}"));
    QCOMPARE(Json::mapText(Json::Object()), "{}"s);
    QCOMPARE(Json::mapText(Json::Array{Json::Object{{"k", "v"}}, 3}), "[{k: v}, 3]"s);
}

void TestJson::keyOrderSurvivesParseWriteParse()
{
    const std::string text = R"({"zeta":1,"alpha":{"y":2,"b":[3,{"q":1,"c":2}]},"mid":"m"})";
    const auto first = Json::parse(text);
    QVERIFY(first);
    const std::string written = Json::write(*first);
    // The texts can match byte for byte only because the input has no blanks between its tokens
    // and its keys are already in the order the parser must keep, zeta before alpha.
    QCOMPARE(written, text);
    const auto second = Json::parse(written);
    QVERIFY(second);
    // Compared as text because equality of Boost.JSON objects ignores the order of keys, so
    // comparing the values themselves would not notice a reordering.
    QCOMPARE(Json::mapText(*second), Json::mapText(*first));
    QCOMPARE(Json::mapText(*second), "{zeta: 1, alpha: {y: 2, b: [3, {q: 1, c: 2}]}, mid: m}"s);
}

void TestJson::formatReal_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("whole") << 12.0 << "12.0";
    QTest::newRow("hundred") << 100.0 << "100.0";
    QTest::newRow("fraction") << 2.5 << "2.5";
    QTest::newRow("negative") << -0.75 << "-0.75";
    QTest::newRow("zero") << 0.0 << "0.0";
    // The sum is not the double nearest to 0.3, so it needs 17 digits to read back as the same
    // value. Rounding to fewer would print 0.3 and change the number.
    QTest::newRow("shortest") << 0.1 + 0.2 << "0.30000000000000004";
    // Plain digits with .0 added are used up to just below 1e21; from there on the exponent form
    // takes over, without .0. At the small end the switch lies between 1e-6, written out as
    // 0.000001, and 1e-7.
    QTest::newRow("just below 1e21") << 1e20 << "100000000000000000000.0";
    QTest::newRow("1e21") << 1e21 << "1e+21";
    QTest::newRow("1.5e22") << 1.5e22 << "1.5e+22";
    QTest::newRow("1e-6") << 1e-6 << "0.000001";
    QTest::newRow("1e-7") << 1e-7 << "1e-7";
    QTest::newRow("-2.5e-8") << -2.5e-8 << "-2.5e-8";
    QTest::newRow("max") << std::numeric_limits<double>::max() << "1.7976931348623157e+308";
    // The smallest positive double is about 4.94e-324, and the single digit 5 is enough to tell it
    // from its neighbours.
    QTest::newRow("min subnormal") << std::numeric_limits<double>::denorm_min() << "5e-324";
}

void TestJson::formatReal()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(Json::formatReal(value)), expected);
}

void TestJson::wireWriterKeepsRealsAndEscapes_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    // A writer that dropped the .0 would turn the amount into an integer for whoever parses the
    // text next.
    QTest::newRow("whole real stays real") << R"({"amount":12.0,"count":12})"
                                           << R"({"amount":12.0,"count":12})";
    QTest::newRow("escapes") << R"(["a\"b\\c\n\t\u0001"])"
                             << R"(["a\"b\\c\n\t\u0001"])";
    QTest::newRow("unicode kept raw") << R"(["مرحبا","é"])"
                                      << R"(["مرحبا","é"])";
    // This is 2^64 - 1, beyond int64. It comes back unchanged only if it is held as an unsigned
    // integer; as a double it would round to 2^64.
    QTest::newRow("big unsigned") << R"([18446744073709551615])"
                                  << R"([18446744073709551615])";
    QTest::newRow("nested empty") << R"({"a":[],"b":{},"c":null,"d":false})"
                                  << R"({"a":[],"b":{},"c":null,"d":false})";
}

void TestJson::wireWriterKeepsRealsAndEscapes()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    const auto value = Json::parse(input.toUtf8());
    QVERIFY(value);
    QCOMPARE(QString::fromUtf8(Json::writeBytes(*value)), expected);
}

void TestJson::memberReaders_data()
{
    QTest::addColumn<QString>("member"); // JSON text of the member's value, or empty for absent
    QTest::addColumn<QString>("asText");
    QTest::addColumn<qint64>("asInteger");
    QTest::addColumn<double>("asReal");
    QTest::addColumn<bool>("asFlag");
    // fallbacks: text "-", integer -1, real -1.5, flag true
    QTest::newRow("absent") << ""
                            << "-" << qint64(-1) << -1.5 << true;
    QTest::newRow("null") << "null"
                          << "-" << qint64(-1) << -1.5 << true;
    // Text is not converted to a number: "42" is read by the text reader alone, and the numeric
    // readers give their fallbacks.
    QTest::newRow("text") << R"("42")"
                          << "42" << qint64(-1) << -1.5 << true;
    // An integer also satisfies the real reader, but not the other way round: 4.5 in the next row
    // gives the integer fallback instead of 4.
    QTest::newRow("integer") << "42"
                             << "-" << qint64(42) << 42.0 << true;
    QTest::newRow("real") << "4.5"
                          << "-" << qint64(-1) << 4.5 << true;
    QTest::newRow("false") << "false"
                           << "-" << qint64(-1) << -1.5 << false;
    QTest::newRow("list") << "[1]"
                          << "-" << qint64(-1) << -1.5 << true;
    QTest::newRow("map") << R"({"a":1})"
                         << "-" << qint64(-1) << -1.5 << true;
    // Too large for the integer reader, yet the real reader accepts it, rounded to 2^64, the
    // nearest double.
    QTest::newRow("too big for int64") << "18446744073709551615"
                                       << "-" << qint64(-1) << 18446744073709551615.0 << true;
}

void TestJson::memberReaders()
{
    QFETCH(QString, member);
    QFETCH(QString, asText);
    QFETCH(qint64, asInteger);
    QFETCH(double, asReal);
    QFETCH(bool, asFlag);
    Json::Object object;
    // An empty cell leaves the object without the member, which keeps the absent case apart from a
    // member that is present and null.
    if (!member.isEmpty()) {
        const auto value = Json::parse(member.toUtf8());
        QVERIFY(value);
        object["m"] = *value;
    }
    QCOMPARE(Json::text(object, "m", QStringLiteral("-")), asText);
    QCOMPARE(Json::integer(object, "m", -1), asInteger);
    QCOMPARE(Json::real(object, "m", -1.5), asReal);
    // The fallback is true, so a reader that ignored the stored value would be caught by the false
    // row, the one row that expects false.
    QCOMPARE(Json::flag(object, "m", true), asFlag);
    // These two readers take no fallback: they return a null pointer when the member is absent or
    // of another kind. The first character of the JSON text tells which pointer to expect.
    QCOMPARE(Json::object(object, "m") != nullptr, member.startsWith(u'{'));
    QCOMPARE(Json::array(object, "m") != nullptr, member.startsWith(u'['));
}

void TestJson::storedFlags_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<bool>("on");
    // On means true, a number equal to 1, or exactly the text 1 or true. Nothing is trimmed, case
    // counts, and other nonzero numbers such as 2 and -1 are off. The record's text doubles as the
    // row name, so a failure shows its input.
    const std::pair<const char *, bool> rows[] = {
        {R"({"f":1})", true},
        {R"({"f":1.0})", true},
        {R"({"f":"1"})", true},
        {R"({"f":"true"})", true},
        {R"({"f":true})", true},
        {R"({"f":0})", false},
        {R"({"f":0.0})", false},
        {R"({"f":"0"})", false},
        {R"({"f":false})", false},
        {R"({"f":null})", false},
        {R"({})", false},
        {R"({"f":2})", false},
        {R"({"f":-1})", false},
        {R"({"f":1.5})", false},
        {R"({"f":" 1"})", false},
        {R"({"f":"yes"})", false},
        {R"({"f":"TRUE"})", false},
        {R"({"f":""})", false},
        {R"({"f":[1]})", false},
        {R"({"f":{"v":1}})", false},
        {R"({"f":18446744073709551615})", false},
    };
    for (const auto &[record, on] : rows)
        QTest::newRow(record) << QString::fromLatin1(record) << on;
}

void TestJson::storedFlags()
{
    QFETCH(QString, record);
    QFETCH(bool, on);
    // Taken by value because the parsed result is a temporary that ends with this statement; a
    // reference into it would dangle.
    const Json::Object object = Json::parse(record.toStdString())->as_object();
    QCOMPARE(Json::isOn(object, "f"), on);
    // For the record without f, if_contains() returns a null pointer, so this overload has to read
    // null as off.
    QCOMPARE(Json::isOn(object.if_contains("f")), on);
    QCOMPARE(RecordReader(object).flag("f"), on);
}

void TestJson::hostileInputNeverCrashes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("parses");
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("truncated") << QByteArray(R"({"data":[{"id":1},{"id":)") << false;
    QTest::newRow("html error page") << QByteArray("<html><body>502 Bad Gateway</body></html>") << false;
    QTest::newRow("trailing garbage") << QByteArray(R"({"a":1} x)") << false;
    // One array nested 100000 deep has to be refused and one 500 deep accepted, which places the
    // depth limit between the two.
    QTest::newRow("nested past the limit") << QByteArray(100000, '[') + QByteArray(100000, ']') << false;
    QTest::newRow("nested within the limit") << QByteArray(500, '[') + QByteArray(500, ']') << true;
    // The bytes FF and FE cannot occur anywhere in UTF-8, so the parser has to check the encoding
    // within strings as well.
    QTest::newRow("invalid utf-8") << QByteArray("[\"\xff\xfe\"]") << false;
    // The length is given because the constructor would otherwise stop at the NUL and leave only
    // "[1,", which would test truncation instead.
    QTest::newRow("nul inside") << QByteArray("[1,\0 2]", 7) << false;
    // Valid JSON whose members hold unlikely kinds. It parses, so it goes on to the reader calls
    // at the end of the test.
    QTest::newRow("wrong kinds") << QByteArray(R"({"data":"rows","total":"x","last_page":[],"per_page":{}})") << true;
}

void TestJson::hostileInputNeverCrashes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, parses);
    const auto value = Json::parse(bytes);
    QCOMPARE(bool(value), parses);
    // The same decoder, with its words for why not.
    const Json::Parsed withError = Json::parseWithError(bytes);
    QCOMPARE(bool(withError.value), parses);
    // The error text and the value exclude each other: a parsed input leaves the text empty, and a
    // refused one must say something.
    QCOMPARE(withError.error.empty(), parses);
    if (!value)
        return;
    // Every reader and writer copes with whatever came in.
    QVERIFY(!Json::write(*value).empty());
    QVERIFY(!Json::mapText(*value).empty());
    // The results are dropped because only returning normally matters here. The nested array is no
    // object, so it passes through the writers above but skips these readers.
    if (const Json::Object *object = value->if_object()) {
        for (const auto &entry : *object) {
            Json::text(*object, entry.key());
            Json::integer(*object, entry.key());
            Json::real(*object, entry.key());
            Json::flag(*object, entry.key());
        }
    }
}

void TestJson::tenMegabyteStringParses()
{
    const QByteArray big = "{\"s\":\"" + QByteArray(10 * 1024 * 1024, 'x') + "\"}";
    const auto value = Json::parse(big);
    QVERIFY(value);
    // The string has 10485760 characters, and 8 more bytes surround it. None of them needs an
    // escape, so the written text must have the size of the input.
    QCOMPARE(Json::text(value->get_object(), "s").size(), 10 * 1024 * 1024);
    QCOMPARE(Json::writeBytes(*value).size(), big.size());
}

void TestJson::parseErrorsInTheDecodersWords_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("error"); // boost::json::error
    // The enumerator is kept as an int to fit a plain column, and the test turns it back into an
    // error code. Input that ends too early is told apart from input that is wrong, such as a
    // leading angle bracket.
    QTest::newRow("truncated body") << QByteArray(R"({"data":[{"id":1},)") << int(boost::json::error::incomplete);
    QTest::newRow("html") << QByteArray("<html>") << int(boost::json::error::syntax);
    // One level more than maxDepth is the shallowest nesting that must fail, so the row follows
    // the constant if it changes.
    QTest::newRow("past the depth limit") << QByteArray(Json::maxDepth + 1, '[') + QByteArray(Json::maxDepth + 1, ']')
                                          << int(boost::json::error::too_deep);
}

void TestJson::parseErrorsInTheDecodersWords()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, error);
    const Json::Parsed parsed = Json::parseWithError(bytes);
    QVERIFY(!parsed.value);
    // The expected words are asked of Boost instead of being spelled out here, so a library
    // release that rewords its messages does not break the test.
    QCOMPARE(QString::fromStdString(parsed.error),
             QString::fromStdString(boost::json::make_error_code(boost::json::error(error)).message()));
}

QTEST_GUILESS_MAIN(TestJson)
#include "test_json.moc"
