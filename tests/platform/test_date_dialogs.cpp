// The date, date-range and time dialogs, driven by mouse clicks and keys.
#include "platform/date_dialogs.h"
#include "platform/navigator.h"

#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <QCoroTask>

namespace {

// Copies a dialog's answer into a variable of the test. QCoro tasks start at once, so the dialog
// is already open when this returns, and the test can click in it while the task waits. out is a
// reference that stays empty until the answer comes; it must outlive the returned task.
template <typename T> QCoro::Task<> into(std::optional<T> &out, QCoro::Task<T> task)
{
    out.emplace(co_await std::move(task));
}

using Keys = QList<int>;

// Both ends lie inside a month, so January and March also have days that are outside the range,
// such as 9 January and 21 March, for the tests to click.
const QDate first(2025, 1, 10);
const QDate last(2025, 3, 20);

// A date dialog over the suite's range, opening on the given day.
DateDialogOptions inRange(QDate initial)
{
    DateDialogOptions options;
    options.firstDate = first;
    options.lastDate = last;
    options.initialDate = initial;
    return options;
}

// In the tests' February this refuses the 12th, between Tuesday the 11th and Thursday the 13th.
bool notWednesday(QDate day)
{
    return day.dayOfWeek() != Qt::Wednesday;
}

// How many pixels of the day's cell are close to the colour.
int pixelsNear(const QImage &image, const QRect &cell, const QColor &color)
{
    int count = 0;
    // QRect::bottom() and right() are the last row and column inside the rectangle, hence <= in
    // both loops. The cell is in widget coordinates, which equal image pixels at a device pixel
    // ratio of 1.
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        for (int x = cell.left(); x <= cell.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Adds up the distances of the three channels, so slightly blended edge pixels still
            // count. For the colour 21, 101, 192 a pixel of 30, 110, 200 is 9 + 9 + 8 = 26 away
            // and counts; white is 234 + 154 + 63 = 451 away and does not.
            if (std::abs(pixel.red() - color.red()) + std::abs(pixel.green() - color.green()) +
                    std::abs(pixel.blue() - color.blue()) <
                60)
                ++count;
        }
    }
    return count;
}

} // namespace

class TestDateDialogs : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void clicksChooseOnlyDaysOfTheRange_data();
    void clicksChooseOnlyDaysOfTheRange();
    void monthButtonsStopAtTheRange();
    void keysMoveToSelectableDays_data();
    void keysMoveToSelectableDays();
    void opensOnTheNearestSelectableDay_data();
    void opensOnTheNearestSelectableDay();
    void ruleRefusesItsDays();
    void noSelectableDayLeavesOnlyCancel();
    void cancelGivesNothing_data();
    void cancelGivesNothing();

    void rangePicksGiveTheEarlierDayFirst_data();
    void rangePicksGiveTheEarlierDayFirst();
    void rangeMarksToday();

    void timeReachesEveryMinuteOfTheDay_data();
    void timeReachesEveryMinuteOfTheDay();

private:
    // Searches whatever page is on top, so call it while a dialog with a calendar is open; on the
    // plain page it gives null.
    CalendarView *calendar() const { return _navigator->top()->findChild<CalendarView *>(); }
    QPushButton *button(const QString &name) const { return _navigator->top()->findChild<QPushButton *>(name); }
    void clickDay(QDate day) const;

    // Owns the navigator as its child widget; _navigator and _page must not be used after
    // cleanup() has reset it.
    std::unique_ptr<QWidget> _window;
    Navigator *_navigator = nullptr;
    QWidget *_page = nullptr;
};

void TestDateDialogs::init()
{
    _window = std::make_unique<QWidget>();
    _window->resize(900, 800);
    _navigator = new Navigator(_window.get());
    _navigator->resize(900, 800);
    _page = new QWidget;
    _navigator->open(_page);
    _window->show();
    // Input is simulated on visible widgets, so the window has to be up first. If this fails,
    // QTest skips the test function but still runs cleanup().
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
}

void TestDateDialogs::cleanup()
{
    _window.reset();
    // Delivers what destroying the window left in the event queue, so that it does not run in the
    // middle of the next test.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Turns to the day's month with the arrow buttons, as a user would, and clicks the day. From
// January, 14 February takes one click on next: 1 January is before 1 February, then the two are
// equal and both loops are done.
void TestDateDialogs::clickDay(QDate day) const
{
    CalendarView *view = calendar();
    // The isEnabled() check ends the loop for a month beyond the range. A click on a disabled
    // button changes nothing, so without the check the loop would never finish.
    while (view->shownMonth() < QDate(day.year(), day.month(), 1) &&
           view->findChild<QToolButton *>("nextMonth")->isEnabled())
        QTest::mouseClick(view->findChild<QToolButton *>("nextMonth"), Qt::LeftButton);
    while (view->shownMonth() > QDate(day.year(), day.month(), 1) &&
           view->findChild<QToolButton *>("previousMonth")->isEnabled())
        QTest::mouseClick(view->findChild<QToolButton *>("previousMonth"), Qt::LeftButton);
    // The rectangle is in the view's coordinates, as mouseClick() expects. An empty one means
    // there is no cell to click, and the call ends without a pick.
    const QRect cell = view->dayRect(day);
    if (!cell.isEmpty())
        QTest::mouseClick(view, Qt::LeftButton, {}, cell.center());
}

void TestDateDialogs::clicksChooseOnlyDaysOfTheRange_data()
{
    QTest::addColumn<QDate>("clicked");
    QTest::addColumn<QDate>("expected");

    QTest::newRow("first day") << first << first;
    QTest::newRow("last day") << last << last;
    QTest::newRow("a day between") << QDate(2025, 2, 14) << QDate(2025, 2, 14);
    // A click outside the range must leave the choice alone, so these two rows expect 15 January,
    // the day the dialog opens on.
    QTest::newRow("day before the first") << first.addDays(-1) << QDate(2025, 1, 15);
    QTest::newRow("day after the last") << last.addDays(1) << QDate(2025, 1, 15);
}

void TestDateDialogs::clicksChooseOnlyDaysOfTheRange()
{
    QFETCH(QDate, clicked);
    QFETCH(QDate, expected);

    // Two layers: the outer optional is empty until the dialog has closed, the inner one is empty
    // when it closed without a choice.
    std::optional<std::optional<QDate>> answer;
    DateDialogOptions options = inRange(QDate(2025, 1, 15));
    QCoro::Task<> waiting = into(answer, showDateDialog(_page, options));
    QCOMPARE(_navigator->top()->objectName(), QStringLiteral("dateDialog"));
    clickDay(clicked);
    QTest::mouseClick(button("ok"), Qt::LeftButton);
    // Runs the event loop until into() has stored the answer; comparing before that could find the
    // outer optional still empty.
    QCoro::waitFor(std::move(waiting));
    QCOMPARE(answer, std::optional<std::optional<QDate>>(expected));
}

void TestDateDialogs::monthButtonsStopAtTheRange()
{
    std::optional<std::optional<QDate>> answer;
    // February is the middle of the three months, so both buttons start enabled.
    DateDialogOptions options = inRange(QDate(2025, 2, 1));
    QCoro::Task<> waiting = into(answer, showDateDialog(_page, options));
    auto *previous = calendar()->findChild<QToolButton *>("previousMonth");
    auto *next = calendar()->findChild<QToolButton *>("nextMonth");
    QVERIFY(previous->isEnabled() && next->isEnabled());
    QTest::mouseClick(previous, Qt::LeftButton);
    QCOMPARE(calendar()->shownMonth(), QDate(2025, 1, 1));
    QVERIFY(!previous->isEnabled());
    // Two clicks lead from January through February to March, the last month of the range.
    QTest::mouseClick(next, Qt::LeftButton);
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(calendar()->shownMonth(), QDate(2025, 3, 1));
    QVERIFY(!next->isEnabled());
    // The key must keep to the same limit as the disabled button.
    QTest::keyClick(calendar(), Qt::Key_PageDown);
    QCOMPARE(calendar()->shownMonth(), QDate(2025, 3, 1));
    QTest::mouseClick(button("cancel"), Qt::LeftButton);
    // into() holds a reference to answer, so the task is finished before this function's variables
    // go away.
    QCoro::waitFor(std::move(waiting));
}

void TestDateDialogs::keysMoveToSelectableDays_data()
{
    QTest::addColumn<QDate>("initial");
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<QDate>("expected");

    // The first key moves from 11 to 10 January; the second would reach the 9th and is ignored.
    QTest::newRow("back to the first day") << first.addDays(1) << Keys{Qt::Key_Left, Qt::Key_Left} << false << first;
    QTest::newRow("on to the last day") << last.addDays(-1) << Keys{Qt::Key_Right, Qt::Key_Right} << false << last;
    // 12 February goes up to the 5th, up to 29 January and down to the 5th again, so the keys
    // cross a month border both ways.
    QTest::newRow("a week up and down") << QDate(2025, 2, 12) << Keys{Qt::Key_Up, Qt::Key_Up, Qt::Key_Down} << false
                                        << QDate(2025, 2, 5);
    // A week on is 22 March, past the 20th. The day stays where it was instead of moving to the
    // last day.
    QTest::newRow("no week past the last day")
        << QDate(2025, 3, 15) << Keys{Qt::Key_Down} << false << QDate(2025, 3, 15);
    // From 19 March, Left gives the 20th, since later days lie to the left in this layout.
    QTest::newRow("right to left: left is later") << last.addDays(-1) << Keys{Qt::Key_Left} << true << last;
}

void TestDateDialogs::keysMoveToSelectableDays()
{
    QFETCH(QDate, initial);
    QFETCH(Keys, keys);
    QFETCH(bool, rightToLeft);
    QFETCH(QDate, expected);

    // Set on the window before the dialog opens, because child widgets take their layout direction
    // from their parent.
    _window->setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    std::optional<std::optional<QDate>> answer;
    DateDialogOptions options = inRange(initial);
    QCoro::Task<> waiting = into(answer, showDateDialog(_page, options));
    for (const int key : keys)
        QTest::keyClick(calendar(), Qt::Key(key));
    // Return in the calendar accepts the current day, so this test never touches the OK button.
    QTest::keyClick(calendar(), Qt::Key_Return);
    QCoro::waitFor(std::move(waiting));
    QCOMPARE(answer, std::optional<std::optional<QDate>>(expected));
}

void TestDateDialogs::opensOnTheNearestSelectableDay_data()
{
    QTest::addColumn<QDate>("initial");
    QTest::addColumn<bool>("refuseWednesdays");
    QTest::addColumn<QDate>("expected");

    QTest::newRow("inside") << QDate(2025, 2, 3) << false << QDate(2025, 2, 3);
    // A day outside the range is moved to the nearer end: June 2024 to 10 January 2025, June 2026
    // to 20 March.
    QTest::newRow("before the first day") << QDate(2024, 6, 1) << false << first;
    QTest::newRow("after the last day") << QDate(2026, 6, 1) << false << last;
    // An invalid date counts as no wish and gives the first day.
    QTest::newRow("none given") << QDate() << false << first;
    // 2025-02-12 is a Wednesday: Tuesday and Thursday are as near, the later wins.
    QTest::newRow("refused day") << QDate(2025, 2, 12) << true << QDate(2025, 2, 13);
    // 10 January 2025 is a Friday, so the first day of the range already passes the rule and no
    // further search is needed.
    QTest::newRow("before the first day, with the rule") << QDate(2025, 1, 1) << true << first;
}

void TestDateDialogs::opensOnTheNearestSelectableDay()
{
    QFETCH(QDate, initial);
    QFETCH(bool, refuseWednesdays);
    QFETCH(QDate, expected);

    std::optional<std::optional<QDate>> answer;
    DateDialogOptions options = inRange(initial);
    if (refuseWednesdays)
        options.selectable = notWednesday;
    QCoro::Task<> waiting = into(answer, showDateDialog(_page, options));
    // Checked before OK is clicked, so the dialog must have settled on the day by itself when it
    // opened.
    QCOMPARE(calendar()->current(), expected);
    QCOMPARE(calendar()->shownMonth(), QDate(expected.year(), expected.month(), 1));
    QVERIFY(button("ok")->isEnabled());
    QTest::mouseClick(button("ok"), Qt::LeftButton);
    QCoro::waitFor(std::move(waiting));
    QCOMPARE(answer, std::optional<std::optional<QDate>>(expected));
}

void TestDateDialogs::ruleRefusesItsDays()
{
    std::optional<std::optional<QDate>> answer;
    DateDialogOptions options = inRange(QDate(2025, 2, 11));
    options.accent = QColor(Qt::darkGreen);
    options.selectable = notWednesday;
    QCoro::Task<> waiting = into(answer, showDateDialog(_page, options));
    QVERIFY(!calendar()->isSelectable(QDate(2025, 2, 12)));
    // The click on the refused Wednesday leaves Tuesday the 11th current.
    clickDay(QDate(2025, 2, 12));
    QCOMPARE(calendar()->current(), QDate(2025, 2, 11));
    // Arrow keys step over a refused day instead of stopping at it: 11 to 13 February, and back
    // from 13 to 11.
    QTest::keyClick(calendar(), Qt::Key_Right);
    QCOMPARE(calendar()->current(), QDate(2025, 2, 13));
    QTest::keyClick(calendar(), Qt::Key_Left);
    QCOMPARE(calendar()->current(), QDate(2025, 2, 11));
    // The 20th is a Thursday, and a week up is Thursday the 13th. A step of seven days keeps the
    // weekday, so here it cannot land on a Wednesday.
    clickDay(QDate(2025, 2, 20));
    QTest::keyClick(calendar(), Qt::Key_Up);
    QCOMPARE(calendar()->current(), QDate(2025, 2, 13));
    QTest::keyClick(calendar(), Qt::Key_Return);
    QCoro::waitFor(std::move(waiting));
    QCOMPARE(answer, std::optional<std::optional<QDate>>(QDate(2025, 2, 13)));
}

void TestDateDialogs::noSelectableDayLeavesOnlyCancel()
{
    std::optional<std::optional<QDate>> answer;
    DateDialogOptions options = inRange(QDate(2025, 2, 11));
    // With every day refused there is no nearest day to fall back on, so the current day has to be
    // invalid.
    options.selectable = [](QDate) { return false; };
    QCoro::Task<> waiting = into(answer, showDateDialog(_page, options));
    QVERIFY(!calendar()->current().isValid());
    // The initial date still decides which month is shown, even though it cannot be chosen.
    QCOMPARE(calendar()->shownMonth(), QDate(2025, 2, 1));
    QVERIFY(!button("ok")->isEnabled());
    // Tries each way to an answer in turn: a click on a day, an arrow key, Return and the OK
    // button.
    clickDay(QDate(2025, 2, 11));
    QTest::keyClick(calendar(), Qt::Key_Right);
    QTest::keyClick(calendar(), Qt::Key_Return);
    QTest::mouseClick(button("ok"), Qt::LeftButton);
    // Lets anything those inputs have queued run first; otherwise a dialog about to close would
    // still look open in the checks below.
    QCoreApplication::processEvents();
    QVERIFY(!calendar()->current().isValid());
    QVERIFY(!waiting.isReady());
    QVERIFY(button("cancel")->isEnabled());
    QTest::mouseClick(button("cancel"), Qt::LeftButton);
    QCoro::waitFor(std::move(waiting));
    // The outer optional holds an empty inner one: the dialog did answer, with no date. An empty
    // outer optional would mean that it never closed.
    QCOMPARE(answer, std::optional<std::optional<QDate>>(std::optional<QDate>()));
}

void TestDateDialogs::cancelGivesNothing_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<bool>("escape");

    // Three dialogs with two ways out each make six rows.
    for (const char *dialog : {"date", "range", "time"}) {
        QTest::addRow("%s, Cancel", dialog) << QString::fromLatin1(dialog) << false;
        QTest::addRow("%s, Escape", dialog) << QString::fromLatin1(dialog) << true;
    }
}

void TestDateDialogs::cancelGivesNothing()
{
    QFETCH(QString, dialog);
    QFETCH(bool, escape);

    bool answered = false;
    bool empty = false;
    // Generic because the three dialogs answer with different types, of which only has_value()
    // matters here. The coroutine reaches its captures through the lambda object, so record has to
    // stay alive until the task has finished.
    const auto record = [&](auto task) -> QCoro::Task<> {
        const auto value = co_await std::move(task);
        answered = true;
        empty = !value.has_value();
    };
    QCoro::Task<> waiting;
    if (dialog == QLatin1String("date")) {
        DateDialogOptions options = inRange(QDate(2025, 2, 11));
        waiting = record(showDateDialog(_page, options));
        // A day is picked first, so that leaving the dialog has a choice to throw away.
        clickDay(QDate(2025, 2, 14));
    } else if (dialog == QLatin1String("range")) {
        DateRangeDialogOptions options;
        options.firstDate = first;
        options.lastDate = last;
        options.today = QDate(2025, 2, 11);
        waiting = record(showDateRangeDialog(_page, options));
        // Two picks make a complete range, 14 to 16 February, which must be dropped as well.
        clickDay(QDate(2025, 2, 14));
        clickDay(QDate(2025, 2, 16));
    } else {
        TimeDialogOptions options;
        options.initialTime = QTime(9, 30);
        waiting = record(showTimeDialog(_page, options));
    }
    // Escape goes to the dialog itself and not to a field in it.
    if (escape)
        QTest::keyClick(_navigator->top(), Qt::Key_Escape);
    else
        QTest::mouseClick(button("cancel"), Qt::LeftButton);
    QCoro::waitFor(std::move(waiting));
    QVERIFY(answered);
    QVERIFY(empty);
    // Both ways out must also close the dialog and bring the plain page back to the top.
    QCOMPARE(_navigator->top(), _page);
}

void TestDateDialogs::rangePicksGiveTheEarlierDayFirst_data()
{
    QTest::addColumn<QList<QDate>>("clicks");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");

    const QDate a(2025, 1, 12);
    const QDate b(2025, 2, 3);
    const QDate c(2025, 2, 27);
    QTest::newRow("earlier first") << QList<QDate>{a, b} << a << b;
    // The order of the clicks does not matter: 3 February and then 12 January still gives January
    // as the start.
    QTest::newRow("later first") << QList<QDate>{b, a} << a << b;
    // Two clicks on the same day make a range of one day, with start and end equal.
    QTest::newRow("one day") << QList<QDate>{b, b} << b << b;
    // a and b complete a range, c drops it and starts another, and b closes that one: 3 to 27
    // February.
    QTest::newRow("a third pick starts anew") << QList<QDate>{a, b, c, b} << b << c;
    // 9 January and 21 March are ignored, so 27 February and 10 January are the only two picks,
    // put in order afterwards.
    QTest::newRow("outside days are no pick")
        << QList<QDate>{first.addDays(-1), c, last.addDays(1), first} << first << c;
}

void TestDateDialogs::rangePicksGiveTheEarlierDayFirst()
{
    QFETCH(QList<QDate>, clicks);
    QFETCH(QDate, start);
    QFETCH(QDate, end);

    std::optional<std::optional<DateRange>> answer;
    DateRangeDialogOptions options;
    options.firstDate = first;
    options.lastDate = last;
    options.today = QDate(2025, 2, 11);
    QCoro::Task<> waiting = into(answer, showDateRangeDialog(_page, options));
    QCOMPARE(_navigator->top()->objectName(), QStringLiteral("dateRangeDialog"));
    QVERIFY(!button("ok")->isEnabled());
    for (const QDate day : clicks)
        clickDay(day);
    QVERIFY(button("ok")->isEnabled());
    QTest::mouseClick(button("ok"), Qt::LeftButton);
    QCoro::waitFor(std::move(waiting));
    // Checks both layers before they are dereferenced; QVERIFY returns from the function when it
    // fails.
    QVERIFY(answer && *answer);
    QCOMPARE((*answer)->start, start);
    QCOMPARE((*answer)->end, end);
}

void TestDateDialogs::rangeMarksToday()
{
    std::optional<std::optional<DateRange>> answer;
    // QColor takes the number as RGB and leaves it opaque: red 21, green 101, blue 192.
    const QColor accent(0x1565C0);
    const QDate today(2025, 2, 11);
    DateRangeDialogOptions options;
    options.firstDate = first;
    options.lastDate = last;
    options.accent = accent;
    options.today = today;
    QCoro::Task<> waiting = into(answer, showDateRangeDialog(_page, options));
    CalendarView *view = calendar();
    // The options name no initial day, so the month shown follows from today.
    QCOMPARE(view->shownMonth(), QDate(2025, 2, 1));
    // Grabbed before any pick, so no chosen range can add accent pixels to either cell.
    const QImage image = view->grab().toImage();
    QVERIFY(pixelsNear(image, view->dayRect(today), accent) > 20);
    // The day after today must show no accent at all, which ties the mark to today's cell alone.
    QCOMPARE(pixelsNear(image, view->dayRect(today.addDays(1)), accent), 0);

    // Space picks the focused day, which starts on today.
    QTest::keyClick(view, Qt::Key_Space);
    // Up moves from 11 to 4 February. The second Space picks that day, so the later day was picked
    // first and the answer still runs from the 4th to the 11th.
    QTest::keyClick(view, Qt::Key_Up);
    QTest::keyClick(view, Qt::Key_Space);
    QTest::keyClick(view, Qt::Key_Return);
    QCoro::waitFor(std::move(waiting));
    QVERIFY(answer && *answer);
    QCOMPARE((*answer)->start, today.addDays(-7));
    QCOMPARE((*answer)->end, today);
}

void TestDateDialogs::timeReachesEveryMinuteOfTheDay_data()
{
    QTest::addColumn<QTime>("initial");
    QTest::addColumn<Keys>("hourKeys");
    QTest::addColumn<QString>("hourTyped");
    QTest::addColumn<Keys>("minuteKeys");
    QTest::addColumn<QString>("minuteTyped");
    QTest::addColumn<QTime>("expected");

    QTest::newRow("kept") << QTime(9, 30) << Keys{} << QString() << Keys{} << QString() << QTime(9, 30);
    QTest::newRow("typed midnight") << QTime(9, 30) << Keys{} << "00" << Keys{} << "00" << QTime(0, 0);
    QTest::newRow("typed last minute") << QTime(9, 30) << Keys{} << "23" << Keys{} << "59" << QTime(23, 59);
    // Each field wraps by itself. The hour goes from 0 to 23 and then the minute from 0 to 59
    // without taking an hour away, or the result would be 22:59.
    QTest::newRow("down wraps to the last minute")
        << QTime(0, 0) << Keys{Qt::Key_Down} << QString() << Keys{Qt::Key_Down} << QString() << QTime(23, 59);
    // The same upwards: 23 to 0, then 59 to 0, with nothing carried into the hour.
    QTest::newRow("up wraps to midnight")
        << QTime(23, 59) << Keys{Qt::Key_Up} << QString() << Keys{Qt::Key_Up} << QString() << QTime(0, 0);
    // An invalid time opens the dialog at 00:00.
    QTest::newRow("no time given") << QTime() << Keys{} << QString() << Keys{} << QString() << QTime(0, 0);
    // The 2 is accepted, the 4 would make 24 and is refused, so the hour stays at 2 while the
    // minute keeps its 30.
    QTest::newRow("hour 24 refused") << QTime(9, 30) << Keys{} << "24" << Keys{} << QString() << QTime(2, 30);
}

void TestDateDialogs::timeReachesEveryMinuteOfTheDay()
{
    QFETCH(QTime, initial);
    QFETCH(Keys, hourKeys);
    QFETCH(QString, hourTyped);
    QFETCH(Keys, minuteKeys);
    QFETCH(QString, minuteTyped);
    QFETCH(QTime, expected);

    std::optional<std::optional<QTime>> answer;
    TimeDialogOptions options;
    options.initialTime = initial;
    QCoro::Task<> waiting = into(answer, showTimeDialog(_page, options));
    QCOMPARE(_navigator->top()->objectName(), QStringLiteral("timeDialog"));
    auto *hour = _navigator->top()->findChild<QSpinBox *>(QStringLiteral("hour"));
    auto *minute = _navigator->top()->findChild<QSpinBox *>(QStringLiteral("minute"));
    // Presses the keys first and types afterwards. With no keys and no text the field keeps the
    // value it opened with.
    const auto enter = [](QSpinBox *box, const Keys &keys, const QString &typed) {
        for (const int key : keys)
            QTest::keyClick(box, Qt::Key(key));
        if (!typed.isEmpty()) {
            // Selects the old text so that the typed digits replace it instead of being added to
            // it.
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(box, typed);
        }
    };
    enter(hour, hourKeys, hourTyped);
    enter(minute, minuteKeys, minuteTyped);
    QTest::mouseClick(button("ok"), Qt::LeftButton);
    QCoro::waitFor(std::move(waiting));
    QCOMPARE(answer, std::optional<std::optional<QTime>>(expected));
}

QTEST_MAIN(TestDateDialogs)
#include "test_date_dialogs.moc"
