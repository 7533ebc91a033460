// The month calendar: the grid's weeks and columns for each first day of the
// week, the range and its paging limits, taps inside and outside the range
// and the month, the mirrored grid, and the markers asked for each day.
#include "widgets/calendar/month_calendar.h"

#include <QAbstractButton>
#include <QHash>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

// Checks the month calendar on two levels: the date rules of MonthGrid with plain dates, and a
// MonthCalendar widget built from a range and a start day. Tests that tap or read pixels size the
// calendar, show it and wait for exposure first, because they work from the boxes dayRect() gives.
// Taps go through click(), which sends a mouse event to the child under the day's box, and results
// are read back through signal spies and getters. The default locale is process-wide state that
// several tests set before building their calendar, and cleanup() puts it back afterwards.
class TestMonthCalendar : public QObject {
    Q_OBJECT
private slots:
    void cleanup();

    void gridWeeks_data();
    void gridWeeks();
    void weekdaysAndWeekends();
    void pagingStopsAtTheRange_data();
    void pagingStopsAtTheRange();
    void focusedDayIsClamped();
    void firstDayOfWeekFromTheLocale_data();
    void firstDayOfWeekFromTheLocale();
    void tapsSelectDaysOfTheRangeOnly();
    void hiddenNeighbourDays();
    void mirroredInRightToLeft();
    void markersAskedForDaysOfTheRange();
    void markersDrawnInEachDaysColours();

private:
    static void click(MonthCalendar &calendar, QDate day);
};

void TestMonthCalendar::cleanup()
{
    // Runs after each data row too, so ar_EG from one row can't decide the week start of a later
    // calendar.
    QLocale::setDefault(QLocale::c());
}

void TestMonthCalendar::click(MonthCalendar &calendar, QDate day)
{
    // The box is in the calendar's coordinates and is empty for a day that isn't drawn, so this is
    // checked before its centre is used. The ISO date becomes the failure text.
    const QRect box = calendar.dayRect(day);
    QVERIFY2(!box.isEmpty(), qPrintable(day.toString(Qt::ISODate)));
    QWidget *grid = calendar.childAt(box.center());
    QVERIFY(grid);
    // The event goes to the child itself, in its own coordinates, hence mapFrom(). A failed check
    // above returns from this helper alone: the test is marked failed, but its caller runs on.
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->mapFrom(&calendar, box.center()));
}

// The month column may hold whichever day of the month: the rows pass the 12th, 31st, 1st, 10th
// and 29th. With Sunday first, March 2025 takes 6 days of February, its own 31 and 5 of April,
// which is 42 cells or six weeks.
void TestMonthCalendar::gridWeeks_data()
{
    QTest::addColumn<QDate>("month");
    QTest::addColumn<int>("firstDayOfWeek");
    QTest::addColumn<QDate>("firstShown");
    QTest::addColumn<QDate>("lastShown");
    // March 2025 starts on a Saturday and ends on a Monday.
    QTest::newRow("Sunday first") << QDate(2025, 3, 12) << int(Qt::Sunday) << QDate(2025, 2, 23) << QDate(2025, 4, 5);
    QTest::newRow("Monday first") << QDate(2025, 3, 31) << int(Qt::Monday) << QDate(2025, 2, 24) << QDate(2025, 4, 6);
    // 1 March is itself a Saturday, so the grid begins on it; 31 days and 4 of April make 35
    // cells, five weeks.
    QTest::newRow("Saturday first: no day before")
        << QDate(2025, 3, 1) << int(Qt::Saturday) << QDate(2025, 3, 1) << QDate(2025, 4, 4);
    // February 2026 fills four whole weeks from a Sunday.
    QTest::newRow("four weeks") << QDate(2026, 2, 10) << int(Qt::Sunday) << QDate(2026, 2, 1) << QDate(2026, 2, 28);
    // 1 February 2024 is a Thursday, so three days of January lead, then come 29 days and three of
    // March: 35 cells.
    QTest::newRow("leap February") << QDate(2024, 2, 29) << int(Qt::Monday) << QDate(2024, 1, 29) << QDate(2024, 3, 3);
}

void TestMonthCalendar::gridWeeks()
{
    QFETCH(QDate, month);
    QFETCH(int, firstDayOfWeek);
    QFETCH(QDate, firstShown);
    QFETCH(QDate, lastShown);
    const QList<QDate> days = MonthGrid::days(month, Qt::DayOfWeek(firstDayOfWeek));
    QCOMPARE(days.first(), firstShown);
    QCOMPARE(days.last(), lastShown);
    QCOMPARE(days.size() % 7, 0);
    // Both ends count, hence the + 1: 1 to 28 February 2026 lie 27 days apart and need 28 entries.
    // A day left out in the middle would make the list too short even with both ends right.
    QCOMPARE(firstShown.daysTo(lastShown) + 1, days.size());
    QCOMPARE(days.first().dayOfWeek(), firstDayOfWeek);
}

void TestMonthCalendar::weekdaysAndWeekends()
{
    const QList<Qt::DayOfWeek> fromSaturday = MonthGrid::weekdays(Qt::Saturday);
    QCOMPARE(fromSaturday.first(), Qt::Saturday);
    QCOMPARE(fromSaturday[1], Qt::Sunday);
    QCOMPARE(fromSaturday.last(), Qt::Friday);
    QCOMPARE(MonthGrid::weekdays(Qt::Monday).last(), Qt::Sunday);
    // Qt numbers Monday 1 to Sunday 7, so the comparison holds for 6 and 7. The weekend is
    // expected to be these two days wherever the week starts.
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day)
        QCOMPARE(MonthGrid::isWeekend(Qt::DayOfWeek(day)), day >= Qt::Saturday);
}

void TestMonthCalendar::pagingStopsAtTheRange_data()
{
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<QDate>("month");
    QTest::addColumn<bool>("previous");
    QTest::addColumn<bool>("next");
    QTest::newRow("first month of a range from the 1st")
        << QDate(2020, 1, 1) << QDate(2030, 1, 1) << QDate(2020, 1, 1) << false << true;
    QTest::newRow("the month of the last day")
        << QDate(2020, 1, 1) << QDate(2030, 1, 1) << QDate(2030, 1, 1) << true << false;
    // December 2029 can still go on because the range's last day, 1 January 2030, lies in the next
    // month. One day is enough to make a month reachable.
    QTest::newRow("the month before it") << QDate(2020, 1, 1) << QDate(2030, 1, 1) << QDate(2029, 12, 1) << true
                                         << true;
    QTest::newRow("range inside one month")
        << QDate(2025, 3, 10) << QDate(2025, 3, 20) << QDate(2025, 3, 1) << false << false;
    QTest::newRow("range from mid-month: the month before holds none")
        << QDate(2025, 3, 10) << QDate(2025, 5, 2) << QDate(2025, 3, 1) << false << true;
}

void TestMonthCalendar::pagingStopsAtTheRange()
{
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(QDate, month);
    QFETCH(bool, previous);
    QFETCH(bool, next);
    QCOMPARE(MonthGrid::hasPreviousMonth(month, first), previous);
    QCOMPARE(MonthGrid::hasNextMonth(month, last), next);

    MonthCalendar calendar(first, last, month);
    QCOMPARE(calendar.previousButton()->isEnabled(), previous);
    QCOMPARE(calendar.nextButton()->isEnabled(), next);
    QSignalSpy paged(&calendar, &MonthCalendar::monthChanged);
    // A disabled button ignores click(), so showPreviousMonth() is called as well to check the
    // limit in the method itself. Where paging back is allowed these are two steps, from January
    // 2030 to November 2029.
    calendar.previousButton()->click();
    calendar.showPreviousMonth();
    if (!previous) {
        QCOMPARE(calendar.shownMonth(), MonthGrid::firstOfMonth(month));
        QCOMPARE(paged.size(), 0);
    }
    // Brings the calendar back to the row's month after the steps above. In the rows starting on
    // 10 March, the 1st lies before the range and is clamped to the 10th, which is still in the
    // same month.
    calendar.setFocusedDay(month);
    calendar.showNextMonth();
    QCOMPARE(calendar.shownMonth(),
             next ? MonthGrid::firstOfMonth(month).addMonths(1) : MonthGrid::firstOfMonth(month));
    QVERIFY(MonthGrid::inRange(calendar.focusedDay(), first, last));
}

void TestMonthCalendar::focusedDayIsClamped()
{
    // The start day lies after the range, so the focus falls on the range's last day. The 2024
    // date below lies before it and gives the first.
    MonthCalendar calendar(QDate(2025, 3, 10), QDate(2025, 4, 20), QDate(2026, 1, 1));
    QCOMPARE(calendar.focusedDay(), QDate(2025, 4, 20));
    calendar.setFocusedDay(QDate(2024, 1, 1));
    QCOMPARE(calendar.focusedDay(), QDate(2025, 3, 10));
    // The title follows the clamped day, not the January 2024 that was asked for.
    QCOMPARE(calendar.title(), QStringLiteral("March 2025"));
    calendar.showNextMonth();
    // The label is found by its object name, so a rename breaks this check. Its text is read to
    // see that the label itself was updated on paging.
    QCOMPARE(calendar.findChild<QLabel *>(QStringLiteral("calendarTitle"))->text(), QStringLiteral("April 2025"));
}

void TestMonthCalendar::firstDayOfWeekFromTheLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("firstDayOfWeek");
    QTest::newRow("en_US") << "en_US" << int(Qt::Sunday);
    QTest::newRow("en_GB") << "en_GB" << int(Qt::Monday);
    QTest::newRow("ar_EG") << "ar_EG" << int(Qt::Saturday);
}

void TestMonthCalendar::firstDayOfWeekFromTheLocale()
{
    QFETCH(QString, locale);
    QFETCH(int, firstDayOfWeek);
    // The calendar is given no locale, so the default must be in place before it is built.
    QLocale::setDefault(QLocale(locale));
    MonthCalendar calendar(QDate(2020, 1, 1), QDate(2030, 1, 1), QDate(2025, 3, 5));
    QCOMPARE(int(calendar.firstDayOfWeek()), firstDayOfWeek);
    QCOMPARE(calendar.shownDays().first().dayOfWeek(), firstDayOfWeek);
}

void TestMonthCalendar::tapsSelectDaysOfTheRangeOnly()
{
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    // The range starts on a Monday. With Sunday first, 2 March shares that week, so it has a box
    // to click although it is out of range.
    MonthCalendar calendar(QDate(2025, 3, 3), QDate(2025, 4, 30), QDate(2025, 3, 20));
    calendar.resize(560, calendar.sizeHint().height());
    calendar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&calendar));
    QSignalSpy selected(&calendar, &MonthCalendar::daySelected);

    click(calendar, QDate(2025, 3, 5));
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected[0][0].toDate(), QDate(2025, 3, 5));
    // The signal carries two dates, and tapping a single day puts that day in both.
    QCOMPARE(selected[0][1].toDate(), QDate(2025, 3, 5));
    QCOMPARE(calendar.focusedDay(), QDate(2025, 3, 5));
    // Drawn as selected only when the screen says so.
    QVERIFY(!calendar.selectedDay());

    // Before the range: drawn, not tappable.
    click(calendar, QDate(2025, 3, 2));
    QCOMPARE(selected.size(), 1);

    // A grey day of the next month opens that month.
    click(calendar, QDate(2025, 4, 1));
    QCOMPARE(selected.size(), 2);
    QCOMPARE(calendar.shownMonth(), QDate(2025, 4, 1));
}

void TestMonthCalendar::hiddenNeighbourDays()
{
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    MonthCalendar calendar(QDate(2020, 1, 1), QDate(2030, 1, 1), QDate(2025, 3, 20));
    // Both neighbouring days checked below lie inside the range, so their empty boxes can come
    // only from this setting. 31 March shows that days of the month itself keep theirs.
    calendar.setOutsideDays(MonthCalendar::OutsideDays::Hidden);
    calendar.resize(560, calendar.sizeHint().height());
    calendar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&calendar));
    QVERIFY(calendar.dayRect(QDate(2025, 2, 28)).isEmpty());
    QVERIFY(calendar.dayRect(QDate(2025, 4, 1)).isEmpty());
    QVERIFY(!calendar.dayRect(QDate(2025, 3, 31)).isEmpty());
}

void TestMonthCalendar::mirroredInRightToLeft()
{
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    MonthCalendar calendar(QDate(2020, 1, 1), QDate(2030, 1, 1), QDate(2025, 3, 20));
    calendar.resize(560, calendar.sizeHint().height());
    calendar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&calendar));
    // 2 March 2025 is a Sunday: the first column.
    const QRect leftToRight = calendar.dayRect(QDate(2025, 3, 2));
    QCOMPARE(leftToRight.left(), 0);
    calendar.setLayoutDirection(Qt::RightToLeft);
    // QRect::right() is the last pixel inside the box, so at a width of 560 the column ends at
    // 559. The check is retried because the new direction may reach the layout later.
    QTRY_COMPARE(calendar.dayRect(QDate(2025, 3, 2)).right(), calendar.width() - 1);
    QSignalSpy selected(&calendar, &MonthCalendar::daySelected);
    // 8 March is a Saturday, the seventh column, which now lies at the left edge. A hit test that
    // ignored the mirroring would report Sunday 2 March there.
    click(calendar, QDate(2025, 3, 8));
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected[0][0].toDate(), QDate(2025, 3, 8));
}

void TestMonthCalendar::markersAskedForDaysOfTheRange()
{
    MonthCalendar calendar(QDate(2025, 3, 10), QDate(2025, 3, 20), QDate(2025, 3, 15));
    QList<QDate> asked;
    calendar.setMarkerSource([&asked](QDate day) {
        asked.append(day);
        return DayMarkers{{Qt::red}, day.day() == 15};
    });
    calendar.resize(560, calendar.sizeHint().height());
    calendar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&calendar));
    // Without this the loop below would pass on an empty list, having checked nothing.
    QTRY_VERIFY(!asked.isEmpty());
    for (const QDate &day : asked)
        QVERIFY2(MonthGrid::inRange(day, calendar.firstDay(), calendar.lastDay()), qPrintable(day.toString()));
    QVERIFY(calendar.markersOf(QDate(2025, 3, 15)).more);
    QVERIFY(!calendar.markersOf(QDate(2025, 3, 16)).more);
    // Drawn: the selected day's circle and the "+" marker.
    calendar.setSelectedDay(QDate(2025, 3, 15));
    const QImage shown = calendar.grab().toImage();
    const QRect selected = calendar.dayRect(QDate(2025, 3, 15));
    // The point is near the top of the box, on its middle line. Full red that is not white means
    // the pixel is tinted, while the exact shade stays open.
    QCOMPARE(shown.pixelColor(selected.center().x(), selected.top() + 6).red(), 255);
    QVERIFY(shown.pixelColor(selected.center().x(), selected.top() + 6) != QColor(Qt::white));
}

// Days showing other dots each get their own, and a refresh shows new ones.
void TestMonthCalendar::markersDrawnInEachDaysColours()
{
    const QDate first(2025, 3, 12);
    const QDate second(2025, 3, 13);
    QHash<QDate, DayMarkers> markers{{first, DayMarkers{{Qt::red}}}, {second, DayMarkers{{Qt::blue, Qt::red}}}};
    MonthCalendar calendar(QDate(2025, 3, 1), QDate(2025, 3, 31), QDate(2025, 3, 5));
    // The hash is captured by reference, so the edit further down is what the source returns when
    // asked again. Days not in it get a default DayMarkers from value().
    calendar.setMarkerSource([&markers](QDate day) { return markers.value(day); });
    calendar.resize(560, calendar.sizeHint().height());
    calendar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&calendar));
    // The middle of the dot of the day's row at that place, counted from its start.
    const auto dot = [&calendar, &markers](QDate day, int place) {
        const DayMarkers &shown = markers[day];
        // The "+" takes a place in the row like a dot. The count is read at call time, so 12 March
        // has one place at first and two after the edit below.
        const int count = int(shown.dots.size()) + (shown.more ? 1 : 0);
        const QRect box = calendar.dayRect(day);
        // QRect::center() rounds down: a box from 0 to 79 gives 39, and the + 1 makes it 40. Two
        // dots of size 6 with a gap of 2 would take 14 pixels, so their row would start at 33.
        const int start = box.center().x() + 1 - (count * shown.size + (count - 1) * shown.gap) / 2;
        return calendar.grab().toImage().pixelColor(start + place * (shown.size + shown.gap) + shown.size / 2,
                                                    box.bottom() - 4 - shown.size + shown.size / 2);
    };
    QCOMPARE(dot(first, 0), QColor(Qt::red));
    QCOMPARE(dot(second, 0), QColor(Qt::blue));
    QCOMPARE(dot(second, 1), QColor(Qt::red));

    // Changing the hash tells the calendar nothing, so refresh() has to follow. 13 March is read
    // again to see that its dots stay as they were.
    markers[first] = DayMarkers{{Qt::green}, true};
    calendar.refresh();
    QCOMPARE(dot(first, 0), QColor(Qt::green));
    QCOMPARE(dot(first, 1), QColor(Qt::white)); // the centre of the "+"
    QCOMPARE(dot(second, 0), QColor(Qt::blue));
}

// The .moc include has to stay below, because the Q_OBJECT class is declared in this source file
// and not in a header.
QTEST_MAIN(TestMonthCalendar)
#include "test_month_calendar.moc"
