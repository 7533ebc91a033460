// "notification" events from the stand-in chat server: what is published and
// stored, and that the one serialised update of the stored list keeps every
// entry when changes overlap.
#include "modules/notification/notification_drawer_model.h"
#include "modules/notification/stored_notifications.h"
#include "support/chat_fixture.h"

#include <QSignalSpy>

namespace {

// A value that is no array, such as the null read when nothing is stored, gives an empty list. A
// row that is no object becomes "?" instead of being skipped, so sizes and positions still match
// the stored list.
QStringList idsOf(const Json::Value &list)
{
    QStringList ids;
    if (const Json::Array *rows = list.if_array()) {
        for (const Json::Value &row : *rows)
            ids.append(row.is_object() ? NotificationList::idOf(row.get_object()) : QStringLiteral("?"));
    }
    return ids;
}

// The coroutine hands the guard itself to the caller, so the lock outlives the call and lasts
// until the caller destroys the guard.
QCoro::Task<AsyncMutex::Guard> holdTheList()
{
    co_return co_await StoredNotifications::mutex().lock();
}

// The text is parsed first, so "data" goes out as a JSON value and not as a string. Frames with
// "data" in another form are written out in full in notificationOfTheFrame_data().
Json::Object notificationFrame(const char *data)
{
    return Json::Object{{"event", "notification"}, {"data", parsed(data)}};
}

} // namespace

class TestChatNotifications : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(_api.setUp());
        QVERIFY(_chat.setUp());
        run(_chat.manager->connect(_chat.address()));
        // The tests push from the server's side, so init() also waits until the server counts the
        // connection and does not rely on connect() having finished.
        QTRY_COMPARE(_chat.server->connectionCount(), 1);
    }
    void cleanup()
    {
        _chat.tearDown();
        _api.tearDown();
    }

    void intakeStoresAndPublishes();
    void notificationOfTheFrame_data();
    void notificationOfTheFrame();
    void knownIdIsReplacedAtTheHead();
    void withoutIdTheReceiptTimeIsTheId();
    void listWithAnEntryThatIsNoMapIsLeftAlone();
    void twoFramesBackToBackAreBothKept();
    void intakeWaitsWhileTheListIsBeingChanged();
    void frameDuringTheDrawersLoadIsKept();
    void drawerChangesTheStoredListById();

private:
    // Reads the storage anew on each call; null means that nothing has been written yet.
    Json::Value stored() { return _api.stored(QStringLiteral("notifications")); }
    // Once the intake's store has run.
    bool storedAfter(QSignalSpy &published, int count)
    {
        // The signal count alone is not enough: a notification is published before it is stored,
        // and the store runs under the list's mutex. The count may be exceeded, so a test that
        // needs an exact number compares it afterwards. Gives false after five seconds.
        return QTest::qWaitFor([&] { return published.size() >= count && !StoredNotifications::mutex().isLocked(); },
                               5000);
    }

    ApiFixture _api;
    ChatFixture _chat;
};

void TestChatNotifications::intakeStoresAndPublishes()
{
    ConsoleRecorder console;
    ListenerLog log;
    _chat.manager->addListener(QStringLiteral("chat_list"), log.listener(QStringLiteral("chat_list")));
    QSignalSpy published(_chat.manager.get(), &WebSocketManager::notificationReceived);
    _chat.server->pushJson(
        notificationFrame(R"({"id":"n1","title":"Chat","body":"Hello","created_at":"2026-02-01T08:00:00"})"));
    QVERIFY(storedAfter(published, 1));
    // The pushed frame has no "read_at"; the intake adds it as null, after the other keys. The
    // comparisons are on written text, so key order counts too.
    const QString expected = QStringLiteral(
        R"({"id":"n1","title":"Chat","body":"Hello","created_at":"2026-02-01T08:00:00","read_at":null})");
    // The signal carries the whole frame, with the completed notification in "data", while the
    // stored list holds the notification alone.
    QCOMPARE(written(published.first().first().value<Json::Object>()),
             QStringLiteral(R"({"event":"notification","data":%1})").arg(expected));
    QCOMPARE(written(stored()), QLatin1Char('[') + expected + QLatin1Char(']'));
    // No listener hears it; the desktop has no notification to show.
    QVERIFY(log.received.isEmpty());
    QVERIFY(console.containsText(QStringLiteral("Notification service handle is not initialized")));
}

// The first four rows carry the notification in different places or encodings. The last two carry
// none, and their empty title tells the test to expect only the frame that follows.
void TestChatNotifications::notificationOfTheFrame_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("title"); // empty: nothing taken in
    QTest::addColumn<QString>("body");
    QTest::newRow("message as Base64 JSON") << R"({"event":"notification","data":{"id":1,"message":)"
                                               R"("eyJ0aXRsZSI6IlQiLCJib2R5IjoiQiJ9"}})"
                                            << "T"
                                            << "B";
    QTest::newRow("data as JSON text")
        << R"({"event":"notification","data":"{\"id\":2,\"title\":\"J\",\"body\":\"K\"}"})"
        << "J"
        << "K";
    QTest::newRow("notification object")
        << R"({"event":"notification","data":{"notification":{"id":3,"title":"N","body":"O"}}})"
        << "N"
        << "O";
    QTest::newRow("data object") << R"({"event":"notification","data":{"data":{"id":4,"title":"D","body":"E"}}})"
                                 << "D"
                                 << "E";
    QTest::newRow("data that is no notification") << R"({"event":"notification","data":"just text"})"
                                                  << ""
                                                  << "";
    QTest::newRow("no data") << R"({"event":"notification"})"
                             << ""
                             << "";
}

void TestChatNotifications::notificationOfTheFrame()
{
    QFETCH(QString, frame);
    QFETCH(QString, title);
    QFETCH(QString, body);
    QSignalSpy published(_chat.manager.get(), &WebSocketManager::notificationReceived);
    _chat.server->push(frame.toUtf8());
    // A frame that carries one follows, so the first was handled once it is in.
    _chat.server->pushJson(notificationFrame(R"({"id":"after"})"));
    // With a title, both this frame and the "after" frame are published, which makes two. Without
    // one, only "after" is, which makes one.
    QVERIFY(storedAfter(published, title.isEmpty() ? 1 : 2));
    // storedAfter() is content with more signals than asked for, so the exact number is checked
    // here.
    QCOMPARE(published.size(), title.isEmpty() ? 1 : 2);
    const QStringList ids = idsOf(stored());
    QCOMPARE(ids.size(), title.isEmpty() ? 1 : 2);
    if (title.isEmpty())
        return;
    // The first signal belongs to the frame under test, because "after" was pushed behind it.
    const Json::Object taken = published.first().first().value<Json::Object>().at("data").as_object();
    QCOMPARE(Json::text(taken, "title"), title);
    QCOMPARE(Json::text(taken, "body"), body);
    // The rows with ids 2 to 4 give neither field, so the intake has to fill in both: null for
    // unread, and a text for the creation time.
    QVERIFY(taken.at("read_at").is_null());
    QVERIFY(taken.at("created_at").is_string());
}

// Ids are compared as text: the stored number 7 and the pushed "7" are the same entry. The old one
// is dropped and the new one goes to the front, so a, 7, b becomes 7, a, b with the others in
// their old order.
void TestChatNotifications::knownIdIsReplacedAtTheHead()
{
    run(HiveService::writeData(QStringLiteral("notifications"),
                               parsed(R"([{"id":"a","title":"old a"},{"id":7,"title":"old 7"},{"id":"b"}])")));
    QSignalSpy published(_chat.manager.get(), &WebSocketManager::notificationReceived);
    _chat.server->pushJson(notificationFrame(R"({"id":"7","title":"new 7"})"));
    QVERIFY(storedAfter(published, 1));
    QCOMPARE(idsOf(stored()), (QStringList{"7", "a", "b"}));
    const Json::Value list = stored();
    QCOMPARE(Json::text(list.as_array().front().as_object(), "title"), QStringLiteral("new 7"));
}

// An "id" of null counts as missing. The id made up for it is the receipt time in milliseconds, as
// text, so it must lie between a clock reading before the push and one after the store.
void TestChatNotifications::withoutIdTheReceiptTimeIsTheId()
{
    QSignalSpy published(_chat.manager.get(), &WebSocketManager::notificationReceived);
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    _chat.server->pushJson(notificationFrame(R"({"title":"no id","id":null})"));
    QVERIFY(storedAfter(published, 1));
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    const Json::Value list = stored();
    const Json::Value &id = list.as_array().front().as_object().at("id");
    QVERIFY(id.is_string());
    // Text that is no number converts to 0, which the range check below rejects.
    const qint64 millis = Json::toQString(id.get_string()).toLongLong();
    QVERIFY(millis >= before && millis <= after);
}

// One entry that is no map makes the whole update fail before anything is written. The
// notification with id 2 is still published, but the stored list stays exactly as it was.
void TestChatNotifications::listWithAnEntryThatIsNoMapIsLeftAlone()
{
    ConsoleRecorder console;
    run(HiveService::writeData(QStringLiteral("notifications"), parsed(R"([{"id":1},"not a map"])")));
    QSignalSpy published(_chat.manager.get(), &WebSocketManager::notificationReceived);
    _chat.server->pushJson(notificationFrame(R"({"id":2})"));
    QVERIFY(storedAfter(published, 1));
    QCOMPARE(written(stored()), QStringLiteral(R"([{"id":1},"not a map"])"));
    QVERIFY(console.containsText(QStringLiteral("Failed to store notification: ")));
}

void TestChatNotifications::twoFramesBackToBackAreBothKept()
{
    run(HiveService::writeData(QStringLiteral("notifications"), parsed(R"([{"id":"old"}])")));
    // The box opens again on the next read, which then waits for its file:
    // the second notification arrives while the first one's read waits.
    run(HiveService::resetForTesting(_api.boxFolder()));
    QSignalSpy published(_chat.manager.get(), &WebSocketManager::notificationReceived);
    _chat.server->pushJson(notificationFrame(R"({"id":"n1"})"));
    _chat.server->pushJson(notificationFrame(R"({"id":"n2"})"));
    QVERIFY(storedAfter(published, 2));
    // Each notification goes to the head, so the newest is first. Had both updates read the list
    // before either wrote it, the later write would have dropped the other's entry.
    QCOMPARE(idsOf(stored()), (QStringList{"n2", "n1", "old"}));
}

void TestChatNotifications::intakeWaitsWhileTheListIsBeingChanged()
{
    // An optional, so that the guard can be released in the middle of the test and not only at its
    // end.
    std::optional<AsyncMutex::Guard> held;
    held.emplace(run(holdTheList()));
    QSignalSpy published(_chat.manager.get(), &WebSocketManager::notificationReceived);
    _chat.server->pushJson(notificationFrame(R"({"id":"n1"})"));
    // Only the signal is awaited here; storedAfter() would run into its timeout while the test
    // itself holds the mutex.
    QTRY_COMPARE(published.size(), 1);
    // Published but not written: the store is still waiting for the lock.
    QVERIFY(stored().is_null());
    held.reset();
    QVERIFY(storedAfter(published, 1));
    QCOMPARE(idsOf(stored()), QStringList{"n1"});
}

void TestChatNotifications::frameDuringTheDrawersLoadIsKept()
{
    // Nothing is stored, so the drawer loads the server's list; the chat
    // notification arrives and is stored while that answer is on its way.
    QSignalSpy published(_chat.manager.get(), &WebSocketManager::notificationReceived);
    bool pushed = false;
    // The handler runs when the server gets the drawer's request. It waits there until the chat
    // notification is stored, so the stored list is no longer empty when the drawer takes in the
    // answer.
    connect(_api.server.get(), &StandInBackend::requestReceived, this, [&](const RecordedRequest &request) {
        // The path is tested first, so another request does not use up the flag; the exchange then
        // lets only the first matching request push a frame.
        if (request.path != QLatin1String("/api/notifications") || std::exchange(pushed, true))
            return;
        _chat.server->pushJson(notificationFrame(R"({"id":"live","title":"Chat"})"));
        QVERIFY(storedAfter(published, 1));
    });
    _api.server->script("GET", QStringLiteral("/api/notifications"),
                        ScriptedAnswer::jsonText(200, R"({"data":[{"id":"s1","read_at":null},{"id":"s2"}]})"));
    NotificationDrawerModel model;
    run(model.initializeData());
    // Without this check the test could pass over a handler that never ran.
    QVERIFY(pushed);
    // The loaded entries are placed behind the live one. Writing the server's list over the stored
    // one would lose "live".
    QCOMPARE(idsOf(stored()), (QStringList{"live", "s1", "s2"}));
    QStringList rows;
    for (const Json::Object &row : model.list().rows())
        rows.append(NotificationList::idOf(row));
    // The drawer shows the same merged list that is stored, not just the server's answer.
    QCOMPARE(rows, (QStringList{"live", "s1", "s2"}));
}

// The drawer loads 1 and 2, then 8 arrives at the head of the stored list, giving 8, 1, 2. Marking
// 1 and deleting 2 must leave 8, 1. Writing back the drawer's earlier copy would lose 8, and going
// by position would hit the wrong entry.
void TestChatNotifications::drawerChangesTheStoredListById()
{
    run(HiveService::writeData(QStringLiteral("notifications"),
                               parsed(R"([{"id":1,"read_at":null},{"id":2,"read_at":null}])")));
    NotificationDrawerModel model;
    run(model.initializeData());
    QCOMPARE(model.list().rows().size(), 2);
    // The stored list changes behind the drawer.
    QSignalSpy published(_chat.manager.get(), &WebSocketManager::notificationReceived);
    _chat.server->pushJson(notificationFrame(R"({"id":8})"));
    QVERIFY(storedAfter(published, 1));
    _api.server->script("POST", QStringLiteral("/api/notifications/1/read"), ScriptedAnswer::jsonText(200, "{}"));
    _api.server->script("DELETE", QStringLiteral("/api/notifications/2"), ScriptedAnswer::jsonText(200, "{}"));
    run(model.markAsRead(QStringLiteral("1")));
    run(model.deleteNotification(QStringLiteral("2")));
    const Json::Value list = stored();
    QCOMPARE(idsOf(list), (QStringList{"8", "1"}));
    // Position 1 is the entry with id 1, now with a read time; the 8 at position 0 must still be
    // unread.
    QVERIFY(list.as_array().at(1).as_object().at("read_at").is_string());
    QVERIFY(list.as_array().at(0).as_object().at("read_at").is_null());
}

// This main creates no GUI application, so the tests here must not create widgets.
QTEST_GUILESS_MAIN(TestChatNotifications)
#include "test_chat_notifications.moc"
