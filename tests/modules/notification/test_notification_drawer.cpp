// The notification drawer on screen against the stand-in backend.
#include "modules/notification/notification_body.h"
#include "modules/notification/notification_drawer.h"
#include "modules/notification/notification_item.h"
#include "modules/tasks/task_details_screen.h"
#include "modules/tickets/ticket_details_screen.h"
#include "platform/navigator.h"
#include "support/api_fixture.h"
#include "support/chat_fixture.h"

#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>

using namespace std::chrono_literals;

namespace {

// Bar backgrounds the tests expect: red as soon as one request of an action fails, green when all
// of them are accepted.
const QColor red = QColor::fromRgba(0xFFF44336);
const QColor green = QColor::fromRgba(0xFF4CAF50);

// Ids in the order the drawer's model holds them, so a comparison checks the sorting as well as
// the content.
QStringList rowIds(const NotificationDrawer *drawer)
{
    QStringList ids;
    for (const Json::Object &row : drawer->model()->list().rows())
        ids.append(NotificationList::idOf(row));
    return ids;
}

// Reads ids from the stored value rather than from the model, to show that a change was also
// saved. A value that is not an array gives an empty list, so use is_null() on the value itself to
// tell "nothing stored" from "stored empty".
QStringList storedIds(const Json::Value &stored)
{
    QStringList ids;
    if (stored.is_array()) {
        // A row that is not an object still adds an empty string, so a damaged row shows up as a
        // mismatch instead of vanishing.
        for (const Json::Value &row : stored.get_array())
            ids.append(row.is_object() ? NotificationList::idOf(row.get_object()) : QString());
    }
    return ids;
}

} // namespace

// A window with a navigator over a signed-in client's stores.
struct DrawerFixture {
    ApiFixture api;
    // Owns the navigator as a child widget, so the raw navigator pointer below is valid only until
    // the window is reset.
    std::unique_ptr<QWidget> window;
    Navigator *navigator = nullptr;
    QWidget *first = nullptr;

    // Replaces the whole stored list. Call it before open(), or press refresh afterwards, because
    // the drawer reads the store at those moments.
    void storeList(const char *rows) { run(HiveService::writeData(QStringLiteral("notifications"), parsed(rows))); }

    // Opens the drawer over the first screen and waits for its list.
    NotificationDrawer *open()
    {
        openNotificationDrawer(first);
        auto *drawer = qobject_cast<NotificationDrawer *>(navigator->top());
        // The cast gives null when something other than the drawer is on top. Together with the
        // timeout below this makes null the one failure result, which callers check with QVERIFY.
        if (!drawer)
            return nullptr;
        if (!QTest::qWaitFor([&] { return !drawer->model()->loading(); }, 5000))
            return nullptr;
        return drawer;
    }

    QToolButton *button(QWidget *drawer, const char *name)
    {
        return drawer->findChild<QToolButton *>(QLatin1String(name));
    }

    // Finds the card for an id and passes over cards hidden inside the drawer. Tests look a card
    // up again after an action instead of keeping the pointer, and get null while no visible card
    // has that id.
    NotificationItem *item(NotificationDrawer *drawer, const QString &id)
    {
        for (NotificationItem *card : drawer->findChildren<NotificationItem *>()) {
            if (card->notificationId() == id && card->isVisibleTo(drawer))
                return card;
        }
        return nullptr;
    }

    // Matches by prefix, so "/api/notifications" also covers "/api/notifications/1/read"; the
    // method narrows it down. The result keeps the order in which the server recorded the
    // requests, which the bulk delete test relies on.
    QList<RecordedRequest> requestsFor(const QByteArray &method, const QString &prefix)
    {
        QList<RecordedRequest> found;
        for (const RecordedRequest &request : api.server->requests()) {
            if (request.method == method && request.path.startsWith(prefix))
                found.append(request);
        }
        return found;
    }
};

// Drives the drawer through its buttons, cards and model, then checks four places: the model's
// rows, the stored list, the message bars and the requests the server recorded. The fixture is a
// base class, so all tests share its fields, and Qt Test calls init() and cleanup() around each
// test and each data row to give every run a new window and server state. The usual order is to
// store rows, script the answers, open the drawer, and only then act.
class TestNotificationDrawer : public QObject, DrawerFixture {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(api.setUp());
        window = std::make_unique<QWidget>();
        window->resize(1000, 800);
        navigator = new Navigator(window.get());
        navigator->resize(1000, 800);
        // Registers this navigator for code that finds it through the static key rather than
        // through a parent widget.
        Navigator::setNavigatorKey(navigator);
        first = new QWidget;
        navigator->open(first);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void cleanup()
    {
        // The key is cleared before the window goes, so it never points at a deleted navigator.
        Navigator::setNavigatorKey(nullptr);
        window.reset();
        // Widgets released with deleteLater() are destroyed only when this event is delivered.
        // Sending it now ends them before the API fixture they may use is torn down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        api.tearDown();
    }

    void storedEmptyListShowsEmptyStateWithoutServer()
    {
        // An empty stored list counts as an answer, unlike no stored list at all, so the drawer
        // must not ask the server for one.
        storeList("[]");
        NotificationDrawer *drawer = open();
        QVERIFY(drawer);
        QVERIFY(drawer->findChild<QWidget *>(QStringLiteral("emptyState")));
        QVERIFY(requestsFor("GET", QStringLiteral("/api/notifications")).isEmpty());
        QCOMPARE(navigator->top(), drawer);
        QVERIFY(drawer->width() <= 400);
    }

    void serverListWhenNothingStored_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("expected");
        // The ids are JSON numbers, while the expected values are strings: idOf() turns 1 into
        // "1", which lets numeric and text ids compare equal.
        QTest::newRow("bare list") << QByteArray(R"([{"id":1,"read_at":null},{"id":2,"read_at":"x"}])")
                                   << QStringList{"1", "2"};
        QTest::newRow("list under data") << QByteArray(R"({"data":[{"id":5,"read_at":null}]})") << QStringList{"5"};
    }

    void serverListWhenNothingStored()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, expected);
        api.server->script("GET", QStringLiteral("/api/notifications"),
                           ScriptedAnswer::jsonText(200, answer.constData()));
        NotificationDrawer *drawer = open();
        QVERIFY(drawer);
        QCOMPARE(rowIds(drawer), expected);
        // Saving may finish after the model has stopped loading, so the store is polled instead of
        // read once.
        QTRY_COMPARE(storedIds(api.stored(QStringLiteral("notifications"))), expected);
        const QList<RecordedRequest> loads = requestsFor("GET", QStringLiteral("/api/notifications"));
        // Exactly one load: filling the store must not trigger another request.
        QCOMPARE(loads.size(), 1);
        QCOMPARE(loads.first().header("Authorization"), QByteArray("Bearer tok"));
        QCOMPARE(loads.first().header("Content-Type"), QByteArray("application/json"));
    }

    void failedServerLoadShowsEmptyState_data()
    {
        QTest::addColumn<Fault>("fault");
        for (Fault fault : {Fault::ServerError, Fault::NotJson, Fault::TimeOut, Fault::NoConnection})
            QTest::newRow(faultName(fault)) << fault;
    }

    void failedServerLoadShowsEmptyState()
    {
        QFETCH(Fault, fault);
        api.server->script("GET", QStringLiteral("/api/notifications"), faultyAnswer(fault));
        NotificationDrawer *drawer = open();
        QVERIFY(drawer);
        QVERIFY(drawer->findChild<QWidget *>(QStringLiteral("emptyState")));
        // A failed load must leave the store unset. Saving "[]" here would look like a real
        // answer, and the next opening would then skip the server.
        QVERIFY(api.stored(QStringLiteral("notifications")).is_null());
    }

    void headerCountsUnread()
    {
        // Unread means that read_at is null: rows 1 and 2 count, row 3 has a date, so the chip
        // says "2 new".
        storeList(R"([{"id":1,"read_at":null},{"id":2,"read_at":null},{"id":3,"read_at":"2026-12-01T10:00:00"}])");
        NotificationDrawer *drawer = open();
        QVERIFY(drawer);
        auto *chip = drawer->findChild<QLabel *>(QStringLiteral("unreadChip"));
        QVERIFY(chip && chip->isVisibleTo(drawer));
        QCOMPARE(chip->text(), QStringLiteral("2 new"));
    }

    void bulkDeleteKeepsTheRefusedOne()
    {
        storeList(R"([{"id":1,"title":"a","read_at":null},{"id":2,"title":"b","read_at":null},
                      {"id":3,"title":"c","read_at":null},{"id":4,"title":"d","read_at":null}])");
        // Ids 1 and 3 are accepted and 2 is refused, while 4 is never selected. Rows 2 and 4 must
        // therefore remain, for different reasons.
        api.server->script("DELETE", QStringLiteral("/api/notifications/1"), ScriptedAnswer::jsonText(200, "{}"));
        api.server->script("DELETE", QStringLiteral("/api/notifications/2"),
                           ScriptedAnswer::jsonText(403, R"({"message":"Forbidden"})"));
        api.server->script("DELETE", QStringLiteral("/api/notifications/3"), ScriptedAnswer::jsonText(200, "{}"));
        NotificationDrawer *drawer = open();
        QVERIFY(drawer);
        for (const char *id : {"1", "2", "3"})
            drawer->model()->toggleSelection(QLatin1String(id));
        QVERIFY(drawer->findChild<QWidget *>(QStringLiteral("selectionBar"))->isVisibleTo(drawer));
        QCOMPARE(drawer->findChild<QLabel *>(QStringLiteral("selectedCount"))->text(), QStringLiteral("3 selected"));
        // Dropping earlier bars makes the wait below end on a bar from this action.
        api.messenger->bars.clear();
        button(drawer, "deleteSelected")->click();
        QTRY_VERIFY(!api.messenger->bars.isEmpty());

        QCOMPARE(rowIds(drawer), (QStringList{"2", "4"}));
        QCOMPARE(storedIds(api.stored(QStringLiteral("notifications"))), (QStringList{"2", "4"}));
        // One bar sums up the whole action, although three requests were sent and only one failed.
        QCOMPARE(api.messenger->bars.size(), 1);
        QCOMPARE(api.messenger->bars.first().text, QStringLiteral("Failed to delete some notifications"));
        QCOMPARE(api.messenger->bars.first().background, red);
        // Selection ends even after a partial failure; the refused row stays in the list but is no
        // longer selected.
        QVERIFY(!drawer->model()->selectionMode());
        QVERIFY(!drawer->model()->processing());
        QStringList order;
        for (const RecordedRequest &request : requestsFor("DELETE", QStringLiteral("/api/notifications/")))
            order.append(request.path);
        // Each selected id is sent once and in this order, and the refusal of 2 does not stop the
        // request for 3.
        QCOMPARE(order, (QStringList{"/api/notifications/1", "/api/notifications/2", "/api/notifications/3"}));
    }

    void bulkActionsAllAccepted_data()
    {
        QTest::addColumn<bool>("remove");
        QTest::addColumn<QString>("expected");
        QTest::newRow("delete") << true << QStringLiteral("3 notifications deleted");
        QTest::newRow("mark read") << false << QStringLiteral("3 notifications marked as read");
    }

    void bulkActionsAllAccepted()
    {
        QFETCH(bool, remove);
        QFETCH(QString, expected);
        storeList(R"([{"id":1,"read_at":null},{"id":2,"read_at":null},{"id":3,"read_at":null}])");
        for (const char *id : {"1", "2", "3"}) {
            const QString path = QStringLiteral("/api/notifications/") + QLatin1String(id);
            // Deleting addresses the notification itself, marking posts to its "/read" path; only
            // the calls this data row needs are scripted.
            if (remove)
                api.server->script("DELETE", path, ScriptedAnswer::jsonText(200, "{}"));
            else
                api.server->script("POST", path + QStringLiteral("/read"), ScriptedAnswer::jsonText(200, "{}"));
        }
        NotificationDrawer *drawer = open();
        QVERIFY(drawer);
        // Selected in a different order from the rows, so the outcome cannot depend on picking
        // them from top to bottom.
        for (const char *id : {"3", "1", "2"})
            drawer->model()->toggleSelection(QLatin1String(id));
        api.messenger->bars.clear();
        button(drawer, remove ? "deleteSelected" : "markSelected")->click();
        QTRY_VERIFY(!api.messenger->bars.isEmpty());
        QCOMPARE(api.messenger->bars.first().text, expected);
        QCOMPARE(api.messenger->bars.first().background, green);
        QVERIFY(!drawer->model()->selectionMode());
        // Deleting empties the list and marking keeps all three rows, yet both leave an unread
        // count of 0.
        QCOMPARE(rowIds(drawer).size(), remove ? 0 : 3);
        QCOMPARE(drawer->model()->list().unreadCount(), 0);
        if (remove)
            QVERIFY(drawer->findChild<QWidget *>(QStringLiteral("emptyState")));
    }

    void bulkReadMarksOnlyAccepted()
    {
        storeList(R"([{"id":1,"read_at":null},{"id":2,"read_at":null}])");
        api.server->script("POST", QStringLiteral("/api/notifications/1/read"), ScriptedAnswer::jsonText(200, "{}"));
        // The second request loses its connection instead of getting a refusal, so a transport
        // error has to count as a failure for that row alone.
        api.server->script("POST", QStringLiteral("/api/notifications/2/read"), faultyAnswer(Fault::NoConnection));
        NotificationDrawer *drawer = open();
        QVERIFY(drawer);
        drawer->model()->toggleSelection(QStringLiteral("1"));
        drawer->model()->toggleSelection(QStringLiteral("2"));
        api.messenger->bars.clear();
        button(drawer, "markSelected")->click();
        QTRY_VERIFY(!api.messenger->bars.isEmpty());
        QCOMPARE(api.messenger->bars.first().text, QStringLiteral("Failed to mark some notifications as read"));
        QVERIFY(!NotificationList::isUnread(*drawer->model()->list().find(QStringLiteral("1"))));
        QVERIFY(NotificationList::isUnread(*drawer->model()->list().find(QStringLiteral("2"))));
        const Json::Value stored = api.stored(QStringLiteral("notifications"));
        // The store must agree with the model row by row: the first has a read_at value, the
        // second is still null.
        QVERIFY(!stored.get_array().at(0).get_object().at("read_at").is_null());
        QVERIFY(stored.get_array().at(1).get_object().at("read_at").is_null());
    }

    // A refused or failed single action leaves the row and says so.
    void singleActionFailureIsShown_data()
    {
        QTest::addColumn<bool>("remove");
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("expected");
        // Three faults for each of two actions give six data rows, each named after its action and
        // fault.
        for (Fault fault : {Fault::ServerError, Fault::TimeOut, Fault::NoConnection}) {
            QTest::addRow("delete, %s", faultName(fault))
                << true << fault << QStringLiteral("Failed to delete notification");
            QTest::addRow("read, %s", faultName(fault)) << false << fault << QStringLiteral("Failed to mark as read");
        }
    }

    void singleActionFailureIsShown()
    {
        QFETCH(bool, remove);
        QFETCH(Fault, fault);
        QFETCH(QString, expected);
        storeList(R"([{"id":1,"title":"a","read_at":null}])");
        if (remove)
            api.server->script("DELETE", QStringLiteral("/api/notifications/1"), faultyAnswer(fault));
        else
            api.server->script("POST", QStringLiteral("/api/notifications/1/read"), faultyAnswer(fault));
        NotificationDrawer *drawer = open();
        QVERIFY(drawer);
        NotificationItem *card = item(drawer, QStringLiteral("1"));
        QVERIFY(card);
        api.messenger->bars.clear();
        card->findChild<QToolButton *>(QLatin1String(remove ? "delete" : "markRead"))->click();
        // The time-out fault is reported only after the client gives up waiting, so this allows 10
        // seconds rather than the 5 that QTRY_VERIFY gives by default.
        QTRY_VERIFY_WITH_TIMEOUT(!api.messenger->bars.isEmpty(), 10000);
        QCOMPARE(api.messenger->bars.first().text, expected);
        QCOMPARE(api.messenger->bars.first().background, red);
        // The row is neither removed nor marked ahead of the answer in a way that outlasts the
        // failure: it is still there and still unread.
        QCOMPARE(rowIds(drawer), QStringList{"1"});
        QVERIFY(NotificationList::isUnread(drawer->model()->list().rows().first()));
    }

    void singleActionsAccepted()
    {
        storeList(R"([{"id":1,"title":"a","read_at":null},{"id":2,"title":"b","read_at":null}])");
        api.server->script("POST", QStringLiteral("/api/notifications/1/read"), ScriptedAnswer::jsonText(200, "{}"));
        api.server->script("DELETE", QStringLiteral("/api/notifications/2"), ScriptedAnswer::jsonText(200, "{}"));
        NotificationDrawer *drawer = open();
        QVERIFY(drawer);
        api.messenger->bars.clear();
        item(drawer, QStringLiteral("1"))->findChild<QToolButton *>(QStringLiteral("markRead"))->click();
        QTRY_COMPARE(api.messenger->bars.size(), 1);
        QCOMPARE(api.messenger->bars.last().text, QStringLiteral("Notification marked as read"));
        // The first action can change the cards, so wait until the second one is found and visible
        // before pressing its button.
        QTRY_VERIFY(item(drawer, QStringLiteral("2")));
        item(drawer, QStringLiteral("2"))->findChild<QToolButton *>(QStringLiteral("delete"))->click();
        QTRY_COMPARE(api.messenger->bars.size(), 2);
        QCOMPARE(api.messenger->bars.last().text, QStringLiteral("Notification deleted"));
        QCOMPARE(rowIds(drawer), QStringList{"1"});
        const Json::Value stored = api.stored(QStringLiteral("notifications"));
        QCOMPARE(storedIds(stored), QStringList{"1"});
        // Marking as read replaces the null with a string, and that new value has to reach the
        // store as well.
        QVERIFY(stored.get_array().at(0).get_object().at("read_at").is_string());
    }

    // A server that never answers ends a bulk action once the call times out.
    void silentServerEndsBulkAction()
    {
        storeList(R"([{"id":1,"read_at":null}])");
        api.server->script("DELETE", QStringLiteral("/api/notifications/1"), faultyAnswer(Fault::TimeOut));
        NotificationDrawer *drawer = open();
        QVERIFY(drawer);
        drawer->model()->toggleSelection(QStringLiteral("1"));
        api.messenger->bars.clear();
        button(drawer, "deleteSelected")->click();
        // Checked straight after the click, while the request is still unanswered, so the flag
        // must be set before any reply arrives.
        QVERIFY(drawer->model()->processing());
        QTRY_VERIFY_WITH_TIMEOUT(!drawer->model()->processing(), 10000);
        QCOMPARE(api.messenger->bars.first().text, QStringLiteral("Failed to delete some notifications"));
        // No answer means no proof of deletion, so the row stays.
        QCOMPARE(rowIds(drawer), QStringList{"1"});
    }

    void tapOpensLinkedRecordFromCache_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("opens"); // "" for nothing
        QTest::newRow("cached ticket") << "https://desk.example/admin/tickets/42"
                                       << "Ticket";
        QTest::newRow("cached task") << "https://desk.example/admin/tasks/7"
                                     << "Task";
        QTest::newRow("ticket not cached") << "https://desk.example/admin/tickets/43"
                                           << "";
        // Ticket 42 is cached, yet this link opens nothing because its path has two segments, not
        // the three of "/admin/tickets/42".
        QTest::newRow("two segments") << "https://desk.example/tickets/42"
                                      << "";
        // Id 99 is stored only under CustomerTicketF0P1, which shows that a ticket link is not
        // looked up in that list.
        QTest::newRow("customer's own tickets only") << "https://desk.example/admin/tickets/99"
                                                     << "";
    }

    void tapOpensLinkedRecordFromCache()
    {
        QFETCH(QString, link);
        QFETCH(QString, opens);
        // listModules names the cached pages, and each page is stored under its own dataKey with
        // its rows nested at data.data. The lookup goes through these keys, so a page has to be
        // listed here to be found.
        run(HiveService::writeData(QStringLiteral("listModules"),
                                   parsed(R"([{"dataKey":"CustomerTicketF0P1","lastUpdated":null},
                                             {"dataKey":"TicketF0P1","lastUpdated":null},
                                             {"dataKey":"TicketF0P2","lastUpdated":null},
                                             {"dataKey":"TaskF2P1","lastUpdated":null}])")));
        run(HiveService::writeData(QStringLiteral("CustomerTicketF0P1"),
                                   parsed(R"({"data":{"data":[{"id":99,"subject":"own"}]}})")));
        run(HiveService::writeData(QStringLiteral("TicketF0P1"), parsed(R"({"data":{"data":[{"id":41}]}})")));
        // The wanted ticket is on the second page and has a text id, while page one holds only 41.
        // The search must go on past the first page and match "42" whatever its JSON type.
        run(HiveService::writeData(QStringLiteral("TicketF0P2"),
                                   parsed(R"({"data":{"data":[{"id":"42","subject":"Printer offline"}]}})")));
        run(HiveService::writeData(QStringLiteral("TaskF2P1"),
                                   parsed(R"({"data":{"data":[{"id":7,"title":"Replace reader"}]}})")));
        Json::Array rows;
        // The body holds two links, and the second points to task 7, which is cached. In the rows
        // that expect nothing to open, this proves that the drawer follows the first link only and
        // does not fall back to the next.
        rows.emplace_back(
            Json::Object{{"id", 5},
                         {"title", "Assigned"},
                         {"body", Json::toJsonString(QStringLiteral("<p>See <a href=\"%1\">it</a> and "
                                                                    "<a href=\"https://x.example/a/tasks/7\">"
                                                                    "this</a></p>")
                                                         .arg(link))},
                         {"read_at", nullptr}});
        run(HiveService::writeData(QStringLiteral("notifications"), rows));
        api.server->script("POST", QStringLiteral("/api/notifications/5/read"), ScriptedAnswer::jsonText(200, "{}"));
        NotificationDrawer *drawer = open();
        QVERIFY(drawer);
        // Taken with the drawer already open, so one more level means exactly one new screen.
        const int depth = navigator->depth();
        // The point is in the card's own coordinates, close to its top left corner, so the press
        // lands on the card and not on a link.
        QTest::mouseClick(item(drawer, QStringLiteral("5")), Qt::LeftButton, {}, QPoint(4, 4));
        QTRY_COMPARE(requestsFor("POST", QStringLiteral("/api/notifications/5/read")).size(), 1);
        // The tap marks the row as read in every case, including when the link leads nowhere.
        QTRY_VERIFY(!NotificationList::isUnread(drawer->model()->list().rows().first()));
        if (opens.isEmpty()) {
            // That nothing happens cannot be polled for, so give a late screen 200 ms to appear
            // before checking the depth.
            QTest::qWait(200);
            QCOMPARE(navigator->depth(), depth);
            QCOMPARE(navigator->top(), drawer);
            return;
        }
        QTRY_COMPARE(navigator->depth(), depth + 1);
        if (opens == QStringLiteral("Ticket")) {
            auto *screen = qobject_cast<TicketDetailsScreen *>(navigator->top());
            QVERIFY(screen);
            // The subject exists only in the cached row, so finding it here shows which record was
            // handed to the screen.
            QCOMPARE(Json::text(screen->ticket(), "subject"), QStringLiteral("Printer offline"));
        } else {
            auto *screen = qobject_cast<TaskDetailsScreen *>(navigator->top());
            QVERIFY(screen);
            QCOMPARE(Json::integer(screen->task(), "id"), 7);
            QCOMPARE(Json::text(screen->task(), "title"), QStringLiteral("Replace reader"));
        }
        // The details screen lies on top of the drawer and does not replace it, so going back
        // returns to the list.
        QVERIFY(navigator->routes().contains(drawer));
        // Only the read mark and the count reached the server; the record came from the cache, and
        // its details screen reads no more than its notes and its look-ups itself.
        const auto detailsRead = [&opens](const RecordedRequest &request) {
            // Several reads share this path and differ only in the body, so the model name
            // decides: "TicketNote" passes for a ticket and "TaskNote" for a task. A body that is
            // missing or not an object fails.
            if (request.path == QStringLiteral("/api/fetchData")) {
                const std::optional<Json::Value> body = request.json();
                return body && body->is_object() &&
                       Json::text(body->get_object(), "model") == opens + QStringLiteral("Note");
            }
            // The two screens have different look-ups; a task may ask for employees and updates,
            // but not for team names or priorities.
            if (opens == QStringLiteral("Task"))
                return request.path == QStringLiteral("/api/getEmployees") ||
                       request.path == QStringLiteral("/api/checkUpdatesSince");
            return request.path == QStringLiteral("/api/getEmployees") ||
                   request.path == QStringLiteral("/api/getTeamNames") ||
                   request.path == QStringLiteral("/api/getTicketPriority");
        };
        for (const RecordedRequest &request : api.server->requests())
            QVERIFY2(
                request.path == QStringLiteral("/api/notifications/5/read") ||
                    request.path == QStringLiteral("/api/getNotificationCount") ||
                    ((opens == QStringLiteral("Ticket") || opens == QStringLiteral("Task")) && detailsRead(request)),
                qPrintable(request.path));
    }

    void bodyRunsAndLoadsNothing()
    {
        // The addresses in the body point at the test server, so an image, style sheet or
        // background that was fetched would show up among its requests.
        const QString base = api.server->baseUrl().toString();
        const QString body = QStringLiteral("<p>Hello</p><script>document.write('INJECTED')</script>"
                                            "<img src=\"%1track.png\"><img src=\"file:///etc/hostname\">"
                                            "<link rel=\"stylesheet\" href=\"%1style.css\">"
                                            "<p style=\"background-image: url(%1bg.png)\">Bye</p>")
                                 .arg(base);
        Json::Array rows;
        rows.emplace_back(
            Json::Object{{"id", 1}, {"title", "t"}, {"body", Json::toJsonString(body)}, {"read_at", nullptr}});
        run(HiveService::writeData(QStringLiteral("notifications"), rows));
        NotificationDrawer *drawer = open();
        QVERIFY(drawer);
        auto *view = drawer->findChild<NotificationBody *>();
        QVERIFY(view);
        // Painting at once forces the view to resolve what it needs for drawing, and the wait
        // after it gives any request time to arrive.
        view->repaint();
        QTest::qWait(300);
        const QString shown = view->toPlainText();
        // The script must neither run nor appear as text: "INJECTED" would show up in both cases,
        // "document.write" only if the source were displayed.
        QVERIFY2(!shown.contains(QStringLiteral("INJECTED")) && !shown.contains(QStringLiteral("document.write")),
                 qPrintable(shown));
        // Guards against passing with an empty view: the ordinary text must still be shown.
        QVERIFY(shown.contains(QStringLiteral("Hello")));
        for (const RecordedRequest &request : api.server->requests())
            QVERIFY2(request.path == QStringLiteral("/api/getNotificationCount"), qPrintable(request.path));
    }

    void titleShowsAsPlainText()
    {
        const QString title = QStringLiteral("<img src=\"file:///tmp/a.png\">Hi");
        Json::Array rows;
        rows.emplace_back(Json::Object{{"id", 1}, {"title", Json::toJsonString(title)}, {"read_at", nullptr}});
        run(HiveService::writeData(QStringLiteral("notifications"), rows));
        NotificationDrawer *drawer = open();
        QVERIFY(drawer);
        NotificationItem *card = item(drawer, QStringLiteral("1"));
        QVERIFY(card);
        const auto *label = card->findChild<QLabel *>(QStringLiteral("title"));
        QVERIFY(label);
        // The tags must come back unchanged as characters. With QLabel's default automatic format,
        // a title like this would be taken for rich text, hence the check on the format as well.
        QCOMPARE(label->text(), title);
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    void linkPressInBodyNavigates()
    {
        run(HiveService::writeData(QStringLiteral("listModules"), parsed(R"([{"dataKey":"TicketF0P1"}])")));
        // A row with nothing but an id is enough to open the screen, and the module entry above
        // has no lastUpdated.
        run(HiveService::writeData(QStringLiteral("TicketF0P1"), parsed(R"({"data":{"data":[{"id":42}]}})")));
        storeList("[{\"id\":1,\"read_at\":\"x\",\"body\":\"<a href='https://d.example/a/tickets/42'>#42</a>\"}]");
        NotificationDrawer *drawer = open();
        QVERIFY(drawer);
        auto *view = drawer->findChild<NotificationBody *>();
        QVERIFY(view);
        // Emitting the signal stands for a press on the link, without having to find where the
        // link text was laid out.
        emit view->anchorClicked(QUrl(QStringLiteral("https://d.example/a/tickets/42")));
        QTRY_VERIFY(qobject_cast<TicketDetailsScreen *>(navigator->top()));
    }

    void selectionByRightPressAndTap()
    {
        storeList(R"([{"id":1,"read_at":"x"},{"id":2,"read_at":"x"}])");
        NotificationDrawer *drawer = open();
        QVERIFY(drawer);
        // A right press starts selection mode with that card already selected. From then on a left
        // press adds a card instead of opening its link, so the ids end up as 1 and 2.
        QTest::mouseClick(item(drawer, QStringLiteral("1")), Qt::RightButton, {}, QPoint(4, 4));
        QVERIFY(drawer->model()->selectionMode());
        QTRY_VERIFY(item(drawer, QStringLiteral("2")));
        QTest::mouseClick(item(drawer, QStringLiteral("2")), Qt::LeftButton, {}, QPoint(4, 4));
        QTRY_COMPARE(drawer->model()->selection().ids(), (QStringList{"1", "2"}));
        // Clearing the selection also ends the mode and hides the bar.
        button(drawer, "clearSelection")->click();
        QVERIFY(!drawer->model()->selectionMode());
        QVERIFY(!drawer->findChild<QWidget *>(QStringLiteral("selectionBar"))->isVisibleTo(drawer));
    }

    void liveEventsGoFirst()
    {
        ChatFixture chat;
        QVERIFY(chat.setUp());
        run(chat.manager->connect(chat.address()));
        // An event pushed before the server has the connection would reach nobody, so wait for it
        // first.
        QTRY_COMPARE(chat.server->connectionCount(), 1);
        storeList(R"([{"id":1,"title":"one","read_at":"x"},{"id":2,"title":"two","read_at":"x"}])");
        NotificationDrawer *drawer = open();
        QVERIFY(drawer);
        // The text id "2" matches the stored number 2, so the event replaces that row and moves it
        // to the front: 1, 2 becomes 2, 1 and not 2, 1, 2.
        chat.server->pushJson(
            parsed(R"({"event":"notification","data":{"id":"2","title":"two again","read_at":null}})"));
        QTRY_COMPARE(rowIds(drawer), (QStringList{"2", "1"}));
        QCOMPARE(Json::text(drawer->model()->list().rows().first(), "title"), QStringLiteral("two again"));
        // Data that is not an object must be ignored. It is sent ahead of id 3 on the same
        // connection, so once 3 has arrived, the list 3, 2, 1 shows that this one added no row.
        chat.server->pushJson(parsed(R"({"event":"notification","data":"not a map"})"));
        chat.server->pushJson(parsed(R"({"event":"notification","data":{"id":3,"title":"three"}})"));
        QTRY_COMPARE(rowIds(drawer), (QStringList{"3", "2", "1"}));
        QTRY_VERIFY(item(drawer, QStringLiteral("3")));
        // Id 3 came without read_at and counts as unread just like the null of id 2; id 1 has a
        // value, which leaves two.
        QCOMPARE(drawer->findChild<QLabel *>(QStringLiteral("unreadChip"))->text(), QStringLiteral("2 new"));
        QTRY_COMPARE(storedIds(api.stored(QStringLiteral("notifications"))), (QStringList{"3", "2", "1"}));
    }

    void refreshRereadsStoredList()
    {
        storeList(R"([{"id":1,"read_at":null}])");
        NotificationDrawer *drawer = open();
        QVERIFY(drawer);
        // The store changes behind the open drawer, which must show the new rows only after
        // refresh is pressed.
        storeList(R"([{"id":8,"read_at":null},{"id":9,"read_at":null}])");
        button(drawer, "refresh")->click();
        QTRY_COMPARE(rowIds(drawer), (QStringList{"8", "9"}));
        // Refresh reads the store again; with a list stored it does not go to the server.
        QVERIFY(requestsFor("GET", QStringLiteral("/api/notifications")).isEmpty());
    }

    void backArrowCloses()
    {
        storeList("[]");
        NotificationDrawer *drawer = open();
        QVERIFY(drawer);
        // A QPointer turns null when its widget is destroyed, so it can tell a deleted drawer from
        // one that is merely off the navigator.
        QPointer<NotificationDrawer> guard(drawer);
        button(drawer, "back")->click();
        QCOMPARE(navigator->top(), first);
        // The drawer may be deleted later, from the event loop, so its end is polled for.
        QTRY_VERIFY(!guard);
    }
};

// The class with Q_OBJECT is declared in this .cpp file, so the generated .moc must be included
// below for its slots to be found.
QTEST_MAIN(TestNotificationDrawer)
#include "test_notification_drawer.moc"
