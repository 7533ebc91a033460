/*
 * Checks how CacheFormat::normalize brings answers of several shapes into one page form: an outer
 * data object that holds the rows in its own data list, beside last_page, per_page, current_page
 * and total. The tables give input and expected output as JSON text; parsed turns the input into a
 * value, and the result is written back to text to be compared. Other tests feed a result through
 * a second time, expect an error where the rows have the wrong kind, and check that the caller's
 * value keeps its content.
 */
#include "shared/utilities/cache_format.h"

#include <QTest>

namespace {

// Stops the whole run on malformed JSON, so a typo in a table row can't be mistaken for a failure
// of normalize.
Json::Value parsed(const QString &text)
{
    auto value = Json::parse(text.toUtf8());
    if (!value)
        qFatal("test input is not JSON: %s", qPrintable(text));
    return *value;
}

} // namespace

class TestCacheFormat : public QObject {
    Q_OBJECT
private slots:
    void normalize_data();
    void normalize();
    void normalizeIsIdempotent_data();
    void normalizeIsIdempotent();
    void rowsOfAnotherKindAreAnError_data();
    void rowsOfAnotherKindAreAnError();
    void inputIsNotChanged();
};

void TestCacheFormat::normalize_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("lastUpdated");
    QTest::addColumn<QString>("expected");

    // Results are compared as text, so key order counts: missing counters follow the rows as
    // last_page, per_page, current_page, total. With three rows and no counters given, per_page
    // and total both become 3.
    QTest::newRow("bare list")
        << R"([{"id":1},{"id":2},{"id":3}])"
        << "null"
        << R"({"data":{"data":[{"id":1},{"id":2},{"id":3}],"last_page":1,"per_page":3,"current_page":1,"total":3}})";
    // Counters beside the list move into the page: 4 and 70 are taken over, while the absent
    // per_page falls back to the row count, 2.
    QTest::newRow("data list with outer counters")
        << R"({"data":[{"id":1},{"id":2}],"last_page":4,"total":70})"
        << "null"
        << R"({"data":{"data":[{"id":1},{"id":2}],"last_page":4,"per_page":2,"current_page":1,"total":70}})";
    // Keys already in the page keep their place and value, even one that isn't a counter, such as
    // from. Only the missing ones are appended.
    QTest::newRow("nested page keeps its own keys")
        << R"({"data":{"data":[{"id":1}],"current_page":2,"from":11}})"
        << "null"
        << R"({"data":{"data":[{"id":1}],"current_page":2,"from":11,"last_page":1,"per_page":1,"total":1}})";
    QTest::newRow("outer total fills nested page")
        << R"({"data":{"data":[{"id":1}]},"total":40})"
        << "null"
        << R"({"data":{"data":[{"id":1}],"last_page":1,"per_page":1,"current_page":1,"total":40}})";
    // A null counter counts as missing, but its key keeps its place: total becomes 9 and still
    // stands ahead of last_page.
    QTest::newRow("null counter in page takes the outer one")
        << R"({"data":{"data":[],"total":null},"total":9})"
        << "null"
        << R"({"data":{"data":[],"total":9,"last_page":1,"per_page":0,"current_page":1}})";
    QTest::newRow("items")
        << R"({"items":[{"id":1},{"id":2}]})"
        << "null"
        << R"({"data":{"data":[{"id":1},{"id":2}],"last_page":1,"per_page":2,"current_page":1,"total":2}})";
    QTest::newRow("data null") << R"({"data":null})"
                               << "null"
                               << R"({"data":{"data":[],"last_page":1,"per_page":0,"current_page":1,"total":0}})";
    QTest::newRow("empty map") << "{}"
                               << "null"
                               << R"({"data":{"data":[],"last_page":1,"per_page":0,"current_page":1,"total":0}})";
    QTest::newRow("null raw") << "null"
                              << "null"
                              << R"({"data":{"data":[],"last_page":1,"per_page":0,"current_page":1,"total":0}})";
    // Text at the top level gives an empty page, whereas text under data is an error, as
    // rowsOfAnotherKindAreAnError shows.
    QTest::newRow("text raw") << R"("oops")"
                              << "null"
                              << R"({"data":{"data":[],"last_page":1,"per_page":0,"current_page":1,"total":0}})";
    QTest::newRow("argument wins over raw lastUpdated")
        << R"({"data":[],"lastUpdated":"old"})"
        << R"("2026-12-15 10:00:00")"
        << R"({"data":{"data":[],"last_page":1,"per_page":0,"current_page":1,"total":0},"lastUpdated":"2026-12-15 10:00:00"})";
    QTest::newRow("raw lastUpdated kept")
        << R"({"data":[],"lastUpdated":"old"})"
        << "null"
        << R"({"data":{"data":[],"last_page":1,"per_page":0,"current_page":1,"total":0},"lastUpdated":"old"})";
    // With no usable time from either source the key is left out, not written as null.
    QTest::newRow("null raw lastUpdated left out")
        << R"({"data":[],"lastUpdated":null})"
        << "null"
        << R"({"data":{"data":[],"last_page":1,"per_page":0,"current_page":1,"total":0}})";
    QTest::newRow("sync form drops metadata")
        << R"({"data":{"data":[{"id":5}],"last_page":2,"per_page":1,"current_page":1,"total":2},"metadata":{"last_updated":"t","dataKey":"TicketF3P1","version":"1.0"}})"
        << "null"
        << R"({"data":{"data":[{"id":5}],"last_page":2,"per_page":1,"current_page":1,"total":2}})";
}

void TestCacheFormat::normalize()
{
    QFETCH(QString, raw);
    QFETCH(QString, lastUpdated);
    QFETCH(QString, expected);
    // The lastUpdated column is JSON too, so a time needs its own quotes inside the raw string,
    // and null stands for no time given.
    const auto result = CacheFormat::normalize(parsed(raw), parsed(lastUpdated));
    QVERIFY2(result.ok(), qPrintable(result.error()));
    QCOMPARE(QString::fromUtf8(Json::writeBytes(result.value())), expected);
}

void TestCacheFormat::normalizeIsIdempotent_data()
{
    QTest::addColumn<QString>("raw");
    QTest::newRow("bare list") << R"([{"id":1}])";
    QTest::newRow("nested page") << R"({"data":{"data":[{"id":1}],"from":3,"current_page":2},"total":9})";
    QTest::newRow("with lastUpdated") << R"({"data":[{"id":1}],"lastUpdated":"2026-12-01"})";
}

void TestCacheFormat::normalizeIsIdempotent()
{
    QFETCH(QString, raw);
    const auto once = CacheFormat::normalize(parsed(raw));
    QVERIFY(once.ok());
    // The second call gets no time argument, so the lastUpdated row passes only if the value is
    // picked up from the first result.
    const auto twice = CacheFormat::normalize(once.value());
    QVERIFY(twice.ok());
    QCOMPARE(Json::write(twice.value()), Json::write(once.value()));
}

void TestCacheFormat::rowsOfAnotherKindAreAnError_data()
{
    QTest::addColumn<QString>("raw");
    QTest::newRow("data text") << R"({"data":"rows"})";
    QTest::newRow("data number") << R"({"data":12})";
    QTest::newRow("data boolean") << R"({"data":true})";
    QTest::newRow("nested rows text") << R"({"data":{"data":"rows"}})";
    // A map directly under data is read as a page, but the rows inside that page must be a list.
    QTest::newRow("nested rows map") << R"({"data":{"data":{"id":1}}})";
}

void TestCacheFormat::rowsOfAnotherKindAreAnError()
{
    QFETCH(QString, raw);
    const auto result = CacheFormat::normalize(parsed(raw));
    QVERIFY(!result.ok());
    QVERIFY(!result.error().isEmpty());
}

void TestCacheFormat::inputIsNotChanged()
{
    // Normalizing this input adds counters to the page, so work done on raw itself would show in
    // its text.
    const Json::Value raw = parsed(R"({"data":{"data":[{"id":1}]},"total":40})");
    const std::string before = Json::write(raw);
    QVERIFY(CacheFormat::normalize(raw, Json::Value("t")).ok());
    QCOMPARE(Json::write(raw), before);
}

QTEST_GUILESS_MAIN(TestCacheFormat)
#include "test_cache_format.moc"
