// The schedule's events by day: the marker rule, tasks on their due dates
// after the server's events, dates that cannot be read, dates with a time
// of day, and the list handed to the day details.
#include "modules/schedule/schedule_events.h"
#include "support/api_fixture.h"

#include <QTest>

namespace {

// Builds a day's events from type names alone. The name "-" stands for an event that has no "type"
// key at all, and typesOf() uses the same mark when it reads such an event back.
Json::Array events(const QStringList &types)
{
    Json::Array made;
    for (const QString &type : types) {
        if (type == u"-")
            made.push_back(Json::Object{{"date", "2025-03-05"}, {"data", Json::Object()}});
        else
            made.push_back(Json::Object{{"date", "2025-03-05"}, {"type", Json::fromQString(type)}});
    }
    return made;
}

// Wraps rows, a JSON array as text, in the two nested "data" objects of a successful page: the
// outer one is the page, the inner one its rows. noTaskPage_data() has the shapes that break this
// nesting.
Json::Object taskPage(const char *rows)
{
    return Json::Object{{"statusCode", 200}, {"data", Json::Object{{"data", parsed(rows)}}}};
}

// Keeps the order of the list, so comparing the result checks the order of the events as well as
// which ones are there.
QStringList typesOf(const Json::Array &list)
{
    QStringList types;
    for (const Json::Value &event : list)
        types.append(Json::text(event.get_object(), "type", QStringLiteral("-")));
    return types;
}

// The values are written as ARGB. QColor drops the alpha byte of such a number and makes the
// colour opaque. Yellow goes with time_sheet, purple with time_off, red with reminder and green
// with task.
const QColor yellow(0xFFFDE3B5);
const QColor purple(0xFF6758EA);
const QColor red(0xFFDC2626);
const QColor green(0xFF4CAF50);

} // namespace

// The "dots" column carries this list type through Qt's meta type system. The declaration has to
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<QColor>)

class TestScheduleEvents : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs each slot with the one of the same name plus "_data" and runs it once for each
    // row made there, so the two names must change together.
    void markerRule_data();
    void markerRule();
    void tasksFollowTheServersEventsOfTheDay();
    void taskWithoutDueDateShowsNowhere();
    void unreadableDatesAreSkipped_data();
    void unreadableDatesAreSkipped();
    void dateWithTimeOfDayKeysItsCalendarDay();
    void noTaskPage_data();
    void noTaskPage();
    void fromDayOnward();
};

void TestScheduleEvents::markerRule_data()
{
    QTest::addColumn<QStringList>("types");
    QTest::addColumn<QList<QColor>>("dots");
    QTest::addColumn<bool>("more");
    // The types come in the reverse of the order of the dots, which shows that the dots keep their
    // own order: yellow, purple, red, green. The fourth kind, the task, gets no dot and turns
    // "more" on instead.
    QTest::newRow("all four: three dots and the grey +")
        << QStringList{"task", "reminder", "time_off", "time_sheet"} << QList<QColor>{yellow, purple, red} << true;
    // Two reminders give one red dot: dots count kinds, not events.
    QTest::newRow("reminder and task") << QStringList{"task", "reminder", "reminder"} << QList<QColor>{red, green}
                                       << false;
    QTest::newRow("no type counts as task") << QStringList{"-"} << QList<QColor>{green} << false;
    QTest::newRow("no type and a task: one dot") << QStringList{"-", "task"} << QList<QColor>{green} << false;
    QTest::newRow("unknown type: none") << QStringList{"holiday"} << QList<QColor>{} << false;
    // Three known kinds fill the three dots without turning "more" on, and the unknown fourth type
    // must not turn it on either.
    QTest::newRow("three without task") << QStringList{"time_off", "time_sheet", "reminder", "holiday"}
                                        << QList<QColor>{yellow, purple, red} << false;
    QTest::newRow("no events") << QStringList{} << QList<QColor>{} << false;
}

void TestScheduleEvents::markerRule()
{
    QFETCH(QStringList, types);
    QFETCH(QList<QColor>, dots);
    QFETCH(bool, more);
    const DayMarkers markers = ScheduleEvents::markers(events(types));
    QCOMPARE(markers.dots, dots);
    QCOMPARE(markers.more, more);
}

void TestScheduleEvents::tasksFollowTheServersEventsOfTheDay()
{
    // The reminder's data names the model "Task", yet the event must stay a reminder: the type is
    // taken from the event itself. The time sheet of 4 March stands between the two events of 5
    // March and must not show among them.
    const Json::Object schedule = parsed(R"({"data":[
        {"date":"2025-03-05","type":"reminder","data":{"model":"Task"}},
        {"date":"2025-03-04","type":"time_sheet","data":{}},
        {"date":"2025-03-05","type":"time_off","data":{}}]})")
                                      .get_object();
    const ScheduleEvents read = ScheduleEvents::read(
        schedule, taskPage(R"([{"id":7,"title":"Fix","due_date":"2025-03-05"},{"id":8,"due_date":"2025-03-06"}])"));
    QCOMPARE(typesOf(read.forDay(QDate(2025, 3, 5))), (QStringList{"reminder", "time_off", "task"}));
    const Json::Object &task = read.forDay(QDate(2025, 3, 5)).back().get_object();
    // A task row becomes an event whose date is the due date and whose "data" is the row, so the
    // id 7 is found one level down.
    QCOMPARE(Json::text(task, "date"), QStringLiteral("2025-03-05"));
    QCOMPARE(Json::integer(*Json::object(task, "data"), "id"), 7);
    QCOMPARE(typesOf(read.forDay(QDate(2025, 3, 6))), QStringList{"task"});
    QVERIFY(read.forDay(QDate(2025, 3, 7)).empty());
}

void TestScheduleEvents::taskWithoutDueDateShowsNowhere()
{
    // The three rows have a due date that is null, one that is absent and one that can be read.
    const ScheduleEvents read =
        ScheduleEvents::read(Json::Object{{"data", Json::Array()}},
                             taskPage(R"([{"id":1,"due_date":null},{"id":2},{"id":3,"due_date":"2025-03-05"}])"));
    // Asking from a day long before all the dates counts whatever was kept under a day: of the
    // three tasks one is left.
    QCOMPARE(read.fromDayOnward(QDate(2000, 1, 1)).size(), std::size_t(1));
}

void TestScheduleEvents::unreadableDatesAreSkipped_data()
{
    QTest::addColumn<QString>("schedule");
    QTest::addColumn<QString>("tasks");
    QTest::addColumn<int>("skipped");
    QTest::newRow("event dated bad")
        << R"({"data":[{"date":"bad","type":"reminder"},{"date":"2025-03-05","type":"time_off"}]})"
        << R"([{"due_date":"2025-03-06"}])" << 1;
    QTest::newRow("event without a date") << R"({"data":[{"type":"reminder"},{"date":"2025-03-05","type":"time_off"}]})"
                                          << R"([{"due_date":"2025-03-06"}])" << 1;
    // A due date that is a number counts as unreadable just like the text "bad", which makes two
    // warnings for this row.
    QTest::newRow("task due bad") << R"({"data":[{"date":"2025-03-05","type":"time_off"}]})"
                                  << R"([{"due_date":"bad"},{"due_date":12},{"due_date":"2025-03-06"}])" << 2;
}

void TestScheduleEvents::unreadableDatesAreSkipped()
{
    QFETCH(QString, schedule);
    QFETCH(QString, tasks);
    QFETCH(int, skipped);
    // One expectation is set for each skipped entry, and before the read that logs them. Qt Test
    // fails the test if an expected message does not come, so this also checks that each skip is
    // reported.
    for (int i = 0; i < skipped; ++i)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Skipped an? (event|task) with the")));
    const ScheduleEvents read =
        ScheduleEvents::read(parsed(schedule).get_object(), taskPage(tasks.toUtf8().constData()));
    // An entry that cannot be read must not take the readable ones after it along.
    QCOMPARE(typesOf(read.forDay(QDate(2025, 3, 5))), QStringList{"time_off"});
    QCOMPARE(typesOf(read.forDay(QDate(2025, 3, 6))), QStringList{"task"});
}

void TestScheduleEvents::dateWithTimeOfDayKeysItsCalendarDay()
{
    // The day is the one written in the text, with no change of time zone. 00:15 on 7 March at
    // +09:00 is 15:15 on 6 March in UTC, and still belongs to 7 March. Both "T" and a space may
    // stand before the time.
    const ScheduleEvents read = ScheduleEvents::read(
        parsed(
            R"({"data":[{"date":"2025-03-04T23:30:00Z","type":"reminder"},{"date":"2025-03-07 00:15:00+09:00","type":"time_off"}]})")
            .get_object(),
        taskPage(R"([{"due_date":"2025-03-05 10:00:00"}])"));
    QCOMPARE(typesOf(read.forDay(QDate(2025, 3, 4))), QStringList{"reminder"});
    QCOMPARE(typesOf(read.forDay(QDate(2025, 3, 5))), QStringList{"task"});
    QCOMPARE(typesOf(read.forDay(QDate(2025, 3, 7))), QStringList{"time_off"});
    QCOMPARE(ScheduleEvents::markers(read.forDay(QDate(2025, 3, 5))).dots, QList<QColor>{green});
}

void TestScheduleEvents::noTaskPage_data()
{
    QTest::addColumn<QString>("answer");
    // Here the status is not 200 and "data" is a list where a page would be an object.
    QTest::newRow("fallback") << R"({"statusCode":400,"data":[]})";
    QTest::newRow("page without rows") << R"({"statusCode":200,"data":{"total":0}})";
    QTest::newRow("nothing") << "{}";
}

void TestScheduleEvents::noTaskPage()
{
    QFETCH(QString, answer);
    const ScheduleEvents read = ScheduleEvents::read(
        parsed(R"({"data":[{"date":"2025-03-05","type":"time_off"}]})").get_object(), parsed(answer).get_object());
    QCOMPARE(typesOf(read.forDay(QDate(2025, 3, 5))), QStringList{"time_off"});
    // With no schedule either, the result must be empty rather than an error.
    QVERIFY(ScheduleEvents::read(Json::Object(), parsed(answer).get_object()).empty());
}

void TestScheduleEvents::fromDayOnward()
{
    // The last event has no type and shares 7 March with the first, so the expected text shows it
    // moved up beside id 1, ahead of the 5 March event that was read before it.
    const ScheduleEvents read = ScheduleEvents::read(parsed(R"({"data":[
            {"date":"2025-03-07","type":"reminder","data":{"id":1}},
            {"date":"2025-03-04","type":"time_off","data":{"id":2}},
            {"date":"2025-03-05T18:00:00","type":"time_sheet","data":{"id":3}},
            {"date":"2025-03-07","data":{"id":4}}]})")
                                                         .get_object(),
                                                     Json::Object());
    const Json::Array onward = read.fromDayOnward(QDate(2025, 3, 5));
    // In the order added, by day: 7 March first, then 5 March.
    QCOMPARE(written(onward),
             QStringLiteral(R"([)"
                            R"({"date":"2025-03-07T00:00:00.000","type":"reminder","data":{"id":1}},)"
                            R"({"date":"2025-03-07T00:00:00.000","type":null,"data":{"id":4}},)"
                            R"({"date":"2025-03-05T00:00:00.000","type":"time_sheet","data":{"id":3}}])"));
    // A day without events of its own: the following days.
    QCOMPARE(read.fromDayOnward(QDate(2025, 3, 6)).size(), std::size_t(2));
    QVERIFY(read.fromDayOnward(QDate(2025, 3, 8)).empty());
}

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included at
// its end.
QTEST_MAIN(TestScheduleEvents)
#include "test_schedule_events.moc"
