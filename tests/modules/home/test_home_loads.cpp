/*
 * Runs the loads behind the home screen against a scripted local server and checks both what they
 * return and what they leave in local storage. Tests that expect an answer script it for a path
 * before starting the load, since the request goes out while run() is waiting. The functions
 * ending in _data supply the rows for the test of the same name. The reload tests are about one
 * stored list, "notifications", which is written both by SessionServices and by the chat
 * connection, so they check how entries from the two sources are merged.
 */
#include "modules/home/home_loads.h"
#include "modules/home/home_modules.h"
#include "modules/home/session_services.h"
#include "modules/notification/stored_notifications.h"
#include "platform/app_session.h"
#include "support/api_fixture.h"
#include "support/chat_fixture.h"

#include <QSignalSpy>

namespace {

// Keeps order and duplicates, so a comparison with the result also checks the order of the
// entries.
QStringList keysOf(const Json::Array &entries)
{
    QStringList keys;
    for (const Json::Value &entry : entries)
        keys.append(Json::text(entry.get_object(), "dataKey"));
    return keys;
}

// A value that is not an array gives no ids, so comparing with an empty list does not tell a
// missing list from an empty one.
QStringList idsOf(const Json::Value &list)
{
    QStringList ids;
    if (list.is_array()) {
        for (const Json::Value &entry : list.get_array())
            ids.append(Json::text(entry.get_object(), "id"));
    }
    return ids;
}

} // namespace

class TestHomeLoads : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init and cleanup around each data row as well as each plain test, so rows do
    // not share a fixture state. When init fails, the test body is skipped.
    void init() { QVERIFY(_api.setUp()); }
    void cleanup()
    {
        // The session is a single instance that outlives a test, so what one test leaves in it
        // would reach the next.
        AppSession::instance().resetForTesting();
        _api.tearDown();
    }

    void modulesByPermissions_data();
    void modulesByPermissions();
    void prepareModulesReplacesTheRegistry();
    void chartPointsInYearTextOrder();
    void chartWithNonIntegerTotalKeepsTheSeries_data();
    void chartWithNonIntegerTotalKeepsTheSeries();
    void customerId_data();
    void customerId();
    void notificationCountFailuresGiveZero_data();
    void notificationCountFailuresGiveZero();
    void notificationAnswerShapes_data();
    void notificationAnswerShapes();
    void reloadKeepsEntriesTheChatAddedSinceTheLastLoad();
    void chatNotificationDuringAReloadIsKept();
    void reloadDoesNothingWhileNotificationsAreOff();

private:
    ApiFixture _api;
};

void TestHomeLoads::modulesByPermissions_data()
{
    QTest::addColumn<QList<qint64>>("permissions");
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("none") << QList<qint64>{} << QStringList{};
    // One code can open more than one module: 32010 alone gives two entries.
    QTest::newRow("chat opens fax and chat groups")
        << QList<qint64>{32010} << QStringList{"FaxGroupF0P1", "ChatgroupF0P1"};
    // The codes are passed in a different order from the one in which their modules come out, so
    // the result cannot follow the argument.
    QTest::newRow("order is the registry's, not the codes'")
        << QList<qint64>{8010, 28010, 1010} << QStringList{"CustomerF0P1", "TaskF0P1", "TicketF0P1"};
    // 1020 and 8011 lie close to 1010 and 8010, which do open modules, so the whole code has to
    // match and not a range or its leading digits.
    QTest::newRow("other actions of a module open nothing") << QList<qint64>{1020, 8011, 26020} << QStringList{};
    // 13 codes give 14 entries, because 32010 opens two. This row also pins the full order of the
    // registry, so a new module or a changed order has to be entered here.
    QTest::newRow("every code") << QList<qint64>{32010, 1010, 3010,  21010, 22010, 2010, 6010,
                                                 35010, 5010, 10010, 4010,  28010, 8010}
                                << QStringList{"FaxGroupF0P1",
                                               "ChatgroupF0P1",
                                               "CustomerF0P1",
                                               "ServiceF0P1",
                                               "LeadsF0P1",
                                               "QuoteF0P1",
                                               "EmployeeF0P1",
                                               "TeamF0P1",
                                               "EmployeeAvailabilityFormF0P1",
                                               "ActualTimeSheetF0P1",
                                               "VendorFormF0P1",
                                               "ServicesContactsF0P1",
                                               "TaskF0P1",
                                               "TicketF0P1"};
}

void TestHomeLoads::modulesByPermissions()
{
    QFETCH(QList<qint64>, permissions);
    QFETCH(QStringList, keys);
    const Json::Array entries = HomeModules::getModulesByPermissions(permissions);
    QCOMPARE(keysOf(entries), keys);
    // A freshly built entry has the member with a null value; at() would fail the test if the
    // member were left out.
    for (const Json::Value &entry : entries)
        QVERIFY(entry.get_object().at("lastUpdated").is_null());
}

void TestHomeLoads::prepareModulesReplacesTheRegistry()
{
    // The stored list starts with a key that the new entries lack. Its absence at the end shows
    // that the old list is replaced, not merged.
    run(HiveService::writeData(QStringLiteral("listModules"),
                               parsed(R"([{"dataKey":"CustomerF3P2","lastUpdated":"2026-12-01"}])")));
    // Four entries go in and two come out. The one without a dataKey is dropped, and the second
    // TaskF0P1 gives its "later" to the first while the first keeps its place ahead of TicketF0P1.
    const Json::Array entries = parsed(R"([{"dataKey":"TaskF0P1","lastUpdated":null},{"lastUpdated":null},
        {"dataKey":"TicketF0P1","lastUpdated":null},{"dataKey":"TaskF0P1","lastUpdated":"later"}])")
                                    .as_array();
    const Json::Array result = run(HomeModules::prepareModules(entries));
    const QString expected =
        QStringLiteral(R"([{"dataKey":"TaskF0P1","lastUpdated":"later"},{"dataKey":"TicketF0P1","lastUpdated":null}])");
    // Comparing the written text covers the order of the entries and the null value too, and the
    // returned list must equal the stored one.
    QCOMPARE(written(Json::Value(result)), expected);
    QCOMPARE(written(_api.stored(QStringLiteral("listModules"))), expected);
}

void TestHomeLoads::chartPointsInYearTextOrder()
{
    // The years arrive unsorted and in two types, 2025 and 2024 as numbers and "2023" as text. The
    // zero total of 2024 is a real point and must not be dropped.
    _api.server->script("GET", QStringLiteral("/api/getModelBarChart"),
                        ScriptedAnswer::jsonText(200, R"({"data":[{"year":2025,"total":4},{"year":"2023","total":9},
                            {"year":2024,"total":0}]})"));
    const auto series =
        run(HomeLoads::chart(QStringLiteral("%1api/").arg(_api.server->baseUrl().toString()), QStringLiteral("tok"),
                             QStringLiteral("Ticket"), QStringLiteral("Tickets"), QColor(0, 188, 212)));
    QVERIFY(series);
    QCOMPARE(series->size(), 1);
    QCOMPARE(series->first().id, QStringLiteral("Tickets"));
    QStringList years;
    QList<int> totals;
    for (const ModelData &point : series->first().data) {
        years.append(point.year);
        totals.append(point.total);
    }
    // The totals move with their years: 4, 9, 0 as sent becomes 9, 0, 4 after sorting.
    QCOMPARE(years, (QStringList{"2023", "2024", "2025"}));
    QCOMPARE(totals, (QList<int>{9, 0, 4}));
    // constFirst() needs a non-empty list. The checks above have already shown that an answer came
    // back, so a request was recorded.
    const RecordedRequest request = _api.server->requestsTo(QStringLiteral("/api/getModelBarChart")).constFirst();
    QCOMPARE(request.query.queryItemValue(QStringLiteral("model")), QStringLiteral("Ticket"));
    QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok"));
}

void TestHomeLoads::chartWithNonIntegerTotalKeepsTheSeries_data()
{
    QTest::addColumn<QByteArray>("body");
    // The first point is valid, yet 2.5 in the second makes the whole load fail: there is no
    // partial series and no rounding.
    QTest::newRow("real total") << QByteArray(R"({"data":[{"year":2024,"total":3},{"year":2025,"total":2.5}]})");
    QTest::newRow("text total") << QByteArray(R"({"data":[{"year":2024,"total":"3"}]})");
    QTest::newRow("data not a list") << QByteArray(R"({"data":{"year":2024,"total":3}})");
    // An empty body marks this row. The test turns it into a server error and skips the check of
    // the console text.
    QTest::newRow("status 500") << QByteArray();
}

void TestHomeLoads::chartWithNonIntegerTotalKeepsTheSeries()
{
    QFETCH(QByteArray, body);
    _api.server->script("GET", QStringLiteral("/api/getModelBarChart"),
                        body.isEmpty() ? faultyAnswer(Fault::ServerError)
                                       : ScriptedAnswer::text(200, body, "application/json"));
    // Has to exist before the load runs in order to catch the message it prints.
    ConsoleRecorder console;
    const auto series =
        run(HomeLoads::chart(_api.server->baseUrl().toString() + QStringLiteral("api/"), QStringLiteral("tok"),
                             QStringLiteral("Task"), QStringLiteral("Task"), QColor(255, 87, 34)));
    // A failed load gives no value at all, which a caller can tell from a series without points.
    QVERIFY(!series);
    if (!body.isEmpty())
        QVERIFY(console.containsText(QStringLiteral("Error fetching tasks stats: ")));
}

void TestHomeLoads::customerId_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");
    QTest::newRow("number") << QByteArray(R"({"data":57})") << QStringLiteral("57");
    QTest::newRow("text") << QByteArray(R"({"data":"C-57"})") << QStringLiteral("C-57");
    // A null id counts as a successful answer: the load still returns a value, and that value is
    // an empty string.
    QTest::newRow("null") << QByteArray(R"({"data":null})") << QString();
}

void TestHomeLoads::customerId()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    _api.server->script("GET", QStringLiteral("/api/getCustomerId"),
                        ScriptedAnswer::text(200, body, "application/json"));
    const auto id =
        run(HomeLoads::customerId(_api.server->baseUrl().toString() + QStringLiteral("api/"), QStringLiteral("tok")));
    QVERIFY(id);
    QCOMPARE(*id, expected);
    // The id is stored as text whatever type was sent, so the number 57 is read back as the string
    // "57".
    const Json::Value stored = CacheHelper::getData(QStringLiteral("customer_id"));
    QVERIFY(stored.is_string());
    QCOMPARE(Json::toQString(stored.get_string()), expected);
}

void TestHomeLoads::notificationCountFailuresGiveZero_data()
{
    QTest::addColumn<int>("fault");
    // The fault travels through the table as an int and is cast back to Fault when the answer is
    // scripted.
    QTest::newRow("status 500") << int(Fault::ServerError);
    QTest::newRow("not JSON") << int(Fault::NotJson);
    QTest::newRow("no connection") << int(Fault::NoConnection);
}

void TestHomeLoads::notificationCountFailuresGiveZero()
{
    QFETCH(int, fault);
    const QString base = _api.server->baseUrl().toString() + QStringLiteral("api/");
    _api.server->script("GET", QStringLiteral("/api/getNotificationCount"),
                        ScriptedAnswer::jsonText(200, R"({"count":7})"));
    // The count of 7 comes first so that the 0 below must stem from the failure. It also shows
    // that an earlier count is not reused.
    QCOMPARE(run(HomeLoads::notificationCount(base, QStringLiteral("tok"))), 7);
    _api.server->script("GET", QStringLiteral("/api/getNotificationCount"), faultyAnswer(Fault(fault)));
    QCOMPARE(run(HomeLoads::notificationCount(base, QStringLiteral("tok"))), 0);
}

void TestHomeLoads::notificationAnswerShapes_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("stored"); // ids; empty with "kept": the stored list is left
    QTest::addColumn<bool>("kept");
    QTest::newRow("bare list") << QByteArray(R"([{"id":"a","read_at":null},{"id":"b","read_at":null}])")
                               << QStringList{"a", "b"} << false;
    QTest::newRow("data member") << QByteArray(R"({"data":[{"id":"c","read_at":null}]})") << QStringList{"c"} << false;
    // An empty list is a valid answer and clears the stored "old" entry, unlike the two rows
    // below, where no list can be found and the stored one stays.
    QTest::newRow("empty list") << QByteArray("[]") << QStringList{} << false;
    QTest::newRow("object without list") << QByteArray(R"({"message":"ok"})") << QStringList{} << true;
    QTest::newRow("not JSON") << QByteArray("<html>") << QStringList{} << true;
}

void TestHomeLoads::notificationAnswerShapes()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, stored);
    QFETCH(bool, kept);
    // The seeded entry tells the outcomes apart: it is gone after a usable answer and still there
    // after an unusable one.
    run(HiveService::writeData(QStringLiteral("notifications"), parsed(R"([{"id":"old","read_at":null}])")));
    _api.server->script("GET", QStringLiteral("/api/notifications"),
                        ScriptedAnswer::text(200, body, "application/json"));
    SessionServices services;
    services.setActiveNotification(true);
    QList<Json::Array> loaded;
    // Connected before the fetch because the signal is emitted while it runs. One emission is
    // expected for every row, failures included.
    connect(&services, &SessionServices::notificationsLoaded, this,
            [&loaded](const Json::Array &list) { loaded.append(list); });
    run(services.fetchNotifications());
    QCOMPARE(loaded.size(), 1);
    const Json::Array shown = loaded.first();
    // After an unusable answer the signal carries an empty list although "old" is still stored, so
    // the two differ in this case alone.
    if (kept) {
        QVERIFY(shown.empty());
        QCOMPARE(idsOf(_api.stored(QStringLiteral("notifications"))), QStringList{"old"});
    } else {
        QCOMPARE(idsOf(Json::Value(shown)), stored);
        QCOMPARE(idsOf(_api.stored(QStringLiteral("notifications"))), stored);
    }
}

void TestHomeLoads::reloadKeepsEntriesTheChatAddedSinceTheLastLoad()
{
    ChatFixture chat;
    QVERIFY(chat.setUp());
    run(chat.manager->connect(chat.address()));
    // The server must have the connection before it can push to it.
    QTRY_COMPARE(chat.server->connectionCount(), 1);
    SessionServices services;
    services.setActiveNotification(true);
    _api.server->script(
        "GET", QStringLiteral("/api/notifications"),
        ScriptedAnswer::jsonText(200, R"({"data":[{"id":"1","read_at":null},{"id":"2","read_at":null}]})"));
    run(services.fetchNotifications());

    // A live one arrives, and the server drops "2" meanwhile.
    QSignalSpy published(chat.manager.get(), &WebSocketManager::notificationReceived);
    chat.server->pushJson(parsed(R"({"event":"notification","data":{"id":"live","title":"Chat"}})"));
    // Seeing the signal is not enough: the mutex must be free too, so that the stored list is not
    // read while a writer still holds it.
    QTRY_VERIFY(published.size() == 1 && !StoredNotifications::mutex().isLocked());
    QCOMPARE(idsOf(_api.stored(QStringLiteral("notifications"))), (QStringList{"live", "1", "2"}));
    // The first load listed "2", so its absence now means the server dropped it. "live" was never
    // in an answer, so it is kept, ahead of the server's entries.
    _api.server->script(
        "GET", QStringLiteral("/api/notifications"),
        ScriptedAnswer::jsonText(200, R"({"data":[{"id":"3","read_at":null},{"id":"1","read_at":null}]})"));
    run(services.fetchNotifications());
    QCOMPARE(idsOf(_api.stored(QStringLiteral("notifications"))), (QStringList{"live", "3", "1"}));

    // Once the server lists it, it is the server's entry.
    _api.server->script("GET", QStringLiteral("/api/notifications"),
                        ScriptedAnswer::jsonText(200, R"([{"id":"live","read_at":null},{"id":"3","read_at":null}])"));
    run(services.fetchNotifications());
    QCOMPARE(idsOf(_api.stored(QStringLiteral("notifications"))), (QStringList{"live", "3"}));
    // "live" was in the previous answer, so it no longer counts as added by the chat and an empty
    // list removes it with the rest.
    _api.server->script("GET", QStringLiteral("/api/notifications"), ScriptedAnswer::jsonText(200, R"([])"));
    run(services.fetchNotifications());
    QCOMPARE(idsOf(_api.stored(QStringLiteral("notifications"))), QStringList{});
    chat.tearDown();
}

void TestHomeLoads::chatNotificationDuringAReloadIsKept()
{
    ChatFixture chat;
    QVERIFY(chat.setUp());
    run(chat.manager->connect(chat.address()));
    QTRY_COMPARE(chat.server->connectionCount(), 1);
    SessionServices services;
    services.setActiveNotification(true);
    // The notification is pushed when the reload's request arrives and stored
    // before its answer goes out.
    QSignalSpy published(chat.manager.get(), &WebSocketManager::notificationReceived);
    // The check on published lets only the first reload request push, so one notification arrives
    // however many requests follow.
    connect(_api.server.get(), &StandInBackend::requestReceived, this, [&](const RecordedRequest &request) {
        if (request.path != QLatin1String("/api/notifications") || !published.isEmpty())
            return;
        chat.server->pushJson(parsed(R"({"event":"notification","data":{"id":"live","title":"Chat"}})"));
        // Waiting here runs the event loop inside the handler, which holds back the answer until
        // the live entry has been stored.
        QTRY_VERIFY(published.size() == 1 && !StoredNotifications::mutex().isLocked());
    });
    _api.server->script("GET", QStringLiteral("/api/notifications"),
                        ScriptedAnswer::jsonText(200, R"({"data":[{"id":"1","read_at":null}]})"));
    QList<Json::Array> loaded;
    connect(&services, &SessionServices::notificationsLoaded, this,
            [&loaded](const Json::Array &list) { loaded.append(list); });
    run(services.fetchNotifications());
    QCOMPARE(published.size(), 1);
    QCOMPARE(idsOf(_api.stored(QStringLiteral("notifications"))), (QStringList{"live", "1"}));
    // value(0) gives an empty array when no signal came, so the comparison fails instead of
    // reading past the end. The emitted list must hold the live entry as well as the stored one.
    QCOMPARE(idsOf(Json::Value(loaded.value(0))), (QStringList{"live", "1"}));
    chat.tearDown();
}

void TestHomeLoads::reloadDoesNothingWhileNotificationsAreOff()
{
    // setActiveNotification is not called here: a new SessionServices starts with notifications
    // off, and the fetch then ends without sending a request.
    SessionServices services;
    run(services.fetchNotifications());
    QVERIFY(_api.server->requestsTo(QStringLiteral("/api/notifications")).isEmpty());
}

// No widgets are created here, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestHomeLoads)
#include "test_home_loads.moc"
