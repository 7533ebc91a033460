// The timesheet calendar: the day keys and the day map, the range and the
// opening day on a fixed clock, the dots in the employees' colours, the
// names and colours arriving later, the day's cards and the initials.
#include "core/translations/app_translations.h"
#include "modules/employees/timesheet_details_screen.h"
#include "modules/employees/timesheet_records.h"
#include "modules/employees/timesheet_view_screen.h"
#include "platform/navigator.h"
#include "shared/components/app_bars/details_app_bar.h"
#include "shared/utilities/bidi_text.h"
#include "support/api_fixture.h"
#include "widgets/calendar/month_calendar.h"

#include <QLabel>
#include <QToolButton>

namespace {

const QString employeesRoute = QStringLiteral("/api/getEmployees");
const QString coloursRoute = QStringLiteral("/api/getColorEmployees");
// Every screen opened here gets this instant as its clock. The 17th of December 2026 is a
// Thursday, so tests that key entries as "Thu Dec 17 2026" put them on the opening day and see the
// cards without a click.
const QDateTime fixedNow(QDate(2026, 12, 17), QTime(10, 0));

// The employee is a JSON value and not a number, so that a test can write the id as 12 or as "14";
// both forms must find their employee.
Json::Object entry(const Json::Value &employee, const char *start = "08:00", const char *end = "16:00")
{
    return Json::Object{{"employee_id", employee}, {"start_time", start}, {"end_time", end}};
}

} // namespace

// Qt Test calls init() before and cleanup() after each data row, so no screen outlives its row. A
// test scripts its answers first where init()'s do not fit, then calls open(), then compares what
// the screen, its calendar and its cards report.
class TestTimesheetDetails : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void dayKeys_data();
    void dayKeys();
    void assignmentText_data();
    void assignmentText();
    void keysAreReadInEnglishWhateverTheLanguage();
    void refusedKeysAreLoggedAndTheOthersShow();
    void notJsonGivesNoDots();
    void rangeAndOpeningDay_data();
    void rangeAndOpeningDay();
    void oneDotPerEntryInItsEmployeesColour();
    void namesAndColoursArriveLater();
    void failedReadsKeepUnknownAndGrey();
    void selectingADayListsItsCards();
    void cardTexts_data();
    void cardTexts();
    void initials_data();
    void initials();
    void titleFallsBackToTimesheet();
    void backArrowPutsANewListInPlace();

private:
    TimesheetDetailsScreen *open(const Json::Object &record);

    ApiFixture _api;
    // The window is the parent of the navigator, so resetting it deletes the navigator too.
    // _navigator is a plain pointer that dangles from then on until the next init() sets it again.
    std::unique_ptr<QWidget> _window;
    Navigator *_navigator = nullptr;
};

// The answers are scripted before any screen exists, because the screen asks for names and colours
// once it is open. A test that wants other answers scripts the same route again before it calls
// open().
void TestTimesheetDetails::init()
{
    QVERIFY(_api.setUp());
    // Employee 17 has a name here and no entry among the colours, and 99 is in neither, which
    // gives the colour test two different ways to end up grey.
    _api.server->script("GET", employeesRoute,
                        ScriptedAnswer::jsonText(200, R"({"12":"Ann Keller","14":"Bob Tremblay","17":"cher"})"));
    // Employee 14 is listed twice on purpose: the later #e53935 must replace #8e24aa.
    _api.server->script("GET", coloursRoute, ScriptedAnswer::jsonText(200, R"([
        {"employee_id":"12","color":"#1e88e5"},{"employee_id":"14","color":"#8e24aa"},
        {"employee_id":"14","color":"#e53935"}])"));
    _window = std::make_unique<QWidget>();
    _window->resize(900, 1000);
    _navigator = new Navigator(_window.get());
    _navigator->resize(900, 1000);
    _window->show();
}

void TestTimesheetDetails::cleanup()
{
    // The window goes first, and with it the navigator. The event loop then runs out what is still
    // pending while the server is up, and only after that is the fixture taken down.
    _window.reset();
    settleEventLoop();
    // The default locale belongs to the whole process. One test sets it to Arabic, and without
    // this line the tests after it would run under that language.
    QLocale::setDefault(QLocale::c());
    _api.tearDown();
}

// The screen gets its clock as a function, so the opening day does not depend on the date of the
// run. The navigator takes the screen over; the pointer returned is for looking at it only.
TimesheetDetailsScreen *TestTimesheetDetails::open(const Json::Object &record)
{
    auto *screen = new TimesheetDetailsScreen(record, [] { return fixedNow; });
    _navigator->open(screen);
    return screen;
}

// An invalid QDate() in the second column marks a key that must be refused. The accepted shape is
// weekday, English month, day and four-digit year with single blanks between; only the day may
// have one digit or two.
void TestTimesheetDetails::dayKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QDate>("day");
    QTest::newRow("as written") << "Tue Mar 05 2024" << QDate(2024, 3, 5);
    QTest::newRow("one-digit day") << "Tue Mar 5 2024" << QDate(2024, 3, 5);
    QTest::newRow("December") << "Thu Dec 31 2026" << QDate(2026, 12, 31);
    QTest::newRow("ordinal") << "Mar 5th" << QDate();
    QTest::newRow("two blanks") << "Tue  Mar 05 2024" << QDate();
    QTest::newRow("trailing blank") << "Tue Mar 05 2024 " << QDate();
    // The shape is right here but the calendar has no such day, so matching the pattern alone is
    // not enough.
    QTest::newRow("no such day") << "Fri Feb 30 2024" << QDate();
    QTest::newRow("short year") << "Tue Mar 05 24" << QDate();
    QTest::newRow("ISO") << "2024-03-05" << QDate();
    QTest::newRow("Arabic month") << "Tue مارس 05 2024" << QDate();
    QTest::newRow("empty") << "" << QDate();
}

void TestTimesheetDetails::dayKeys()
{
    QFETCH(QString, key);
    QFETCH(QDate, day);
    // The parser takes a view, so the UTF-8 bytes need a name of their own that lives through the
    // call.
    const QByteArray bytes = key.toUtf8();
    // A refused key comes back without a value; value_or turns that into the invalid date that its
    // row expects.
    QCOMPARE(Timesheet::parseDayKey(std::string_view(bytes.constData(), std::size_t(bytes.size()))).value_or(QDate()),
             day);
}

void TestTimesheetDetails::assignmentText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QStringList>("days");    // "yyyy-MM-dd=ids"
    QTest::addColumn<QStringList>("skipped"); // keys left out
    // The 5th is written once as "05" with the entries 1 and 2 and once as "5" with the entry 4.
    // Both keys give the same date, so the result is one day with 1,2,4, although the 6th stands
    // between them in the text.
    QTest::newRow("two keys of one day share a list, the earlier first")
        << R"({"Tue Mar 05 2024":[{"employee_id":1},{"employee_id":2}],"Wed Mar 06 2024":[{"employee_id":3}],
               "Tue Mar 5 2024":[{"employee_id":4}]})"
        << true << QStringList{"2024-03-05=1,2,4", "2024-03-06=3"} << QStringList();
    // A map in place of the list and a list of bare numbers are both left out, with their keys
    // reported. An empty list is valid: the 7th stays in the map as a day with no entries, shown
    // as "2024-03-07=".
    QTest::newRow("a value that is no list of maps is left out")
        << R"({"Tue Mar 05 2024":{"employee_id":1},"Wed Mar 06 2024":[1,2],"Thu Mar 07 2024":[]})" << true
        << QStringList{"2024-03-07="} << QStringList{"Tue Mar 05 2024", "Wed Mar 06 2024"};
    // Blank text counts as read, with no days and no error. A list or broken JSON at the top level
    // gives an error and no day map at all, which is why the "read" column differs.
    QTest::newRow("blank") << "  \n" << true << QStringList() << QStringList();
    QTest::newRow("a list") << "[1,2]" << false << QStringList() << QStringList();
    QTest::newRow("no JSON") << "not json" << false << QStringList() << QStringList();
}

void TestTimesheetDetails::assignmentText()
{
    QFETCH(QString, text);
    QFETCH(bool, read);
    QFETCH(QStringList, days);
    QFETCH(QStringList, skipped);
    const QByteArray bytes = text.toUtf8();
    const Timesheet::Assignments got =
        Timesheet::readAssignments(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    // The two results exclude each other: either there is a day map and the error is empty, or
    // there is an error and no map.
    QCOMPARE(got.days.has_value(), read);
    QCOMPARE(got.error.isEmpty(), read);
    QCOMPARE(got.skipped, skipped);
    QStringList shown;
    if (got.days) {
        // The days are written out in the order in which the map yields them, so the expected
        // lists fix that order as well as the contents.
        for (const auto &[day, entries] : *got.days) {
            QStringList ids;
            for (const Json::Value &assignment : entries)
                ids.append(QString::number(Json::integer(assignment.get_object(), "employee_id")));
            shown.append(day.toString(Qt::ISODate) + QLatin1Char('=') + ids.join(QLatin1Char(',')));
        }
    }
    QCOMPARE(shown, days);
}

void TestTimesheetDetails::keysAreReadInEnglishWhateverTheLanguage()
{
    // With Arabic as the default, month names looked up through the default locale would no longer
    // include "Mar". The key is found only if it is read in English regardless of this setting.
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    Json::Object record{{"s_date", "2024-03-01"},
                        {"e_date", "2024-03-31"},
                        {"assignment", Json::write(Json::Object{{"Tue Mar 05 2024", Json::Array{entry(12)}}})}};
    TimesheetDetailsScreen *screen = open(record);
    QCOMPARE(screen->_getEventsForDay(QDate(2024, 3, 5)).size(), std::size_t(1));
}

void TestTimesheetDetails::refusedKeysAreLoggedAndTheOthersShow()
{
    // The recorder has to exist before open(), since the keys are parsed and the refusals logged
    // while the screen is being opened.
    ConsoleRecorder console;
    Json::Object days{{"Mar 5th", Json::Array{entry(12)}}, {"Thu Dec 17 2026", Json::Array{entry(12), entry(14)}}};
    TimesheetDetailsScreen *screen = open(Json::Object{{"assignment", Json::write(days)}});
    QVERIFY(console.containsText(QStringLiteral("Failed to parse date: Mar 5th")));
    // events() counts days, not entries. The refused key adds none, so one day is left, and its
    // two entries appear in selectedEvents() because it is also the opening day.
    QCOMPARE(screen->events().size(), std::size_t(1));
    QCOMPARE(screen->selectedEvents().size(), std::size_t(2));
    QCOMPARE(screen->calendar()->markersOf(QDate(2026, 12, 17)).dots.size(), 2);
}

void TestTimesheetDetails::notJsonGivesNoDots()
{
    ConsoleRecorder console;
    TimesheetDetailsScreen *screen = open(Json::Object{{"assignment", "{not json"}});
    QVERIFY(console.containsText(QStringLiteral("Error decoding assignment JSON: ")));
    QVERIFY(screen->events().empty());
    // Each day the calendar draws is checked, so that unreadable text cannot leave a stray dot
    // anywhere in the month.
    for (const QDate &day : screen->calendar()->shownDays())
        QVERIFY(screen->calendar()->markersOf(day).empty());
    QVERIFY(screen->emptyDay()->isVisible());
}

// The opening day is today held inside the range. A range that is over opens on its last day, one
// still to come opens on its first, and one that contains today opens on today.
void TestTimesheetDetails::rangeAndOpeningDay_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<QDate>("opened");
    const QDate today = fixedNow.date();
    // Without dates the range runs from the 17th of December for 30 days: 14 of them reach the
    // 31st, and the other 16 end on the 16th of January.
    QTest::newRow("no dates: today to 30 days on") << QString() << QString() << today << QDate(2027, 1, 16) << today;
    QTest::newRow("ended yesterday: its last day")
        << "2026-12-01"
        << "2026-12-16" << QDate(2026, 12, 1) << QDate(2026, 12, 16) << QDate(2026, 12, 16);
    QTest::newRow("starts tomorrow: its first day")
        << "2026-12-18"
        << "2027-01-10" << QDate(2026, 12, 18) << QDate(2027, 1, 10) << QDate(2026, 12, 18);
    // Both dates carry a time here, one after a blank and one after a "T". Only the day counts.
    QTest::newRow("around today: today") << "2026-12-01 00:00:00"
                                         << "2026-12-31T00:00:00.000000Z" << QDate(2026, 12, 1) << QDate(2026, 12, 31)
                                         << today;
    // An unreadable start falls back to today while the readable end is kept; one bad date does
    // not discard the other.
    QTest::newRow("unreadable start: today") << "soon"
                                             << "2026-12-31" << today << QDate(2026, 12, 31) << today;
}

void TestTimesheetDetails::rangeAndOpeningDay()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(QDate, opened);
    Json::Object record{{"name", "Rota"}};
    // An empty column leaves the key out of the record altogether, so the first row tests missing
    // dates and not empty text.
    if (!start.isEmpty())
        record["s_date"] = Json::fromQString(start);
    if (!end.isEmpty())
        record["e_date"] = Json::fromQString(end);
    TimesheetDetailsScreen *screen = open(record);
    QCOMPARE(screen->firstDay(), first);
    QCOMPARE(screen->lastDay(), last);
    QCOMPARE(screen->focusedDay(), opened);
    QCOMPARE(screen->selectedDay(), opened);
    QCOMPARE(screen->calendar()->firstDay(), first);
    QCOMPARE(screen->calendar()->lastDay(), last);
    // shownMonth() is compared with the first of the month: opening on 2026-12-16 must give
    // 2026-12-01.
    QCOMPARE(screen->calendar()->shownMonth(), QDate(opened.year(), opened.month(), 1));
    QCOMPARE(screen->calendar()->selectedDay(), std::optional<QDate>(opened));
    // Days of the neighbouring months are not drawn.
    QVERIFY(screen->calendar()->dayRect(QDate(opened.year(), opened.month(), 1).addDays(-1)).isEmpty());
}

void TestTimesheetDetails::oneDotPerEntryInItsEmployeesColour()
{
    // The ids mix numbers and the text "14", repeat 12 and include the unknown 99. Five entries
    // must give five dots in this order, without merging the two of employee 12.
    Json::Object days{{"Thu Dec 17 2026", Json::Array{entry(12), entry("14"), entry(99), entry(12), entry(17)}}};
    TimesheetDetailsScreen *screen = open(Json::Object{{"assignment", Json::write(days)}});
    // The colours come from a request. Compared before they arrive, all dots would still be grey.
    QTRY_VERIFY(!screen->colours().isEmpty());
    const DayMarkers dots = screen->calendar()->markersOf(QDate(2026, 12, 17));
    QCOMPARE(dots.size, 8);
    QCOMPARE(dots.gap, 3);
    QCOMPARE(dots.more, false);
    // Bob's later entry wins; 99 and 17 have no colour.
    QCOMPARE(dots.dots, (QList<QColor>{QColor("#1e88e5"), QColor("#e53935"), QColor("#cccccc"), QColor("#1e88e5"),
                                       QColor("#cccccc")}));
    QVERIFY(screen->calendar()->markersOf(QDate(2026, 12, 18)).empty());
}

void TestTimesheetDetails::namesAndColoursArriveLater()
{
    // Both answers are held back for 300 ms, so that the checks on the placeholder name and the
    // grey dot run while nothing has arrived yet.
    ScriptedAnswer names = ScriptedAnswer::jsonText(200, R"({"12":"Ann Keller"})");
    names.delay = std::chrono::milliseconds(300);
    _api.server->script("GET", employeesRoute, names);
    ScriptedAnswer colours = ScriptedAnswer::jsonText(200, R"([{"employee_id":"12","color":"#1e88e5"}])");
    colours.delay = std::chrono::milliseconds(300);
    _api.server->script("GET", coloursRoute, colours);
    Json::Object days{{"Thu Dec 17 2026", Json::Array{entry(12)}}};
    TimesheetDetailsScreen *screen = open(Json::Object{{"assignment", Json::write(days)}});
    // This pointer is used before and after the answers arrive. The card has to be updated in
    // place; if the list built new cards, the pointer would no longer lead to the one shown.
    AssignmentCard *card = screen->eventList()->cards().value(0);
    QVERIFY(card);
    QCOMPARE(card->title()->text(), QStringLiteral("Unknown"));
    QCOMPARE(card->colour(), QColor("#cccccc"));
    QCOMPARE(screen->calendar()->markersOf(QDate(2026, 12, 17)).dots, QList<QColor>{QColor("#cccccc")});
    QTRY_COMPARE(card->title()->text(), QStringLiteral("Ann Keller"));
    QCOMPARE(card->initials(), QStringLiteral("AK"));
    QTRY_COMPARE(screen->calendar()->markersOf(QDate(2026, 12, 17)).dots, QList<QColor>{QColor("#1e88e5")});
    // The card's look fades to the colour.
    QCOMPARE(card->targetColour(), QColor("#1e88e5"));
    // targetColour() changes at once, but colour() follows in steps, so only the second one needs
    // waiting for.
    QTRY_COMPARE(card->colour(), QColor("#1e88e5"));
    const QList<RecordedRequest> asked = _api.server->requestsTo(coloursRoute);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.front().header("Authorization"), QByteArray("Bearer tok"));
    QCOMPARE(asked.front().header("Accept"), QByteArray("application/json"));
}

// The two reads fail in different ways: the names with a status of 500, the colours with a status
// of 200 whose body is a map instead of a list. Neither may disturb the screen.
void TestTimesheetDetails::failedReadsKeepUnknownAndGrey()
{
    ConsoleRecorder console;
    _api.server->script("GET", employeesRoute, ScriptedAnswer::jsonText(500, R"({"message":"down"})"));
    _api.server->script("GET", coloursRoute, ScriptedAnswer::jsonText(200, R"({"not":"a list"})"));
    Json::Object days{{"Thu Dec 17 2026", Json::Array{entry(12)}}};
    TimesheetDetailsScreen *screen = open(Json::Object{{"assignment", Json::write(days)}});
    QTRY_COMPARE(_api.server->requestsTo(employeesRoute).size(), 1);
    // Waiting for both log lines makes sure that both failures have been handled before the empty
    // names and colours are compared.
    QTRY_VERIFY(console.containsText(QStringLiteral("Error fetching employees: Failed to load users")));
    QTRY_VERIFY(console.containsText(QStringLiteral("Error fetching employees: the colours are not a list")));
    QVERIFY(screen->employees().empty());
    QVERIFY(screen->colours().isEmpty());
    QCOMPARE(screen->eventList()->cards().value(0)->title()->text(), QStringLiteral("Unknown"));
}

void TestTimesheetDetails::selectingADayListsItsCards()
{
    Json::Object days{{"Fri Dec 18 2026", Json::Array{entry(12), entry(14)}}};
    TimesheetDetailsScreen *screen = open(Json::Object{{"assignment", Json::write(days)}});
    // Today has none.
    QVERIFY(!screen->eventList());
    QVERIFY(screen->emptyDay()->isVisible());
    QCOMPARE(screen->emptyDay()->text(), AppTranslations::tr(QStringLiteral("Resources.Sections.empty")));
    MonthCalendar *calendar = screen->calendar();
    const QPoint at = calendar->dayRect(QDate(2026, 12, 18)).center();
    // The click has to go to the child widget that lies under the day, in that child's own
    // coordinates; dayRect() is given in those of the calendar.
    QWidget *target = calendar->childAt(at);
    QVERIFY(target);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(calendar, at));
    QCOMPARE(screen->selectedDay(), QDate(2026, 12, 18));
    QCOMPARE(calendar->selectedDay(), std::optional<QDate>(QDate(2026, 12, 18)));
    QVERIFY(screen->eventList());
    QCOMPARE(screen->eventList()->cards().size(), 2);
    QVERIFY(!screen->emptyDay()->isVisible());
    // The 21st is clicked through the same child as the 18th, since one widget takes the clicks
    // for the whole month. That day has no entries, so the list must go and the empty text return.
    QTest::mouseClick(target, Qt::LeftButton, {},
                      target->mapFrom(calendar, calendar->dayRect(QDate(2026, 12, 21)).center()));
    QCOMPARE(screen->selectedDay(), QDate(2026, 12, 21));
    QVERIFY(!screen->eventList());
    QVERIFY(screen->emptyDay()->isVisible());
}

void TestTimesheetDetails::cardTexts_data()
{
    QTest::addColumn<QString>("assignment");
    QTest::addColumn<QString>("hours");
    QTest::addColumn<bool>("warning");
    // A time that is missing and one that is null both show as "--", and the dash between the two
    // times stays, so an entry with neither reads "Work: -- - --".
    QTest::newRow("both times") << R"({"employee_id":12,"start_time":"08:00","end_time":"16:00"})"
                                << "Work: 08:00 - 16:00" << false;
    QTest::newRow("no end") << R"({"employee_id":12,"start_time":"08:00"})"
                            << "Work: 08:00 - --" << false;
    QTest::newRow("null start") << R"({"employee_id":12,"start_time":null,"end_time":"16:00"})"
                                << "Work: -- - 16:00" << false;
    QTest::newRow("overload") << R"({"employee_id":12,"start_time":"08:00","end_time":"20:00","isOverload":true})"
                              << "Work: 08:00 - 20:00" << true;
    // The overload flag counts as set for true, the text "true" and the number 1, and as unset for
    // the text "0".
    QTest::newRow("overload as text") << R"({"employee_id":12,"isOverload":"true"})"
                                      << "Work: -- - --" << true;
    QTest::newRow("overload as 1") << R"({"employee_id":12,"isOverload":1})"
                                   << "Work: -- - --" << true;
    QTest::newRow("no overload") << R"({"employee_id":12,"isOverload":"0"})"
                                 << "Work: -- - --" << false;
}

void TestTimesheetDetails::cardTexts()
{
    QFETCH(QString, assignment);
    QFETCH(QString, hours);
    QFETCH(bool, warning);
    Json::Object days{{"Thu Dec 17 2026", Json::Array{parsed(assignment)}}};
    TimesheetDetailsScreen *screen = open(Json::Object{{"assignment", Json::write(days)}});
    AssignmentCard *card = screen->eventList()->cards().value(0);
    QVERIFY(card);
    QCOMPARE(card->subtitle()->text(), hours);
    // isVisibleTo() asks whether the warning is hidden within its card, so the answer does not
    // depend on whether the card itself is on screen.
    QCOMPARE(card->warning()->isVisibleTo(card), warning);
}

// The initials are the first letters of the first two words in upper case: "Mary Ann Evans" gives
// MA and not ME. Double blanks make no empty word, and a name of blanks gives no letters.
void TestTimesheetDetails::initials_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("initials");
    QTest::newRow("two words, two blanks") << "ada  lovelace"
                                           << "AL";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("blanks") << "   "
                            << "";
    QTest::newRow("one word") << "cher"
                              << "C";
    QTest::newRow("three words") << "Mary Ann Evans"
                                 << "MA";
}

void TestTimesheetDetails::initials()
{
    QFETCH(QString, name);
    QFETCH(QString, initials);
    QCOMPARE(AnimatedEventList::getInitials(name), initials);
}

void TestTimesheetDetails::titleFallsBackToTimesheet()
{
    TimesheetDetailsScreen *screen = open(Json::Object{{"status", "confirmed"}});
    QStringList texts;
    for (QLabel *label : screen->findChildren<QLabel *>())
        texts.append(label->text());
    QVERIFY2(texts.contains(QStringLiteral("TIMESHEET")), qPrintable(texts.join(QLatin1Char('|'))));
    // The expected text has to pass through the same isolation as the screen's. Its direction
    // marks are invisible but still count in the comparison.
    const QString none = BidiText::isolated(QStringLiteral("N/A"));
    // Missing dates read "N/A" in the header, while the calendar below falls back to today and the
    // 30 days after it.
    QVERIFY(texts.contains(none + u' ' + AppTranslations::tr(QStringLiteral("Models.Leads.to")) + u' ' + none));
    QVERIFY(texts.contains(QStringLiteral("Confirmed")));
}

void TestTimesheetDetails::backArrowPutsANewListInPlace()
{
    TimesheetDetailsScreen *screen = open(Json::Object{{"name", "Rota"}});
    auto *bar = screen->findChild<DetailsAppBar *>();
    QVERIFY(bar);
    // The back arrow only: no edit icon.
    const QList<QToolButton *> buttons = bar->findChildren<QToolButton *>();
    QCOMPARE(buttons.size(), 1);
    // The guarded pointer becomes null when the screen is deleted. It shows that the arrow
    // replaces the calendar with the list and does not just put the list on top of it.
    const QPointer<TimesheetDetailsScreen> guard(screen);
    QTest::mouseClick(buttons.front(), Qt::LeftButton);
    QTRY_VERIFY(qobject_cast<TimesheetViewScreen *>(_navigator->top()));
    QTRY_VERIFY(!guard);
}

// The class with Q_OBJECT is declared in this source file, so its generated code has to be
// included after it.
QTEST_MAIN(TestTimesheetDetails)
#include "test_timesheet_details.moc"
