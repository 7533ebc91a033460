/*
 * Checks one overview call against a scripted server: the value it returns, the tag it leaves in
 * storage and the request it sends out. Rows from answers_data() script a single answer, and
 * answers() compares the returned counts first, then looks up the tag stored under the call's own
 * name. init() sets the fixture up before a row runs and cleanup() tears it down after.
 */
#include "Api/overview_api.h"
#include "support/api_fixture.h"

class TestOverviewApi : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(_api.setUp()); }
    void cleanup() { _api.tearDown(); }

    void answers_data();
    void answers();
    void requestHasTheTokenAndNoBody();

private:
    ApiFixture _api;
};

void TestOverviewApi::answers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("eTag"); // the stored text; empty: nothing stored

    const int none = int(ScriptedAnswer::Fault::None);
    // The result expected when an answer gives no usable data object. It is flat, not split into
    // tickets and tasks like a served one.
    const QString noCounts = QStringLiteral(R"({"new":0,"overDue":0})");
    const QByteArray counts = R"({"tickets":{"new":3,"overDue":1},"tasks":{"new":2,"overDue":0}})";
    QTest::newRow("counts") << 200 << QByteArray(R"({"data":)" + counts + R"(,"eTag":"e-41"})") << none
                            << QString::fromUtf8(counts) << QStringLiteral("e-41");
    // The tag is compared as a JSON text, so the number 17 has to be stored as "17".
    QTest::newRow("number eTag, no data")
        << 200 << QByteArray(R"({"eTag":17})") << none << noCounts << QStringLiteral("17");
    // A missing tag is stored as the four-letter text null, which differs from the JSON null that
    // stands for nothing stored.
    QTest::newRow("no eTag") << 200 << QByteArray(R"({"data":{"tickets":{"new":1,"overDue":0}}})") << none
                             << QStringLiteral(R"({"tickets":{"new":1,"overDue":0}})") << QStringLiteral("null");
    QTest::newRow("data not an object") << 200 << QByteArray(R"({"data":[1],"eTag":"e"})") << none << noCounts
                                        << QStringLiteral("e");
    QTest::newRow("a list") << 200 << QByteArray("[1]") << none << noCounts << QString();
    QTest::newRow("not JSON") << 200 << QByteArray("<html>") << none << noCounts << QString();
    // With status 200 this body would be usable; the status alone must discard both data and tag.
    QTest::newRow("status 500") << 500 << QByteArray(R"({"data":{"tickets":{}},"eTag":"e"})") << none << noCounts
                                << QString();
    QTest::newRow("no connection") << 0 << QByteArray() << int(ScriptedAnswer::Fault::Reset) << noCounts << QString();
}

void TestOverviewApi::answers()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, fault);
    QFETCH(QString, expected);
    QFETCH(QString, eTag);
    ScriptedAnswer answer = ScriptedAnswer::text(status, body, "application/json");
    answer.fault = ScriptedAnswer::Fault(fault);
    _api.server->script("POST", QStringLiteral("/api/getTicketAndTasksOverview"), answer);

    QCOMPARE(written(run(OverviewApi::getTicketAndTasksOverview(QStringLiteral("tok")))), expected);
    const QString key = QStringLiteral("getTicketAndTasksOverview");
    if (eTag.isEmpty()) {
        // A missing write cannot be polled for, so a wrongly started one gets 50 ms to land before
        // the check.
        QTest::qWait(50);
        QVERIFY(_api.stored(key).is_null());
    } else {
        // The write is started, not awaited.
        QTRY_COMPARE(written(_api.stored(key)), written(Json::fromQString(eTag)));
    }
}

void TestOverviewApi::requestHasTheTokenAndNoBody()
{
    _api.server->script("POST", QStringLiteral("/api/getTicketAndTasksOverview"),
                        ScriptedAnswer::jsonText(200, R"({"data":{}})"));
    run(OverviewApi::getTicketAndTasksOverview(QStringLiteral("tok")));
    const auto sent = _api.server->requests();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().header("Authorization"), QByteArray("Bearer tok"));
    QCOMPARE(sent.first().header("Accept"), QByteArray("application/json"));
    // Just the JSON type is ruled out, so a default type added by the network layer still passes.
    QVERIFY(sent.first().header("Content-Type") != "application/json");
    QVERIFY(sent.first().body.isEmpty());
}

QTEST_GUILESS_MAIN(TestOverviewApi)
#include "test_overview_api.moc"
