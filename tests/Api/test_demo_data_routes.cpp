/*
 * Sends requests to a demo backend on a test server and checks the answers, or the rows the
 * backend holds afterwards. Tests start from twelve known rows of a made-up model, so expected ids
 * can be worked out by hand from the loop that makes them. The table-driven queries post JSON
 * through a shared helper and reduce the answered page to its ids. Other tests run the client's
 * own queue and stored pages, build a multipart upload by hand, or sign in with a form. The
 * fixture has to be up before the backend is made, and outlives it.
 */
#include "Api/crud_api.h"
#include "demo_backend.h"
#include "shared/local/box_database.h"
#include "shared/local/manager_queue.h"
#include "support/api_fixture.h"

#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

// The demo's generic routes answer list queries, registry refreshes, edits,
// uploads and sign-ins as the server does.
class TestDemoDataRoutes : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and before each data row, so rows created or
    // edited in one case are gone in the next.
    void init()
    {
        QVERIFY(_api.setUp());
        BoxDatabase::shared().setFolder(_api.boxFolder());
        run(QueueSystem::resetForTesting());
        _demo = std::make_unique<DemoBackend>(*_api.server);
        // A reference to the backend's own table: clearing and filling it changes what the routes
        // answer.
        Json::Array &notes = _demo->rows(QStringLiteral("Probe"));
        notes.clear();
        // Twelve rows: two deliveries types, two creators, titles out of order.
        const char *titles[] = {"kilo",  "alpha", "lima",  "bravo", "juliet", "charlie",
                                "india", "delta", "hotel", "echo",  "golf",   "foxtrot"};
        // The columns cycle with different periods, so matches are easy to derive. For i = 4 the
        // row has id 5, task_id 51, title juliet, equipment, Created_by 0 and Receiver_id 4.
        for (int i = 0; i < 12; ++i)
            notes.push_back(Json::Object{{"id", i + 1},
                                         {"task_id", 50 + i % 3},
                                         {"title", titles[i]},
                                         {"delivery_type", i % 2 ? "parcel" : "equipment"},
                                         {"Created_by", i % 4},
                                         {"Receiver_id", i % 5}});
    }
    void cleanup()
    {
        // The backend was built on the fixture's server, so it has to go before the fixture is
        // torn down.
        _demo.reset();
        run(QueueSystem::resetForTesting());
        _api.tearDown();
    }

    void listQueries_data();
    void listQueries();
    void pageSizePerModel();
    void registryRefreshReadsEveryKeyForm_data();
    void registryRefreshReadsEveryKeyForm();
    void replayedNoteReachesItsTasksPage();
    void editTakesModelAndIdFromTheBody();
    void uploadsAreStoredUnderASafeBaseName_data();
    void uploadsAreStoredUnderASafeBaseName();
    void staffSignInHasOrganizationsAndEmployee();

private:
    Json::Value post(const QString &endpoint, const QString &body, int expectedStatus = 200);
    static QStringList ids(const Json::Value &page);

    ApiFixture _api;
    std::unique_ptr<DemoBackend> _demo;
};

Json::Value TestDemoDataRoutes::post(const QString &endpoint, const QString &body, int expectedStatus)
{
    const Json::Value sent = parsed(body);
    const ApiResponse response =
        run(ApiClient::postJson(ApiClient::endpoint(endpoint), ApiHeaders::withToken(QStringLiteral("tok")), sent));
    // A wrong status is logged here and does not fail the test by itself. A body that is not JSON
    // comes back as a null value for the caller's checks.
    if (response.status != expectedStatus)
        qWarning() << endpoint << response.status << response.bodyText();
    return response.json().value_or(Json::Value());
}

QStringList TestDemoDataRoutes::ids(const Json::Value &page)
{
    QStringList list;
    // An answer that is no object, or has no "data" array, gives an empty list.
    const Json::Array *rows = page.is_object() ? Json::array(page.get_object(), "data") : nullptr;
    // The conditional mixes an lvalue with a temporary, so it yields a copy of the rows. The
    // range-for keeps that copy alive until the loop ends.
    for (const Json::Value &row : rows ? *rows : Json::Array())
        list.append(QString::number(Json::integer(row.get_object(), "id")));
    return list;
}

void TestDemoDataRoutes::listQueries_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("ids");

    // The filter gives "51" as text while the rows hold a number. i % 3 is 1 for i = 1, 4, 7 and
    // 10, hence ids 2, 5, 8 and 11.
    QTest::newRow("attribute without regard to case, value by text")
        << R"({"model":"Probe","page":1,"filters":[{"value":["51"],"attribute":"Task_id"}]})"
        << QStringList{"2", "5", "8", "11"};
    // The sort settings travel in the filters list but exclude no rows. Descending runs from lima
    // (3) to charlie (6); bravo (4) and alpha (2) no longer fit on a page of ten.
    QTest::newRow("sort_by title, desc")
        << R"({"model":"Probe","page":1,"filters":[{"value":"title","attribute":"sort_by"},{"value":"desc","attribute":"sort_type"}]})"
        << QStringList{"3", "1", "5", "7", "9", "11", "12", "10", "8", "6"};
    // In ascending order kilo (1) and lima (3) are the last two of twelve titles, so they make up
    // page 2.
    QTest::newRow("sort_by as a list, ascending by default")
        << R"({"model":"Probe","page":2,"filters":[{"value":["title"],"attribute":"sort_by"},{"value":[],"attribute":"sort_type"}]})"
        << QStringList{"1", "3"};
    // task_id 50 leaves ids 1, 4, 7 and 10; by title they run bravo, echo, india, kilo.
    QTest::newRow("sorted and filtered")
        << R"({"model":"Probe","page":1,"filters":[{"value":["50"],"attribute":"task_id"},{"value":"title","attribute":"sort_by"}]})"
        << QStringList{"4", "10", "7", "1"};
    QTest::newRow("delivery_type") << R"({"model":"Probe","page":1,"delivery_type":"parcel"})"
                                   << QStringList{"2", "4", "6", "8", "10", "12"};
    // The entries are alternatives: Created_by 3 gives 4, 8 and 12, receiver_id 0 gives 1, 6 and
    // 11. The union keeps the stored order.
    QTest::newRow("columns, any one matching")
        << R"({"model":"Probe","page":1,"columns":[{"Created_by":"3"},{"receiver_id":"0"}]})"
        << QStringList{"1", "4", "6", "8", "11", "12"};
    QTest::newRow("columns and delivery type")
        << R"({"model":"Probe","page":1,"delivery_type":"equipment","columns":[{"Created_by":"2"}]})"
        << QStringList{"3", "7", "11"};
    QTest::newRow("no page: every row") << R"({"model":"Probe"})"
                                        << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"};
    QTest::newRow("page 1 of 2") << R"({"model":"Probe","page":1})"
                                 << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
}

void TestDemoDataRoutes::listQueries()
{
    QFETCH(QString, query);
    // This local hides the static ids(), so the call below has to name the class.
    QFETCH(QStringList, ids);
    const Json::Value page = post(QStringLiteral("fetchData"), query);
    QCOMPARE(TestDemoDataRoutes::ids(page), ids);
    // The total counts matches across pages, so it can exceed the number of ids on this one.
    QCOMPARE(Json::integer(page.get_object(), "total") >= ids.size(), true);
}

void TestDemoDataRoutes::pageSizePerModel()
{
    const Json::Value standard = post(QStringLiteral("fetchData"), R"({"model":"Probe","page":2})");
    QCOMPARE(Json::integer(standard.get_object(), "per_page"), 10);
    QCOMPARE(Json::integer(standard.get_object(), "last_page"), 2);
    // Twelve rows at five to a page make three pages, with 11 and 12 on the last. The setting goes
    // away with this test's backend.
    _demo->setPageSize(QStringLiteral("Probe"), 5);
    const Json::Value page = post(QStringLiteral("fetchData"), R"({"model":"Probe","page":3})");
    QCOMPARE(ids(page), (QStringList{"11", "12"}));
    QCOMPARE(Json::integer(page.get_object(), "per_page"), 5);
    QCOMPARE(Json::integer(page.get_object(), "last_page"), 3);
    QCOMPARE(Json::integer(page.get_object(), "total"), 12);
}

void TestDemoDataRoutes::registryRefreshReadsEveryKeyForm_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("ids"); // empty: not reported as changed

    // A key packs the model and the query into one string, which the route has to take apart
    // again. Page 2 holds three ids because the test adds row 13 first.
    QTest::newRow("filter") << QStringLiteral("ProbeF0P2") << QStringList{"11", "12", "13"};
    QTest::newRow("parent") << QStringLiteral("ProbeModelIdtask_id51P1") << QStringList{"2", "5", "8", "11"};
    // The added row has task_id 52, so it joins 3, 6, 9 and 12.
    QTest::newRow("parent, field of another case")
        << QStringLiteral("ProbeModelIdTask_id52P1") << QStringList{"3", "6", "9", "12", "13"};
    // The added row is equipment and not on this page, yet the key must be reported: a change
    // counts for the whole model.
    QTest::newRow("delivery type") << QStringLiteral("ProbeF0P1Dparcel") << QStringList{"2", "4", "6", "8", "10", "12"};
    QTest::newRow("saved filter's criteria") << QStringLiteral("TicketF3P1") << QStringList();
}

void TestDemoDataRoutes::registryRefreshReadsEveryKeyForm()
{
    QFETCH(QString, key);
    QFETCH(QStringList, ids);
    // A new row of the model marks it changed.
    post(QStringLiteral("create?model=Probe"), R"({"task_id":52,"title":"mike","delivery_type":"equipment"})");

    // The same lastUpdated goes out with each key, so reporting Probe but not Ticket hinges on the
    // model.
    const QString entry =
        QStringLiteral(R"({"listModules":[{"dataKey":"%1","lastUpdated":"2026-01-01T00:00:00Z"}]})").arg(key);
    const Json::Value changed = post(QStringLiteral("isModulesUpdated"), entry);
    QCOMPARE(changed.get_array().size(), ids.isEmpty() ? 0u : 1u);
    const QString wanted = QStringLiteral(R"({"listUpdatedModules":[{"dataKey":"%1"}]})").arg(key);
    const Json::Value pages = post(QStringLiteral("getModulesData"), wanted);
    // A page is answered even for a key that was not reported as changed.
    QCOMPARE(pages.get_array().size(), 1u);
    const Json::Object &page = pages.get_array().at(0).get_object();
    QCOMPARE(Json::text(page, "dataKey"), key);
    if (!ids.isEmpty())
        QCOMPARE(TestDemoDataRoutes::ids(page.at("data")), ids);
}

void TestDemoDataRoutes::replayedNoteReachesItsTasksPage()
{
    const Json::Array &seeded = _demo->rows(QStringLiteral("TaskNote"));
    // The key and the query below describe the same list: notes with Task_id 57, page 1.
    const QString key = QStringLiteral("TaskNoteModelIdTask_id57P1");
    const Json::Object query =
        parsed(R"({"model":"TaskNote","page":1,"filters":[{"value":["57"],"attribute":"Task_id"}]})").get_object();
    const Json::Object first = run(CrudApi::getData(key, query, QStringLiteral("tok")));
    // The answer nests twice: the outer "data" is the page, the inner one its rows.
    const std::size_t before = Json::array(*Json::object(first, "data"), "data")->size();
    QVERIFY(!seeded.empty());

    QVERIFY(run(QueueSystem::add(QueueRequest{
        QStringLiteral("TaskNote"), parsed(R"({"task_id":57,"note":"Sent from the outbox"})").get_object(), true})));
    run(QueueSystem::processQueue(_api.messenger.get()));
    // Exactly one request may go out; a second would store the note twice and spoil the count at
    // the end.
    QCOMPARE(_api.server->requestsTo(QStringLiteral("/api/create")).size(), 1);

    const Json::Value registry = _api.stored(QStringLiteral("listModules"));
    QVERIFY(written(registry).contains(key));
    QVERIFY(run(CrudApi::loadModulesData(registry.get_array())).ok());
    const Json::Value stored = _api.stored(key);
    const QString text = written(stored);
    QVERIFY2(text.contains(QStringLiteral("Sent from the outbox")), qPrintable(text));
    const Json::Object &page = stored.get_object().at("data").get_object();
    // Growing by one shows that the note replaced no other. This holds while page 1 has room for
    // it.
    QCOMPARE(Json::array(page, "data")->size(), before + 1);
}

void TestDemoDataRoutes::editTakesModelAndIdFromTheBody()
{
    const Json::Value answer = post(QStringLiteral("edit"), R"({"model":"Probe","id":4,"title":"renamed"})");
    QCOMPARE(Json::text(*Json::object(answer.get_object(), "data"), "title"), QStringLiteral("renamed"));
    // Id 4 sits at index 3, since init stores the ids in order and the edit keeps the row in
    // place.
    const Json::Object &row = _demo->rows(QStringLiteral("Probe")).at(3).get_object();
    QCOMPARE(Json::text(row, "title"), QStringLiteral("renamed"));
    // "model" picks the table and must not become a field of the row.
    QVERIFY(!row.contains("model"));
    const Json::Value missing = post(QStringLiteral("edit"), R"({"model":"Probe","id":99,"title":"x"})", 404);
    // With true as the default, an answer that lacks "status" fails too.
    QCOMPARE(Json::flag(missing.get_object(), "status", true), false);
}

void TestDemoDataRoutes::uploadsAreStoredUnderASafeBaseName_data()
{
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<QByteArray>("fileName");
    QTest::addColumn<QString>("stored");

    QTest::newRow("upload-file, climbing name") << "upload-file" << QByteArray("../../x.pdf") << "uploads/x.pdf";
    QTest::newRow("uploadVoice, backslashes") << "uploadVoice" << QByteArray("..\\..\\note.m4a") << "uploads/note.m4a";
    // Nothing is left of this name once the dots are dropped, so "upload" takes its place.
    QTest::newRow("only dots") << "upload-file" << QByteArray("..") << "uploads/upload";
}

void TestDemoDataRoutes::uploadsAreStoredUnderASafeBaseName()
{
    QFETCH(QString, endpoint);
    QFETCH(QByteArray, fileName);
    QFETCH(QString, stored);
    const QByteArray bytes("%PDF-1.4 demo");
    // The client never sends such a name: post the part by hand.
    auto *parts = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/pdf"));
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QByteArray("form-data; name=\"file\"; filename=\"" + fileName + "\""));
    part.setBody(bytes);
    parts->append(part);
    QNetworkAccessManager network;
    QNetworkReply *reply = network.post(QNetworkRequest(ApiClient::endpoint(endpoint)), parts);
    // The network manager does not take ownership of the parts, and they must live until the reply
    // is done. As a child of the reply they are deleted with it.
    parts->setParent(reply);
    QVERIFY(waitForFinished(reply));
    const std::optional<Json::Value> answer = Json::parse(reply->readAll());
    reply->deleteLater();
    QVERIFY(answer && answer->is_object());
    // No slash is added here, so the base address has to end in one.
    const QString url = _api.server->baseUrl().toString() + QStringLiteral("storage/") + stored;
    QCOMPARE(Json::text(answer->get_object(), "fileUrl"), url);
    if (endpoint == QLatin1String("upload-file")) {
        QCOMPARE(Json::text(answer->get_object(), "file"), stored);
        QCOMPARE(Json::integer(answer->get_object(), "size"), bytes.size());
        QCOMPARE(Json::text(answer->get_object(), "mime_type"), QStringLiteral("application/pdf"));
    } else {
        QCOMPARE(answer->get_object().size(), 1u);
    }

    // The address must give back the same bytes, so the stored name and the public path have to
    // agree.
    QNetworkReply *download = network.get(QNetworkRequest(QUrl(url)));
    QVERIFY(waitForFinished(download));
    QCOMPARE(download->readAll(), bytes);
    download->deleteLater();
}

void TestDemoDataRoutes::staffSignInHasOrganizationsAndEmployee()
{
    const HttpHeaders form{{"Content-Type", "application/x-www-form-urlencoded"}};
    const ApiResponse response = run(
        ApiClient::post(ApiClient::endpoint(QStringLiteral("login")), form, "username=omar&password=northwind-staff"));
    QCOMPARE(response.status, 200);
    const Json::Value answer = response.json().value_or(Json::Value());
    QVERIFY(answer.is_object());
    const Json::Object &record = answer.get_object().at("data").get_object();
    // Comparing written JSON checks types too: an id held as text would show its quotes.
    QCOMPARE(written(record.at("organizations")), QStringLiteral(R"([{"id":1}])"));
    QCOMPARE(written(record.at("employee")), QStringLiteral(R"({"id":17})"));

    const ApiResponse admin = run(
        ApiClient::post(ApiClient::endpoint(QStringLiteral("login")), form, "username=dana&password=northwind-admin"));
    const Json::Value adminAnswer = admin.json().value_or(Json::Value());
    QVERIFY(adminAnswer.is_object());
    const Json::Object &dana = adminAnswer.get_object().at("data").get_object();
    const Json::Object &employee = dana.at("employee").get_object();
    QCOMPARE(written(employee.at("id")), QStringLiteral("12"));
    QVERIFY(employee.contains("start_date"));
}

// The .moc include below is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestDemoDataRoutes)
#include "test_demo_data_routes.moc"
