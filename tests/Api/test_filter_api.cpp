/*
 * Exercises the saved-filter calls against a scripted local server and checks both ends of the
 * exchange: the request that arrived and the value handed back. A test scripts an answer for a
 * method and path, passes the call through run, then compares written JSON, a Status or the
 * recorded requests. Data-driven tests pair one scripted answer with the outcome it must give. The
 * last test uses DemoBackend instead of scripted answers, and its steps build on the state left by
 * the steps before them.
 */
#include "Api/filter_api.h"
#include "demo_backend.h"
#include "shared/local/app_logger.h"
#include "support/api_fixture.h"

#include <QRegularExpression>

// QTest columns hold their values as QVariant, so addColumn and QFETCH need this type known to the
// meta-type system first.
Q_DECLARE_METATYPE(ScriptedAnswer)

namespace {

// Turns a test's own input into an object and ends the program if it is not one, so that a typo in
// the input cannot pass for a failure of the call being tested.
Json::Object parsedObject(std::string_view text)
{
    auto value = Json::parse(text);
    // Both text that does not parse and text of another kind, such as [1], end here. The length is
    // passed with the text because a string_view need not end in a null byte.
    if (!value || !value->is_object())
        qFatal("test input is not a JSON object: %.*s", int(text.size()), text.data());
    return value->get_object();
}

// Joins the ids in list order, so that one comparison covers membership, order and count: three
// filters give "1,2,3".
QString idsOf(const Json::Array &filters)
{
    QStringList ids;
    for (const Json::Value &filter : filters)
        ids.append(QString::fromStdString(Json::mapText(filter.at("id"))));
    return ids.join(u',');
}

} // namespace

// QTest finds the tests through the private slots. A slot ending in _data is no test of its own
// but fills the table for the slot of the same name.
class TestFilterApi : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void readsGiveTheDataOrEmpty_data();
    void readsGiveTheDataOrEmpty();
    void readsSendTheModelsClassName();
    void createPutsTheModelFirst();
    void createRefusedPrintsTheFilterAndTheAnswer();
    void createReportsTheOutcome_data();
    void createReportsTheOutcome();
    void writesNameTheFilterInTheAddress();
    void writesReportWhetherTheServerAccepted_data();
    void writesReportWhetherTheServerAccepted();
    void demoKeepsSavedFiltersPerModel();

private:
    ApiFixture _api;
};

// QTest calls this before a test function, and again before each row of a data-driven one. If it
// fails, the test function is skipped.
void TestFilterApi::init()
{
    QVERIFY(_api.setUp());
    // Has to follow setUp, because the log folder lies below the fixture's home. A failed QVERIFY
    // returns first, so home is not used without a successful setUp.
    AppLogger::setInstance(std::make_unique<AppLogger>(_api.home->path() + QStringLiteral("/logs")));
}

// Runs after a failed test as well, since a failing check merely returns from the test function.
void TestFilterApi::cleanup()
{
    _api.tearDown();
    AppLogger::setInstance(nullptr);
}

// One read wants a list under "data" and the other a map. An answer that suits one therefore
// leaves the other with its empty value, [] or {}.
void TestFilterApi::readsGiveTheDataOrEmpty_data()
{
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<QString>("expectedList");
    QTest::addColumn<QString>("expectedActive");

    // One id is a number and the other a text; both must come back in the kind they were sent.
    const QString list = QStringLiteral(R"([{"id":5,"name":"Open","active":0},{"id":"9","name":"ALL","active":1}])");
    // The key "extra" shows that a filter is handed back whole, with fields the test does not
    // otherwise use.
    const QString active = QStringLiteral(R"({"id":9,"name":"ALL","active":1,"extra":[1,2]})");
    QTest::newRow("a list") << ScriptedAnswer::jsonText(200, QStringLiteral(R"({"data":%1})").arg(list).toStdString())
                            << list << "{}";
    QTest::newRow("one filter") << ScriptedAnswer::jsonText(200,
                                                            QStringLiteral(R"({"data":%1})").arg(active).toStdString())
                                << "[]" << active;
    QTest::newRow("data null") << ScriptedAnswer::jsonText(200, R"({"data":null})") << "[]"
                               << "{}";
    QTest::newRow("data empty map") << ScriptedAnswer::jsonText(200, R"({"data":{}})") << "[]"
                                    << "{}";
    QTest::newRow("no data") << ScriptedAnswer::jsonText(200, R"({"status":true})") << "[]"
                             << "{}";
    // The same body gives the list at status 200, so here the status alone empties the result.
    QTest::newRow("status 500 with data")
        << ScriptedAnswer::jsonText(500, QStringLiteral(R"({"data":%1})").arg(list).toStdString()) << "[]"
        << "{}";
    QTest::newRow("not JSON") << ScriptedAnswer::text(200, "<html>busy</html>", "text/html") << "[]"
                              << "{}";
    // The list from the first row without its "data" wrapper is not accepted.
    QTest::newRow("bare list") << ScriptedAnswer::jsonText(200, list.toStdString()) << "[]"
                               << "{}";
    // With no answer at all the reads give the same empty values as after a refusal, so a caller
    // cannot tell the cases apart by the result.
    QTest::newRow("connection reset") << ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset) << "[]"
                                      << "{}";
    QTest::newRow("no answer in time") << ScriptedAnswer::failing(ScriptedAnswer::Fault::Hang) << "[]"
                                       << "{}";
}

void TestFilterApi::readsGiveTheDataOrEmpty()
{
    QFETCH(ScriptedAnswer, answer);
    QFETCH(QString, expectedList);
    QFETCH(QString, expectedActive);
    _api.server->script("POST", QStringLiteral("/api/getFilter"), answer);
    _api.server->script("POST", QStringLiteral("/api/getActiveFilterV2"), answer);

    // Comparing written text also checks key order and the difference between 5 and "5".
    QCOMPARE(written(run(Filter::getFilter(QStringLiteral("tok"), QStringLiteral("Ticket")))), expectedList);
    QCOMPARE(written(run(Filter::getActiveFilter(QStringLiteral("tok"), QStringLiteral("Ticket")))), expectedActive);
}

// No answers are scripted, because the results are ignored and just the recorded requests count.
void TestFilterApi::readsSendTheModelsClassName()
{
    run(Filter::getFilter(QStringLiteral("tok"), QStringLiteral("Ticket")));
    run(Filter::getActiveFilter(QStringLiteral("tok"), QStringLiteral("Leads")));

    const QList<RecordedRequest> sent = _api.server->requests();
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent[0].method, QByteArray("POST"));
    QCOMPARE(sent[0].path, QStringLiteral("/api/getFilter"));
    // The raw string shows the bytes as sent. The doubled backslash is JSON's escape for one, so
    // the server reads App\Models\Ticket for the short name Ticket.
    QCOMPARE(sent[0].body, QByteArray(R"({"filter_model":"App\\Models\\Ticket"})"));
    QCOMPARE(sent[1].path, QStringLiteral("/api/getActiveFilterV2"));
    QCOMPARE(sent[1].body, QByteArray(R"({"filter_model":"App\\Models\\Leads"})"));
    for (const RecordedRequest &request : sent) {
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    }
}

// The body is compared as bytes, so this fixes the key order too: "model" comes before the
// caller's keys, which keep their own order, and null values are sent rather than dropped.
void TestFilterApi::createPutsTheModelFirst()
{
    _api.server->script("POST", QStringLiteral("/api/create"), ScriptedAnswer::jsonText(200, R"({"status":true})"));
    run(Filter::createFilter(
        QStringLiteral("tok"),
        parsedObject(
            R"({"name":"Mine","filter_model":"App\\Models\\Task","user_id":12,)"
            R"("filter":{"period":null,"search":null,"filters":[{"value":["open"],"attribute":"state"}],"sorting":null}})")));
    // A "model" of the given map takes the first place's value.
    run(Filter::createFilter(QStringLiteral("tok"), parsedObject(R"({"name":"Odd","model":"Other"})")));

    const QList<RecordedRequest> sent = _api.server->requestsTo(QStringLiteral("/api/create"));
    QCOMPARE(sent.size(), 2);
    // Creating puts everything in the body, while deleting names its model and id in the address.
    QVERIFY(sent[0].query.isEmpty());
    QCOMPARE(
        sent[0].body,
        QByteArray(
            R"({"model":"Filter","name":"Mine","filter_model":"App\\Models\\Task","user_id":12,)"
            R"("filter":{"period":null,"search":null,"filters":[{"value":["open"],"attribute":"state"}],"sorting":null}})"));
    QCOMPARE(sent[0].header("Authorization"), QByteArray("Bearer tok"));
    QCOMPARE(sent[1].body, QByteArray(R"({"model":"Other","name":"Odd"})"));
}

void TestFilterApi::createRefusedPrintsTheFilterAndTheAnswer()
{
    _api.server->script("POST", QStringLiteral("/api/create"),
                        ScriptedAnswer::jsonText(500, R"({"message":"Server Error"})"));
    // Must be registered before the call, since QTest matches messages as they arrive and fails
    // the test if an expected one never comes. Filter and answer have to be in one message; the
    // dot option lets .* cross line breaks between them.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral(R"(^error : \{name: Mine, user_id: 12\}.*)"
                                                           R"(Failed to create filter: \{"message":"Server Error"\}$)"),
                                            QRegularExpression::DotMatchesEverythingOption));
    run(Filter::createFilter(QStringLiteral("tok"), parsedObject(R"({"name":"Mine","user_id":12})")));
    // A refused create is not sent a second time.
    QCOMPARE(_api.server->requestsTo(QStringLiteral("/api/create")).size(), 1);
}

void TestFilterApi::createReportsTheOutcome_data()
{
    QTest::addColumn<ScriptedAnswer>("answer");
    // An empty text stands for success; the test derives the expected ok() from it.
    QTest::addColumn<QString>("error");
    QTest::newRow("accepted") << ScriptedAnswer::jsonText(200, R"({"status":true})") << "";
    QTest::newRow("refused with a message")
        << ScriptedAnswer::jsonText(422, R"({"status":false,"message":"The name is taken."})") << "The name is taken.";
    // This page holds no message to pass on, so the error is built from the status instead.
    QTest::newRow("refused without a message")
        << ScriptedAnswer::text(500, "<html>oops</html>", "text/html") << "the server answered with status 500";
    // The body is that of the accepted row, so it is the status that makes this a failure.
    QTest::newRow("201 is not an acceptance")
        << ScriptedAnswer::jsonText(201, R"({"status":true})") << "the server answered with status 201";
}

void TestFilterApi::createReportsTheOutcome()
{
    QFETCH(ScriptedAnswer, answer);
    QFETCH(QString, error);
    _api.server->script("POST", QStringLiteral("/api/create"), answer);
    // Registered for failing rows alone, because an expected warning that never arrives would fail
    // the accepted row.
    if (!error.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^error : ")));
    const Status outcome = run(Filter::createFilter(QStringLiteral("tok"), parsedObject(R"({"name":"Mine"})")));
    QCOMPARE(outcome.ok(), error.isEmpty());
    QCOMPARE(outcome.error(), error);
}

// Both writes carry their values in the address and leave the body empty, yet still send a JSON
// Content-Type.
void TestFilterApi::writesNameTheFilterInTheAddress()
{
    _api.server->script("GET", QStringLiteral("/api/setActiveFilter"), ScriptedAnswer::jsonText(200, "{}"));
    _api.server->script("POST", QStringLiteral("/api/deleteFilter"), ScriptedAnswer::jsonText(200, "{}"));
    QVERIFY(run(Filter::setActiveFilter(QStringLiteral("tok"), QStringLiteral("Ticket"), QStringLiteral("5"))).ok());
    QVERIFY(run(Filter::deleteFilter(QStringLiteral("tok"), QStringLiteral("7"))).ok());

    const QList<RecordedRequest> sent = _api.server->requests();
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent[0].method, QByteArray("GET"));
    QCOMPARE(sent[0].path, QStringLiteral("/api/setActiveFilter"));
    // The pairs are compared in order. The model goes out as the short name here, not as the class
    // name the reads send. The outer parentheses keep the commas inside the braces from splitting
    // the macro's arguments.
    QCOMPARE(sent[0].query.queryItems(),
             (QList<QPair<QString, QString>>{{"filter_model", "Ticket"}, {"filter_id", "5"}}));
    QCOMPARE(sent[1].method, QByteArray("POST"));
    QCOMPARE(sent[1].path, QStringLiteral("/api/deleteFilter"));
    QCOMPARE(sent[1].query.queryItems(), (QList<QPair<QString, QString>>{{"model", "Filter"}, {"id", "7"}}));
    for (const RecordedRequest &request : sent) {
        QVERIFY(request.body.isEmpty());
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    }
}

// Status 200 decides: the plain text "ok" passes, while a 201 with a success body does not.
void TestFilterApi::writesReportWhetherTheServerAccepted_data()
{
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("200") << ScriptedAnswer::jsonText(200, R"({"status":true})") << true;
    QTest::newRow("200 not JSON") << ScriptedAnswer::text(200, "ok") << true;
    QTest::newRow("201") << ScriptedAnswer::jsonText(201, R"({"status":true})") << false;
    QTest::newRow("500") << ScriptedAnswer::jsonText(500, R"({"message":"Server Error"})") << false;
    QTest::newRow("connection reset") << ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset) << false;
}

// Both writes get the same answer and must judge it alike, with an error text present exactly when
// activation failed.
void TestFilterApi::writesReportWhetherTheServerAccepted()
{
    QFETCH(ScriptedAnswer, answer);
    QFETCH(bool, accepted);
    _api.server->script("GET", QStringLiteral("/api/setActiveFilter"), answer);
    _api.server->script("POST", QStringLiteral("/api/deleteFilter"), answer);

    const Status activated =
        run(Filter::setActiveFilter(QStringLiteral("tok"), QStringLiteral("Ticket"), QStringLiteral("5")));
    const Status deleted = run(Filter::deleteFilter(QStringLiteral("tok"), QStringLiteral("5")));
    QCOMPARE(activated.ok(), accepted);
    QCOMPARE(deleted.ok(), accepted);
    QCOMPARE(activated.error().isEmpty(), accepted);
    // The server's message is not passed on.
    QVERIFY(!deleted.error().contains(QStringLiteral("Server Error")));
}

// The order of the steps matters, because the demo remembers changes: filter 3 is activated, then
// deleted while active, and the ids expected after the create depend on that deletion.
void TestFilterApi::demoKeepsSavedFiltersPerModel()
{
    DemoBackend demo(*_api.server);
    const QString token = QStringLiteral("tok");

    const Json::Array tickets = run(Filter::getFilter(token, QStringLiteral("Ticket")));
    QCOMPARE(idsOf(tickets), QStringLiteral("1,2,3"));
    QCOMPARE(Json::text(tickets.front().get_object(), "name"), QStringLiteral("All"));
    for (const char *model : {"Task", "Leads", "Chatgroup"}) {
        const Json::Array filters = run(Filter::getFilter(token, QString::fromLatin1(model)));
        // Checked before front() is used, as a failed check returns and so keeps an empty list
        // from being read. The model name in the message tells which pass failed.
        QVERIFY2(filters.size() >= 2, model);
        QCOMPARE(Json::text(filters.front().get_object(), "name"), QStringLiteral("All"));
    }
    QCOMPARE(Json::integer(run(Filter::getActiveFilter(token, QStringLiteral("Ticket"))), "id"), 1);

    QVERIFY(run(Filter::setActiveFilter(token, QStringLiteral("Ticket"), QStringLiteral("3"))).ok());
    QCOMPARE(Json::integer(run(Filter::getActiveFilter(token, QStringLiteral("Ticket"))), "id"), 3);
    // Another model's active filter stays.
    QCOMPARE(Json::integer(run(Filter::getActiveFilter(token, QStringLiteral("Task"))), "id"), 4);
    // Filter 3 belongs to Ticket, so Task cannot activate it.
    QVERIFY(!run(Filter::setActiveFilter(token, QStringLiteral("Task"), QStringLiteral("3"))).ok());

    QVERIFY(run(Filter::deleteFilter(token, QStringLiteral("3"))).ok());
    QCOMPARE(idsOf(run(Filter::getFilter(token, QStringLiteral("Ticket")))), QStringLiteral("1,2"));
    // Deleting the active filter leaves the model with none; filters 1 and 2 remain, but neither
    // takes its place.
    QVERIFY(run(Filter::getActiveFilter(token, QStringLiteral("Ticket"))).empty());
    // The id is gone by now, so repeating the deletion is refused.
    QVERIFY(!run(Filter::deleteFilter(token, QStringLiteral("3"))).ok());

    // A created filter joins its model's list; the model travels in the body.
    run(Filter::createFilter(token, parsedObject(R"({"name":"Mine","filter_model":"App\\Models\\Ticket",)"
                                                 R"("filter":{"filters":[]}})")));
    const Json::Array afterCreate = run(Filter::getFilter(token, QStringLiteral("Ticket")));
    // The new filter goes to the end and gets id 10, not the freed 3.
    QCOMPARE(idsOf(afterCreate), QStringLiteral("1,2,10"));
    QCOMPARE(Json::text(afterCreate.back().get_object(), "name"), QStringLiteral("Mine"));
    // The "model" key that createFilter adds to the body does not become part of the saved filter.
    QVERIFY(!afterCreate.back().get_object().contains("model"));
}

// Runs on a QCoreApplication, which gives an event loop without needing a display.
QTEST_GUILESS_MAIN(TestFilterApi)
#include "test_filter_api.moc"
