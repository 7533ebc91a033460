// The schedule screen: its two reads in order with the user's id and the
// cached task page, the dots of the loaded days, the legend, a tapped day
// opening the day details, a failed schedule read, and a customer, for
// whom nothing is read.
#include "Api/crud_api.h"
#include "modules/schedule/day_details_screen.h"
#include "modules/schedule/schedule_view_screen.h"
#include "platform/navigator.h"
#include "support/home_fixture.h"

#include <QLabel>
#include <QTest>

namespace {

// The screen's two reads go to different paths, which lets the tests script and count them
// separately.
const QString schedulePath = QStringLiteral("/api/getSchedule");
const QString fetchPath = QStringLiteral("/api/fetchData");

// Gives a date relative to today, for tests that depend on the month the calendar shows at the
// start: day(-40) lies before today and day(3) after it.
QString day(int offset = 0)
{
    return QDate::currentDate().addDays(offset).toString(Qt::ISODate);
}

// The events are a JSON array as text, put in as they are. A caller whose text has place marks of
// its own fills them in first, as tappedDayOpensTheDayDetails() does.
ScriptedAnswer scheduleAnswer(const QString &events)
{
    return ScriptedAnswer::jsonText(200, QStringLiteral(R"({"data":%1})").arg(events).toStdString());
}

// The page counters are fixed, so the answer claims one page and a total of 1 however many rows
// are passed.
ScriptedAnswer taskAnswer(const QString &rows)
{
    return ScriptedAnswer::jsonText(
        200, QStringLiteral(R"({"data":{"data":%1,"last_page":1,"current_page":1,"per_page":10,"total":1}})")
                 .arg(rows)
                 .toStdString());
}

} // namespace

class TestScheduleViewScreen : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void readsInOrder_data();
    void readsInOrder();
    void dotsAndLegend();
    void tappedDayOpensTheDayDetails();
    void failedScheduleStillShowsTheTasks();
    void customerSeesTheCalendarAndNothingIsRead();

private:
    // Opens a new screen and waits for its reads, so scripted answers, the stored user and
    // expected warnings must be in place before the call.
    ScheduleViewScreen *open();

    ApiFixture _api;
    std::unique_ptr<QWidget> _window;
    Navigator *_navigator = nullptr;
    // Points into the window's widget tree and owns nothing; cleanup() clears it once the window
    // is gone.
    ScheduleViewScreen *_screen = nullptr;
};

// Runs before each test and each data row, so the user, the id 12 and the window are fresh every
// time. A test that needs another user or id changes them before it opens the screen.
void TestScheduleViewScreen::init()
{
    QVERIFY(_api.setUp());
    storeUser(QStringLiteral("Staff"), QStringLiteral("staff"), codeList({28010}));
    QVERIFY(run(CacheHelper::saveData(QStringLiteral("id"), Json::Value(12))));
    _window = std::make_unique<QWidget>();
    _window->resize(900, 1000);
    _navigator = new Navigator(_window.get());
    _navigator->resize(900, 1000);
    // The window has to be shown, because isVisible() is false for a child of a hidden window.
    _window->show();
}

void TestScheduleViewScreen::cleanup()
{
    // The widgets go first, while the test server still stands. The event loop then settles what
    // they left pending, before the fixture is taken down.
    _window.reset();
    _screen = nullptr;
    settleEventLoop();
    _api.tearDown();
}

ScheduleViewScreen *TestScheduleViewScreen::open()
{
    _screen = new ScheduleViewScreen;
    _navigator->open(_screen);
    // A timeout gives a warning and does not fail the test here, so a caller that depends on the
    // load has to check isLoading() itself.
    if (!QTest::qWaitFor([this] { return !_screen->isLoading(); }, 5000))
        qWarning("the schedule did not load");
    return _screen;
}

void TestScheduleViewScreen::readsInOrder_data()
{
    // The stored id is JSON text: 12 is a number and "12" in quotes a string, and both must be
    // sent as the number 12. The empty column means that no id is stored, which is sent as 0.
    QTest::addColumn<QString>("storedId");
    QTest::addColumn<bool>("cached");
    QTest::addColumn<QString>("body");
    QTest::newRow("id as a number, page not cached") << "12" << false << R"({"user_id":12})";
    QTest::newRow("id as a text, page cached") << R"("12")" << true << R"({"user_id":12})";
    QTest::newRow("no id") << "" << false << R"({"user_id":0})";
}

void TestScheduleViewScreen::readsInOrder()
{
    QFETCH(QString, storedId);
    QFETCH(bool, cached);
    QFETCH(QString, body);
    // init() has already stored an id, so a missing one has to be made by removing it.
    if (storedId.isEmpty())
        QVERIFY(run(CacheHelper::removeData(QStringLiteral("id"))));
    else
        QVERIFY(run(CacheHelper::saveData(QStringLiteral("id"), parsed(storedId))));
    _api.server->script("POST", schedulePath, scheduleAnswer(QStringLiteral("[]")));
    _api.server->script("POST", fetchPath, taskAnswer(QStringLiteral("[]")));
    // Reading the page once by hand puts it in the cache under the key the screen is expected to
    // use. The recorded requests are then cleared, or this read would be counted as the screen's
    // own.
    if (cached) {
        run(CrudApi::getData(QStringLiteral("TaskF0P1"), Json::Object{{"model", "Task"}}, QStringLiteral("tok")));
        _api.server->clearRequests();
    }
    open();
    QVERIFY(!_screen->isLoading());
    QStringList paths;
    for (const RecordedRequest &request : _api.server->requests()) {
        // Requests to other paths are left out, so they cannot upset the comparison of the order.
        if (request.path == schedulePath || request.path == fetchPath)
            paths.append(request.path);
    }
    // The schedule is read first and the tasks second. With the page in the cache, the second read
    // sends no request.
    QCOMPARE(paths, cached ? QStringList{schedulePath} : (QStringList{schedulePath, fetchPath}));
    const RecordedRequest schedule = _api.server->requestsTo(schedulePath).first();
    QCOMPARE(QString::fromUtf8(schedule.body), body);
    QCOMPARE(schedule.header("Authorization"), QByteArray("Bearer tok"));
    if (!cached) {
        const RecordedRequest fetch = _api.server->requestsTo(fetchPath).first();
        QCOMPARE(Json::text(fetch.json()->get_object(), "model"), QStringLiteral("Task"));
        QCOMPARE(fetch.header("Authorization"), QByteArray("Bearer tok"));
    }
}

void TestScheduleViewScreen::dotsAndLegend()
{
    // 5 March gets three kinds here and a task from the other answer, four in all: three dots and
    // "more". 6 March gets a reminder and a task, so two dots and no "more".
    _api.server->script("POST", schedulePath,
                        scheduleAnswer(QStringLiteral(R"([{"date":"2025-03-05","type":"time_sheet","data":{}},)"
                                                      R"({"date":"2025-03-05","type":"time_off","data":{}},)"
                                                      R"({"date":"2025-03-05","type":"reminder","data":{}},)"
                                                      R"({"date":"2025-03-06","type":"reminder","data":{}},)"
                                                      R"({"date":"bad","type":"reminder","data":{}}])")));
    _api.server->script("POST", fetchPath,
                        taskAnswer(QStringLiteral(R"([{"id":1,"title":"A","due_date":"2025-03-05 10:00:00"},)"
                                                  R"({"id":2,"title":"B","due_date":"2025-03-06"},)"
                                                  R"({"id":3,"title":"C","due_date":null}])")));
    // Must come before open(), since the warning is logged while the answer is read. The text has
    // to match exactly, quotes included.
    QTest::ignoreMessage(QtWarningMsg, "Skipped an event with the date \"bad\"");
    open();
    MonthCalendar *calendar = _screen->calendar();
    QCOMPARE(calendar->markersOf(QDate(2025, 3, 5)).dots,
             (QList<QColor>{QColor(0xFFFDE3B5), QColor(0xFF6758EA), QColor(0xFFDC2626)}));
    QVERIFY(calendar->markersOf(QDate(2025, 3, 5)).more);
    QCOMPARE(calendar->markersOf(QDate(2025, 3, 6)).dots, (QList<QColor>{QColor(0xFFDC2626), QColor(0xFF4CAF50)}));
    QVERIFY(calendar->markersOf(QDate(2025, 3, 7)).empty());
    QCOMPARE(calendar->firstDay(), QDate(2020, 1, 1));
    QCOMPARE(calendar->lastDay(), QDate(2030, 1, 1));
    // The loaded events lie in March 2025, but the calendar starts on the current month. The
    // markers above are asked for by date and do not depend on the month shown.
    QCOMPARE(calendar->shownMonth(), MonthGrid::firstOfMonth(QDate::currentDate()));
    QVERIFY(!calendar->selectedDay());

    QStringList labels;
    QList<QColor> swatches;
    // The rows are found by object name, and the comparison below also fixes their order. The
    // swatch colour is read from a property, not from painted pixels.
    for (QWidget *row : _screen->findChildren<QWidget *>(QStringLiteral("legendRow"))) {
        labels.append(row->findChild<QLabel *>(QStringLiteral("legendLabel"))->text());
        swatches.append(
            row->findChild<QLabel *>(QStringLiteral("legendSwatch"))->property("swatchColour").value<QColor>());
    }
    QCOMPARE(labels, (QStringList{"Timesheets", "Time Off Requests", "Reminders", "Tasks"}));
    QCOMPARE(swatches, (QList<QColor>{QColor(0xFFFDE3B5), QColor(0xFF6758EA), QColor(0xFFDC2626), QColor(0xFF4CAF50)}));
}

void TestScheduleViewScreen::tappedDayOpensTheDayDetails()
{
    const QDate today = QDate::currentDate();
    // The dates follow the current day because the click needs a day box in the month shown. The
    // first event is 40 days back and must be left out of the details.
    _api.server->script("POST", schedulePath,
                        scheduleAnswer(QStringLiteral(R"([{"date":"%1","type":"time_off","data":{"id":1}},)"
                                                      R"({"date":"%2","type":"reminder","data":{"id":2}}])")
                                           .arg(day(-40), day(3))));
    _api.server->script("POST", fetchPath, taskAnswer(QStringLiteral(R"([{"id":9,"due_date":"%1"}])").arg(day())));
    open();
    MonthCalendar *calendar = _screen->calendar();
    // The box is in the calendar's coordinates, while the click goes to the child widget under
    // that point, so the point is mapped into the child.
    const QRect box = calendar->dayRect(today);
    QVERIFY(!box.isEmpty());
    QWidget *grid = calendar->childAt(box.center());
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->mapFrom(calendar, box.center()));
    QTRY_VERIFY(qobject_cast<DayDetailsScreen *>(_navigator->top()));
    auto *details = qobject_cast<DayDetailsScreen *>(_navigator->top());
    QCOMPARE(details->day(), today);
    // In the order read, the server's first: the reminder three days on, then
    // the task of today; not the time off of before.
    QCOMPARE(details->events().size(), std::size_t(2));
    QCOMPARE(Json::text(details->events().at(0).get_object(), "type"), QStringLiteral("reminder"));
    QCOMPARE(Json::text(details->events().at(1).get_object(), "type"), QStringLiteral("task"));
    QCOMPARE(_screen->focusedDay(), today);
}

void TestScheduleViewScreen::failedScheduleStillShowsTheTasks()
{
    // The error answers the first of the two reads. The second must still go out, and the loading
    // must still end.
    _api.server->script("POST", schedulePath, ScriptedAnswer::jsonText(500, R"({"message":"Server Error"})"));
    _api.server->script("POST", fetchPath, taskAnswer(QStringLiteral(R"([{"id":9,"due_date":"2025-03-05"}])")));
    open();
    QVERIFY(_screen->calendar()->isVisible());
    // The one event is the task, kept under its due date although no schedule came.
    QCOMPARE(_screen->_getEventsForDay(QDate(2025, 3, 5)).size(), std::size_t(1));
}

void TestScheduleViewScreen::customerSeesTheCalendarAndNothingIsRead()
{
    // Replaces the staff user from init() before the screen is made.
    storeUser(QStringLiteral("Customer"), QStringLiteral("customer"), codeList({}));
    _screen = new ScheduleViewScreen;
    _navigator->open(_screen);
    // Checked straight after opening, without the wait in open(): for a customer no loading may
    // start at all.
    QVERIFY(_screen->isCustomer());
    QVERIFY(!_screen->isLoading());
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    QVERIFY(_screen->calendar()->isVisible());
    // The loading widget exists here too and is just hidden.
    QVERIFY(!_screen->findChild<QWidget *>(QStringLiteral("loading"))->isVisible());
    QCOMPARE(_screen->findChildren<QWidget *>(QStringLiteral("legendRow")).size(), 4);
    // A request sent late would reach the server within this time, so the empty lists below mean
    // more than that nothing was sent yet.
    QTest::qWait(100);
    QVERIFY(_api.server->requestsTo(schedulePath).isEmpty());
    QVERIFY(_api.server->requestsTo(fetchPath).isEmpty());
}

QTEST_MAIN(TestScheduleViewScreen)
#include "test_schedule_view_screen.moc"
