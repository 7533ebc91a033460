// The day details: the sections by day from the selected one on with their
// English headings, the card of each kind with its texts and colours, the
// time off's reason, the reminders' buttons and what they open, and the
// "Open Link" page, which hands only web addresses to the launcher.
#include "modules/schedule/day_details_screen.h"
#include "modules/tasks/task_details_screen.h"
#include "modules/tickets/ticket_details_screen.h"
#include "platform/navigator.h"
#include "support/api_fixture.h"
#include "support/recording_url_launcher.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

namespace {

// Checks the day details both as plain functions and as a screen inside a Navigator. Events are
// JSON objects with a date, a type and data; the helper here builds them, taking the data as JSON
// text. The static functions that group events, read a reason or make a card are called directly,
// while other tests open the screen and find its widgets by object name. Clicks then lead to
// further pages on the navigator or to a recording launcher. The window is made anew for each test
// and goes before the fixture does.
Json::Object scheduled(const char *date, const char *type, const char *data)
{
    return Json::Object{{"date", date}, {"type", type}, {"data", parsed(data)}};
}

QString text(QWidget *in, const char *name)
{
    auto *label = in ? in->findChild<QLabel *>(QString::fromLatin1(name)) : nullptr;
    return label ? label->text() : QStringLiteral("<none>");
}

// Returns the texts in the order of the widget tree, which lets the tests check the order of the
// sections. Unlike text(), it needs a widget that is not null.
QStringList texts(QWidget *in, const char *name)
{
    QStringList all;
    for (QLabel *label : in->findChildren<QLabel *>(QString::fromLatin1(name)))
        all.append(label->text());
    return all;
}

} // namespace

class TestDayDetailsScreen : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void headingInEnglish_data();
    void headingInEnglish();
    void sectionsFromTheSelectedDayAscending();
    void nothingLeftToShow_data();
    void nothingLeftToShow();
    void reasonFromTimeOff_data();
    void reasonFromTimeOff();
    void overload_data();
    void overload();
    void cardsOfEachKind();
    void reminders_data();
    void reminders();
    void openLink_data();
    void openLink();

private:
    DayDetailsScreen *open(QDate day, Json::Array events);

    ApiFixture _api;
    std::unique_ptr<QWidget> _window;
    // Belongs to _window as its child, so it must not be deleted here and is no longer valid once
    // cleanup has reset the window.
    Navigator *_navigator = nullptr;
};

void TestDayDetailsScreen::init()
{
    QVERIFY(_api.setUp());
    _window = std::make_unique<QWidget>();
    _window->resize(900, 900);
    // Created before the window is shown, so it becomes visible together with its parent and needs
    // no show() of its own.
    _navigator = new Navigator(_window.get());
    _navigator->resize(900, 900);
    _window->show();
}

void TestDayDetailsScreen::cleanup()
{
    // The default locale holds for the whole process, so a row that set Arabic would otherwise
    // affect the tests after it.
    QLocale::setDefault(QLocale::c());
    // The window, and the navigator in it, is destroyed while the fixture is still set up; tearing
    // down the fixture comes last.
    _window.reset();
    settleEventLoop();
    _api.tearDown();
}

// Takes the events by value and moves them into the screen. The screen is handed to the navigator,
// so callers use the returned pointer without deleting it.
DayDetailsScreen *TestDayDetailsScreen::open(QDate day, Json::Array events)
{
    auto *screen = new DayDetailsScreen(day, std::move(events));
    _navigator->open(screen);
    return screen;
}

void TestDayDetailsScreen::headingInEnglish_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("heading");
    QTest::newRow("English") << "en_US" << QDate(2025, 3, 5) << "Wednesday, March 5";
    // Under an Arabic default locale the day and month names must still be English, with the same
    // digits.
    QTest::newRow("Arabic") << "ar_EG" << QDate(2025, 3, 5) << "Wednesday, March 5";
    QTest::newRow("two-digit day") << "en_US" << QDate(2026, 12, 17) << "Thursday, December 17";
}

void TestDayDetailsScreen::headingInEnglish()
{
    QFETCH(QString, locale);
    QFETCH(QDate, day);
    QFETCH(QString, heading);
    // Set before the heading is made, since a changed default applies to locale objects created
    // afterwards.
    QLocale::setDefault(QLocale(locale));
    QCOMPARE(DayDetailsScreen::heading(day), heading);
    // Works for every row: from 5 March 2025 both events are shown and the first heading is that
    // day's, while from 17 December 2026 the earlier event is dropped and the December heading
    // comes first.
    DayDetailsScreen *screen = open(day, Json::Array{scheduled("2025-03-05T00:00:00.000", "task", "{}"),
                                                     scheduled("2026-12-17T00:00:00.000", "task", "{}")});
    QCOMPARE(text(screen, "dayHeading"), heading);
}

void TestDayDetailsScreen::sectionsFromTheSelectedDayAscending()
{
    // The dates are out of order on purpose and one lies before the selected day, so both the
    // sorting and the cut are tested.
    const Json::Array events{
        scheduled("2025-03-07T00:00:00.000", "reminder", R"({"model":"Task","description":"late"})"),
        scheduled("2025-03-05T00:00:00.000", "time_sheet", R"({"start_time":"08:00","end_time":"16:00"})"),
        scheduled("2025-03-04T00:00:00.000", "time_off", R"({"type":"sick","status":"pending"})"),
        scheduled("2025-03-05T00:00:00.000", "task", R"({"title":"Fix the printer","due_date":"2025-03-05 10:00:00"})"),
    };
    const QList<DayDetailsScreen::Section> sections = DayDetailsScreen::sections(QDate(2025, 3, 5), events);
    // Of 7, 5, 4 and 5 March the 4th is dropped and the two events of the 5th share a section,
    // which leaves two sections with two events and one.
    QCOMPARE(sections.size(), 2);
    QCOMPARE(sections[0].day, QDate(2025, 3, 5));
    QCOMPARE(sections[1].day, QDate(2025, 3, 7));
    QCOMPARE(sections[0].events.size(), std::size_t(2));

    DayDetailsScreen *screen = open(QDate(2025, 3, 5), events);
    QCOMPARE(texts(screen, "dayHeading"), (QStringList{"Wednesday, March 5", "Friday, March 7"}));
    // Within a day: the server's event before the task.
    QList<QWidget *> cards;
    // Cards are recognised by the end of their object name and collected in tree order, so the
    // list runs through the sections from top to bottom.
    for (QWidget *child : screen->findChildren<QWidget *>()) {
        if (child->objectName().endsWith(QLatin1String("Card")))
            cards.append(child);
    }
    // Two cards for the 5th and one for the 7th; the time off of the 4th must not have a card.
    QCOMPARE(cards.size(), 3);
    QCOMPARE(cards[0]->objectName(), QStringLiteral("timeSheetCard"));
    QCOMPARE(cards[1]->objectName(), QStringLiteral("taskCard"));
    QCOMPARE(cards[2]->objectName(), QStringLiteral("reminderCard"));
    QVERIFY(!screen->findChild<QLabel *>(QStringLiteral("noData")));
}

void TestDayDetailsScreen::nothingLeftToShow_data()
{
    QTest::addColumn<QString>("events");
    QTest::newRow("empty") << "[]";
    // Both days lie before the selected one, so a list that is not empty ends with the same
    // message as an empty one.
    QTest::newRow("only earlier days")
        << R"([{"date":"2025-03-04T00:00:00.000","type":"reminder","data":{}},{"date":"2025-02-28T00:00:00.000","type":"task","data":{}}])";
}

void TestDayDetailsScreen::nothingLeftToShow()
{
    QFETCH(QString, events);
    DayDetailsScreen *screen = open(QDate(2025, 3, 5), parsed(events).get_array());
    QCOMPARE(text(screen, "noData"), QStringLiteral("No upcoming data from this day."));
    QVERIFY(screen->findChildren<QLabel *>(QStringLiteral("dayHeading")).isEmpty());
}

void TestDayDetailsScreen::reasonFromTimeOff_data()
{
    // "availability" is a text that holds JSON of its own, hence the escaped quotes, and has to be
    // parsed a second time. The rows tell three outcomes apart: the reason found, an empty text,
    // and the raw text handed back.
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("reason");
    QTest::newRow("first entry's reason") << R"({"availability":"{\"k\":[{\"reason\":\"flu\"},{\"reason\":\"x\"}]}"})"
                                          << "flu";
    // The entry is an object but lacks a reason, which gives a fixed text; a list with no usable
    // first entry gives an empty one.
    QTest::newRow("entry without a reason") << R"({"availability":"{\"k\":[{}]}"})"
                                            << "No reason";
    QTest::newRow("empty list") << R"({"availability":"{\"k\":[]}"})"
                                << "";
    // The number 3 cannot hold a reason, and it is treated like an empty list, not like an entry
    // without a reason.
    QTest::newRow("first element no object") << R"({"availability":"{\"k\":[3]}"})"
                                             << "";
    QTest::newRow("not JSON: the text itself") << R"({"availability":"not json"})"
                                               << "not json";
    // Valid JSON that has no list to look into is returned as its own text, just like text that is
    // not JSON at all.
    QTest::newRow("object without keys") << R"({"availability":"{}"})"
                                         << "{}";
    QTest::newRow("value no list") << R"({"availability":"{\"k\":\"x\"}"})"
                                   << R"({"k":"x"})";
    QTest::newRow("absent") << "{}"
                            << "";
    // Holds a proper reason, but as a nested object instead of a text, so it is not read and the
    // result is empty.
    QTest::newRow("not a text") << R"({"availability":{"k":[{"reason":"flu"}]}})"
                                << "";
}

void TestDayDetailsScreen::reasonFromTimeOff()
{
    QFETCH(QString, data);
    QFETCH(QString, reason);
    QCOMPARE(DayDetailsScreen::reasonFromTimeOff(parsed(data).get_object()), reason);
}

void TestDayDetailsScreen::overload_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QColor>("colour");
    // The colours are given as alpha, red, green and blue bytes: 0xFF4CAF50 is opaque with 4C, AF
    // and 50.
    QTest::newRow("1: green") << R"({"is_overload":1})"
                              << "Overload : 1" << QColor(0xFF4CAF50);
    QTest::newRow("0: red") << R"({"is_overload":0})"
                            << "Overload : 0" << QColor(0xFFDC2626);
    // A missing value and an explicit null look the same: the word Null, in the same red as 0.
    QTest::newRow("missing: red Null") << "{}"
                                       << "Overload : Null" << QColor(0xFFDC2626);
    QTest::newRow("null: red Null") << R"({"is_overload":null})"
                                    << "Overload : Null" << QColor(0xFFDC2626);
}

void TestDayDetailsScreen::overload()
{
    QFETCH(QString, data);
    QFETCH(QString, shown);
    QFETCH(QColor, colour);
    // The card is created without a parent, so the test has to own it.
    std::unique_ptr<QWidget> card(DayDetailsScreen::getTimeSheetCard(parsed(data).get_object()));
    auto *overload = card->findChild<QLabel *>(QStringLiteral("overload"));
    QCOMPARE(overload->text(), shown);
    // The colour is read back from a property of the label. If that property were missing, value()
    // would give an invalid colour and the comparison would fail.
    QCOMPARE(overload->property("textColour").value<QColor>(), colour);
}

void TestDayDetailsScreen::cardsOfEachKind()
{
    std::unique_ptr<QWidget> shift(
        DayDetailsScreen::getTimeSheetCard(parsed(R"({"start_time":"08:30","end_time":"17:00"})").get_object()));
    QCOMPARE(text(shift.get(), "cardTitle"), QStringLiteral("Shift starts from 08:30 to 17:00"));
    QCOMPARE(shift->property("borderColour").value<QColor>(), QColor(0xFFFDE3B5));

    // The arguments are the reason, the status and the type, in that order. The title turns them
    // round and capitalises each word, so "sick leave" and "pending" become "Sick Leave is
    // Pending".
    std::unique_ptr<QWidget> timeOff(
        DayDetailsScreen::getCardInfo(QStringLiteral("flu"), QStringLiteral("pending"), QStringLiteral("sick leave")));
    QCOMPARE(text(timeOff.get(), "cardTitle"), QStringLiteral("Time Off for Sick Leave is Pending"));
    QCOMPARE(text(timeOff.get(), "cardSubtitle"), QStringLiteral("flu"));
    QCOMPARE(timeOff->property("borderColour").value<QColor>(), QColor(0xFF6758EA));

    std::unique_ptr<QWidget> task(
        DayDetailsScreen::getTaskCard(parsed(R"({"title":"Fix it","due_date":"2025-03-05 10:00:00"})").get_object()));
    QCOMPARE(text(task.get(), "cardTitle"), QStringLiteral("Fix it"));
    QCOMPARE(text(task.get(), "cardSubtitle"), QStringLiteral("2025-03-05 10:00:00"));
    QCOMPARE(task->property("borderColour").value<QColor>(), QColor(0xFF4CAF50));

    // On the screen: a time off's missing texts read "Null"; an unknown type
    // gets the shift's card; an event without a type is a task.
    DayDetailsScreen *screen = open(
        QDate(2025, 3, 5),
        Json::Array{
            scheduled("2025-03-05T00:00:00.000", "time_off", R"({"availability":"{\"k\":[{\"reason\":\"flu\"}]}"})"),
            scheduled("2025-03-05T00:00:00.000", "holiday", R"({"start_time":"09:00"})"),
            Json::Object{
                {"date", "2025-03-05T00:00:00.000"}, {"type", nullptr}, {"data", parsed(R"({"title":"T"})")}}});
    // The data has a reason but neither type nor status, so the title falls back twice while the
    // subtitle is still filled.
    QCOMPARE(text(screen->findChild<QWidget *>(QStringLiteral("timeOffCard")), "cardTitle"),
             QStringLiteral("Time Off for Null is Null"));
    QCOMPARE(text(screen->findChild<QWidget *>(QStringLiteral("timeOffCard")), "cardSubtitle"), QStringLiteral("flu"));
    // The card for the unknown type "holiday" lacks an end time, which reads "null" in small
    // letters, unlike the time off's "Null".
    QCOMPARE(text(screen->findChild<QWidget *>(QStringLiteral("timeSheetCard")), "cardTitle"),
             QStringLiteral("Shift starts from 09:00 to null"));
    QCOMPARE(text(screen->findChild<QWidget *>(QStringLiteral("taskCard")), "cardTitle"), QStringLiteral("T"));
}

void TestDayDetailsScreen::reminders_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("opens");
    QTest::newRow("Task")
        << R"({"model":"Task","description":"Call back","remind_at_date":"2025-03-05 09:00","item":{"id":57}})"
        << "Task Reminder"
        << "To Task"
        << "TaskDetailsScreen";
    QTest::newRow("Ticket") << R"({"model":"Ticket","description":"Check","item":{"id":41}})"
                            << "Ticket Reminder"
                            << "To Ticket"
                            << "TicketDetailsScreen";
    // Without a model the title keeps its leading blank, and both the button and the page opened
    // are those of a ticket.
    QTest::newRow("no model") << R"({"description":"Check","item":{"id":41}})"
                              << " Reminder"
                              << "To Ticket"
                              << "TicketDetailsScreen";
    // With a null item there is no task to open, so the press leads to the link page although the
    // button still says "To Task".
    QTest::newRow("no item") << R"({"model":"Task","item":null,"url":"https://example.com/a"})"
                             << "Task Reminder"
                             << "To Task"
                             << "OpenLinkScreen";
}

void TestDayDetailsScreen::reminders()
{
    QFETCH(QString, data);
    QFETCH(QString, title);
    QFETCH(QString, button);
    QFETCH(QString, opens);
    const Json::Object reminder = parsed(data).get_object();
    DayDetailsScreen *screen =
        open(QDate(2025, 3, 5),
             Json::Array{Json::Object{{"date", "2025-03-05T00:00:00.000"}, {"type", "reminder"}, {"data", reminder}}});
    QWidget *card = screen->findChild<QWidget *>(QStringLiteral("reminderCard"));
    QCOMPARE(text(card, "cardTitle"), title);
    // Only the first row has a date. For the others the expected text ends with whatever
    // Json::text gives for a missing key.
    QCOMPARE(text(card, "remindAt"), QStringLiteral("Remind at ") + Json::text(reminder, "remind_at_date"));
    auto *press = card->findChild<QAbstractButton *>(QStringLiteral("reminderButton"));
    QCOMPARE(press->text(), button);
    press->click();
    // The day details and the page on top of them make a depth of 2. The check is repeated until
    // it holds, so the page need not be open as soon as click() returns.
    QTRY_COMPARE(_navigator->depth(), 2);
    QWidget *top = _navigator->top();
    QCOMPARE(top->metaObject()->className(), opens.toLatin1());
    // Points to nothing usable in the row with a null item. It is followed only when a task or
    // ticket page was opened, and the rows that expect those pages carry an item.
    const Json::Object *item = Json::object(reminder, "item");
    if (auto *task = qobject_cast<TaskDetailsScreen *>(top))
        QCOMPARE(written(task->task()), written(*item));
    if (auto *ticket = qobject_cast<TicketDetailsScreen *>(top))
        QCOMPARE(written(ticket->ticket()), written(*item));
    if (auto *link = qobject_cast<OpenLinkScreen *>(top)) {
        QCOMPARE(link->url(), QStringLiteral("https://example.com/a"));
        QCOMPARE(link->title(), QStringLiteral("Open Link"));
        QCOMPARE(link->openButton()->text(), QStringLiteral("Open Link"));
    }
}

void TestDayDetailsScreen::openLink_data()
{
    // "refusing" makes the launcher itself say no, while "launched" is the expected outcome.
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("refusing");
    QTest::addColumn<bool>("launched");
    QTest::newRow("https") << "https://example.com/a" << false << true;
    QTest::newRow("http") << "http://example.com/a" << false << true;
    // The address is acceptable, so this row covers a failure that comes after the page's own
    // check.
    QTest::newRow("refusing launcher") << "https://example.com/a" << true << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false << false;
    QTest::newRow("file") << "file:///etc/passwd" << false << false;
    // Refused on this page although UrlLauncher::isOpenable accepts mail addresses: the page takes
    // web addresses only.
    QTest::newRow("mailto") << "mailto:ann@example.com" << false << false;
    QTest::newRow("relative") << "/storage/a.pdf" << false << false;
    QTest::newRow("empty") << "" << false << false;
}

void TestDayDetailsScreen::openLink()
{
    QFETCH(QString, url);
    QFETCH(bool, refusing);
    QFETCH(bool, launched);
    // Never handed to the page, which reaches it by other means, so it has to exist before the
    // button is clicked.
    RecordingUrlLauncher launcher;
    launcher.refusing = refusing;
    auto *page = new OpenLinkScreen(url);
    _navigator->open(page);
    page->openButton()->click();
    QCOMPARE(launcher.opened, launched ? QList<QUrl>{QUrl(url)} : QList<QUrl>{});
    // Whatever the page turns down must not even reach the launcher. A refusing launcher is left
    // out because it may be asked and still open nothing, so the two values need not match there.
    if (!refusing)
        QCOMPARE(launcher.asked.isEmpty(), !launched);
    // A failed attempt gives exactly one message, whether the page or the launcher said no, and a
    // successful one gives none.
    QCOMPARE(_api.messenger->bars.size(), launched ? 0 : 1);
    if (!launched)
        QCOMPARE(_api.messenger->bars.first().text, QStringLiteral("Could not open the link"));
    // The page stays open.
    QCOMPARE(_navigator->top(), page);
}

QTEST_MAIN(TestDayDetailsScreen)
#include "test_day_details_screen.moc"
