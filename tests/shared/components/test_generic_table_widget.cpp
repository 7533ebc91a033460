// The generic table: sorting, row actions, the actions column, copying,
// scrolling and long texts wrapped within their cells.
#include "shared/components/generic_table_widget.h"
#include "shared/components/scroll_indicator_painter.h"
#include "support/recorders.h"
#include "widgets/text/wrapped_text.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextLayout>

#include <cmath>

namespace {

// The three rows tell text order from number order: as text "10" < "2" < "9", as numbers 2 < 9 <
// 10. The names are already in alphabetical order as handed in (nine, ten, two), so an ascending
// sort on the second column gives this very order back.
QList<QVariantList> numberRows()
{
    return {{QStringLiteral("9"), QStringLiteral("nine")},
            {QStringLiteral("10"), QStringLiteral("ten")},
            {QStringLiteral("2"), QStringLiteral("two")}};
}

// Reads the rows through shownRow, so the result follows the order on screen and not the order
// handed in. A row without cells gives an empty string, since value(0) falls back to an invalid
// QVariant.
QStringList firstCells(const GenericTableWidget &table)
{
    QStringList cells;
    for (int position = 0; position < table.rowCount(); ++position)
        cells.append(table.shownRow(position).value(0).toString());
    return cells;
}

// Rows are numbered from 0, so the first cell of a row equals its index as handed in. A count of 0
// gives an empty list.
QList<QVariantList> manyRows(int count)
{
    QList<QVariantList> rows;
    for (int row = 0; row < count; ++row)
        rows.append({QString::number(row), QStringLiteral("Row %1").arg(row)});
    return rows;
}

// The box around the dark pixels (text) of the shot within `area`; empty when there are none.
QRect darkInk(const QImage &shot, const QRect &area)
{
    QRect ink;
    // Clipping to the shot keeps pixel() within the image when the area reaches past its edge. The
    // coordinates are used as image pixels, so the area must be in the same scale as the shot.
    const QRect inside = area & shot.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (QColor(shot.pixel(x, y)).lightness() < 128)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

// Mouse input goes to the part of the table under the point.
QPair<QWidget *, QPoint> under(QWidget *table, QPoint point)
{
    // QTest hands an event straight to the widget it is given and does no hit test of its own. The
    // deepest visible child is therefore looked up here; over bare table there is none, and the
    // table itself takes the event.
    QWidget *target = table->childAt(point);
    if (!target)
        target = table;
    // The point comes in table coordinates, but the event needs those of its target. For the table
    // itself the mapping changes nothing.
    return {target, target->mapFrom(table, point)};
}

// The point is in table coordinates, as headerCellRect and cellRect give them. Press and release
// both go to the widget found before the press.
void tap(QWidget *table, QPoint point)
{
    const auto [target, at] = under(table, point);
    QTest::mouseClick(target, Qt::LeftButton, {}, at);
}

void longPress(QWidget *table, QPoint point)
{
    const auto [target, at] = under(table, point);
    QTest::mousePress(target, Qt::LeftButton, {}, at);
    // qWait keeps the event loop running, so a timer started by the press can fire while the
    // button is still down. The extra 150 ms leave room for a late timer; a release before
    // longPressMs would end the press too early.
    QTest::qWait(GenericTableWidget::longPressMs + 150);
    QTest::mouseRelease(target, Qt::LeftButton, {}, at);
}

} // namespace

// QTest runs the private slots as tests and calls init and cleanup around each one, once per data
// row where a slot has a _data partner. Each run thus starts with a new window and an empty
// message record, and no table outlives its run.
class TestGenericTableWidget : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void sortsByTheTextFormAndFlipsOnTheSecondTap();
    void rowActionsTravelWithTheirRows_data();
    void rowActionsTravelWithTheirRows();
    void rebuildKeepsTheSortStateButNotTheOrder();
    void actionsColumnHasNoTitleNoSortAndRightAlignedCells();
    void scrollIndicatorFromSixRows_data();
    void scrollIndicatorFromSixRows();
    void longPressCopiesACellOrTheRow();
    void shadowsFollowTheScrollPosition();
    void badgeColourDefaultsToBlue();
    void longWordsWrapWithinTheirCell_data();
    void longWordsWrapWithinTheirCell();
    void wrappedLinesHoldTheWholeText_data();
    void wrappedLinesHoldTheWholeText();
    void badgeTextFitsWhenThereIsRoom_data();
    void badgeTextFitsWhenThereIsRoom();
    void indicatorThumb_data();
    void indicatorThumb();
    void indicatorRepaintsForAnotherControllerOrColour();

private:
    // Being no slot, this is not run as a test. The returned table belongs to _window, so callers
    // must not delete it, and the pointer is good until cleanup.
    GenericTableWidget *make(QStringList titles, std::optional<QList<GenericTableWidget::RowAction>> actions,
                             QList<QVariantList> rows, GenericTableOptions options = {});

    std::unique_ptr<QWidget> _window;
    std::unique_ptr<RecordingMessenger> _messenger;
};

void TestGenericTableWidget::init()
{
    // The recorder is put in place before any table exists, so messages from the whole life of a
    // table land in it. setApplication gets a bare pointer; ownership stays with _messenger.
    _messenger = std::make_unique<RecordingMessenger>();
    Messenger::setApplication(_messenger.get());
    _window = std::make_unique<QWidget>();
    _window->resize(1200, 600);
}

void TestGenericTableWidget::cleanup()
{
    // The order matters: the window takes its tables with it while the messenger still exists,
    // then the application pointer is cleared, and only then is the recorder freed. Left to the
    // members' own destruction, the messenger would go first, as the one declared last.
    _window.reset();
    Messenger::setApplication(nullptr);
    _messenger.reset();
}

GenericTableWidget *TestGenericTableWidget::make(QStringList titles,
                                                 std::optional<QList<GenericTableWidget::RowAction>> actions,
                                                 QList<QVariantList> rows, GenericTableOptions options)
{
    auto *table = new GenericTableWidget(std::move(titles), std::move(actions), std::move(rows), std::move(options),
                                         _window.get());
    // The table takes the size the window has at this moment, with no layout to adjust it later. A
    // test that needs another size must resize the window before calling make.
    table->resize(_window->size());
    _window->show();
    // Cell positions and grabs are only meaningful once the window is up, hence the wait. A window
    // that is not exposed in time gives a warning only, and the test goes on.
    if (!QTest::qWaitForWindowExposed(_window.get()))
        qWarning("window not exposed");
    return table;
}

void TestGenericTableWidget::sortsByTheTextFormAndFlipsOnTheSecondTap()
{
    GenericTableWidget *table = make({QStringLiteral("Number"), QStringLiteral("Name")}, std::nullopt, numberRows());
    QCOMPARE(firstCells(*table), QStringList({"9", "10", "2"}));
    // Before any tap there is no sort column at all, which is distinct from column 0, and the rows
    // stand as handed in.
    QCOMPARE(table->sortColumnIndex(), std::nullopt);

    tap(table, table->headerCellRect(0).center());
    QCOMPARE(firstCells(*table), QStringList({"10", "2", "9"}));
    QCOMPARE(table->sortColumnIndex(), 0);
    QVERIFY(table->sortAscending());

    tap(table, table->headerCellRect(0).center());
    QCOMPARE(firstCells(*table), QStringList({"9", "2", "10"}));
    QVERIFY(!table->sortAscending());

    // Another column starts ascending again.
    tap(table, table->headerCellRect(1).center());
    QCOMPARE(table->sortColumnIndex(), 1);
    QVERIFY(table->sortAscending());
    QCOMPARE(firstCells(*table), QStringList({"9", "10", "2"})); // nine, ten, two
}

void TestGenericTableWidget::rowActionsTravelWithTheirRows_data()
{
    // An unset list and a list shorter than the rows are separate cases, so -1 stands for the
    // unset one.
    QTest::addColumn<int>("actionCount"); // -1: no actions at all
    QTest::addColumn<QStringList>("tappedFirstToLast");
    // After sorting the shown order is 10, 2, 9 (rows 1, 2, 0 as handed in).
    QTest::newRow("an action per row") << 3 << QStringList({"10", "2", "9"});
    // The two actions belong to rows 0 and 1, "9" and "10". Shown as 10, 2, 9, the middle row has
    // none, so tapping downwards records "10" and then "9".
    QTest::newRow("fewer actions than rows") << 2 << QStringList({"10", "9"});
    QTest::newRow("no actions") << -1 << QStringList();
}

void TestGenericTableWidget::rowActionsTravelWithTheirRows()
{
    QFETCH(int, actionCount);
    QFETCH(QStringList, tappedFirstToLast);
    QStringList tapped;
    std::optional<QList<GenericTableWidget::RowAction>> actions;
    // For -1 the optional stays unset. Otherwise emplace creates the list first, as append needs
    // one to work on.
    if (actionCount >= 0) {
        actions.emplace();
        const QList<QVariantList> rows = numberRows();
        // Each action holds its row's number by value, so what it records shows which row it was
        // handed in for, wherever that row is now. The count must not exceed the three rows,
        // because it indexes into them.
        for (int row = 0; row < actionCount; ++row)
            actions->append([&tapped, id = rows[row][0].toString()] { tapped.append(id); });
    }
    GenericTableWidget *table = make({QStringLiteral("Number"), QStringLiteral("Name")}, actions, numberRows());
    // Sorting comes before the row taps; without it the shown order would equal the given one, and
    // actions tied to positions would pass as well.
    tap(table, table->headerCellRect(0).center());
    for (int position = 0; position < table->rowCount(); ++position)
        tap(table, table->cellRect(position, 1).center());
    QCOMPARE(tapped, tappedFirstToLast);
}

void TestGenericTableWidget::rebuildKeepsTheSortStateButNotTheOrder()
{
    GenericTableWidget *table = make({QStringLiteral("Number"), QStringLiteral("Name")}, std::nullopt, numberRows());
    // Two taps leave column 0 sorted descending, a state that differs from the initial one in both
    // column and direction.
    tap(table, table->headerCellRect(0).center());
    tap(table, table->headerCellRect(0).center());
    table->setData({QStringLiteral("Number"), QStringLiteral("Name")}, std::nullopt,
                   {{QStringLiteral("1"), QStringLiteral("one")}, {QStringLiteral("3"), QStringLiteral("three")}});
    // Descending order would show 3 before 1. Seeing 1, 3 proves that setData leaves the new rows
    // as given, although the sort column and direction are still reported.
    QCOMPARE(firstCells(*table), QStringList({"1", "3"}));
    QCOMPARE(table->sortColumnIndex(), 0);
    QVERIFY(!table->sortAscending());
}

void TestGenericTableWidget::actionsColumnHasNoTitleNoSortAndRightAlignedCells()
{
    // The title is matched whatever its case and the blanks around it, but the word must be whole:
    // the singular does not count.
    QVERIFY(GenericTableWidget::isActionsColumn(QStringLiteral(" Actions ")));
    QVERIFY(GenericTableWidget::isActionsColumn(QStringLiteral("ACTIONS")));
    QVERIFY(!GenericTableWidget::isActionsColumn(QStringLiteral("Action")));

    // The button is created without a parent and handed over inside a QVariant. The position check
    // further down relies on the table having placed it under one of its own widgets, which also
    // ties its life to the window.
    auto *edit = new QPushButton(QStringLiteral("Edit"));
    GenericTableOptions options;
    options.allowWidgets = true;
    GenericTableWidget *table = make({QStringLiteral("Name"), QStringLiteral(" Actions ")}, std::nullopt,
                                     {{QStringLiteral("Ada"), QVariant::fromValue<QWidget *>(edit)}}, options);
    tap(table, table->headerCellRect(1).center());
    QCOMPARE(table->sortColumnIndex(), std::nullopt);

    // The header of the actions column is the bare main colour: no text, no icon.
    const QImage shot = table->grab().toImage();
    // Counts the light pixels, as header titles are drawn light on the main colour. Four pixels
    // are left out along each edge so that borders do not count.
    auto inkIn = [&shot](const QRect &cell) {
        int ink = 0;
        for (int y = cell.top() + 4; y < cell.bottom() - 4; ++y) {
            for (int x = cell.left() + 4; x < cell.right() - 4; ++x)
                ink += QColor(shot.pixel(x, y)).lightness() > 200 ? 1 : 0;
        }
        return ink;
    };
    // The titled column serves as a control: it shows that the threshold does find a title, so the
    // 0 for the actions column means something.
    QVERIFY(inkIn(table->headerCellRect(0)) > 0);
    QCOMPARE(inkIn(table->headerCellRect(1)), 0);

    // The widget sits at the right edge of its cell's inner space.
    QCOMPARE(edit->parentWidget()->mapTo(table, edit->geometry().topRight()).x(), table->cellRect(0, 1).right() - 12);
    QVERIFY(edit->isVisible());
}

void TestGenericTableWidget::scrollIndicatorFromSixRows_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("shown");
    QTest::newRow("none") << 0 << false;
    // Five and six rows stand on either side of the limit, so a shift by one in either direction
    // fails a row.
    QTest::newRow("five") << 5 << false;
    QTest::newRow("six") << 6 << true;
}

void TestGenericTableWidget::scrollIndicatorFromSixRows()
{
    QFETCH(int, rows);
    QFETCH(bool, shown);
    GenericTableWidget *table = make({QStringLiteral("Id"), QStringLiteral("Name")}, std::nullopt, manyRows(rows));
    QCOMPARE(table->showsScrollIndicator(), shown);
}

void TestGenericTableWidget::longPressCopiesACellOrTheRow()
{
    GenericTableWidget *table =
        make({QStringLiteral("Name"), QStringLiteral("City")}, std::nullopt,
             {{QStringLiteral("Ada"), QStringLiteral("London"), QStringLiteral("extra")}, {12, 4.5}});
    // The second row holds numbers, not strings, so this also checks that a cell is copied in its
    // text form: 12 becomes "12".
    longPress(table, table->cellRect(1, 0).center());
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("12"));
    // Exactly one bar per press: a press that reported both the cell and the row would show here.
    QCOMPARE(_messenger->bars.size(), 1);
    QCOMPARE(_messenger->bars.last().text, QStringLiteral("Copied: 12"));

    // The row's margin, left of its first cell: the whole row, cells beyond the titles too.
    const QRect row = table->rowRect(0);
    // Three pixels in from the row's left edge lies before the first cell, so the press hits the
    // row but no cell. The row has three values under two titles, and the third must be copied
    // too.
    longPress(table, QPoint(row.left() + 3, row.center().y()));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Ada | London | extra"));
    QCOMPARE(_messenger->bars.last().text, QStringLiteral("Row copied: Ada | London | extra"));
    QCOMPARE(_messenger->bars.size(), 2);
}

void TestGenericTableWidget::shadowsFollowTheScrollPosition()
{
    GenericTableWidget *table = make({QStringLiteral("Id"), QStringLiteral("Name")}, std::nullopt, manyRows(60));
    QVERIFY(!table->topShadowShown());
    QVERIFY(table->bottomShadowShown());
    QScrollBar *bar = table->verticalScrollBar();
    // The later steps need a table that really scrolls. With a maximum of 0 the half-way position
    // would equal the start, and no shadow change could be seen.
    QVERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum() / 2);
    QVERIFY(table->topShadowShown());
    QVERIFY(table->bottomShadowShown());
    bar->setValue(bar->maximum());
    QVERIFY(!table->bottomShadowShown());
    bar->setValue(0);
    QVERIFY(!table->topShadowShown());
    QVERIFY(table->bottomShadowShown());
}

void TestGenericTableWidget::badgeColourDefaultsToBlue()
{
    GenericTableOptions options;
    // Column 1 is a badge column without a colour of its own and gets the default; column 2 has an
    // entry, which must win over it.
    options.badgeColumns = {1, 2};
    options.badgeColors = {{2, QColor(Qt::green)}};
    QCOMPARE(GenericTableWidget::badgeColor(options, 1), QColor::fromRgba(0xFF2196F3));
    QCOMPARE(GenericTableWidget::badgeColor(options, 2), QColor(Qt::green));
}

void TestGenericTableWidget::longWordsWrapWithinTheirCell_data()
{
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::addColumn<QString>("text");

    // Two directions times two texts give four rows. One text is a single unbroken word, the other
    // has a long word after short ones, so breaking at blanks and inside a word are both met.
    for (const auto &[name, direction] : {std::pair{"ltr", Qt::LeftToRight}, std::pair{"rtl", Qt::RightToLeft}}) {
        QTest::addRow("e-mail, %s", name) << direction << QStringLiteral("orders@northernlightsbakery.example");
        QTest::addRow("subject with an address, %s", name)
            << direction << QStringLiteral("Email bounces from harbordental.example");
    }
}

// A word wider than its cell (an e-mail address, a host name) breaks inside
// itself: all of it is drawn within the cell, on lines the row grows to hold,
// and nothing spills into the cells beside it.
void TestGenericTableWidget::longWordsWrapWithinTheirCell()
{
    QFETCH(Qt::LayoutDirection, direction);
    QFETCH(QString, text);
    // Direction and size are set on the window before make, since the table inherits the one and
    // copies the other. The narrow 480 pixels, shared by three columns, are what make the texts
    // too wide.
    _window->setLayoutDirection(direction);
    _window->resize(480, 400);
    GenericTableWidget *table = make({QStringLiteral("Before"), QStringLiteral("Email"), QStringLiteral("After")},
                                     std::nullopt, {{QString(), text, QString()}}, {});
    const QRect cell = table->cellRect(0, 1);
    QFont font = table->font();
    font.setPixelSize(13);
    // The cell's padding of 12 pixels on each side is taken off, leaving the width the text is
    // wrapped to.
    const int inner = cell.width() - 24;
    // Guards the test itself: with a font narrow enough for the text to fit on one line, the
    // checks below would prove nothing about wrapping.
    QVERIFY2(QFontMetrics(font).horizontalAdvance(text) > inner, "the text must be wider than its cell");

    const QImage shot = table->grab().toImage();
    // The cells on both sides are empty, so dark pixels in the row can only come from the long
    // text. The row's last pixel line is left out so that nothing drawn there is taken for text.
    const QRect ink = darkInk(shot, table->rowRect(0).adjusted(0, 0, 0, -1));
    QVERIFY(!ink.isEmpty());
    QVERIFY2(cell.contains(ink), qPrintable(QStringLiteral("ink %1,%2 %3x%4 outside the cell %5,%6 %7x%8")
                                                .arg(ink.x())
                                                .arg(ink.y())
                                                .arg(ink.width())
                                                .arg(ink.height())
                                                .arg(cell.x())
                                                .arg(cell.y())
                                                .arg(cell.width())
                                                .arg(cell.height())));
    QVERIFY(darkInk(shot, table->cellRect(0, 0)).isEmpty());
    QVERIFY(darkInk(shot, table->cellRect(0, 2)).isEmpty());
    // Two lines or more, and the row holds them all.
    QVERIFY(ink.height() > QFontMetrics(font).height());
    // Without its 16 pixels of vertical padding the cell must be at least as high as the wrapped
    // text. This ties the row height to the same measure that WrappedText gives for this font and
    // width.
    QVERIFY(cell.height() - 16 >= WrappedText::height(text, font, inner));
}

void TestGenericTableWidget::wrappedLinesHoldTheWholeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("fits") << QStringLiteral("Ann Keller") << 400 << QStringList{QStringLiteral("Ann Keller")};
    // The blank at the break stays at the end of the first line, so that the lines joined together
    // give the text back unchanged.
    QTest::newRow("at the blank") << QStringLiteral("Harbor Dental Group") << 110
                                  << QStringList{QStringLiteral("Harbor Dental "), QStringLiteral("Group")};
    // An empty list means that the exact breaks are not fixed, as they depend on the font; the
    // test then asks only for more than one line.
    QTest::newRow("inside a long word") << QStringLiteral("office@harbordental.example") << 90 << QStringList{};
}

// Lines break at blanks where the words fit, inside a word only where it does
// not; no line is wider than the width, and together they are the whole text.
void TestGenericTableWidget::wrappedLinesHoldTheWholeText()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QStringList, lines);
    QFont font = QApplication::font();
    font.setPixelSize(13);
    QTextLayout layout(text, font);
    // The option decides where lines may break, so it must be set before the text is laid out.
    layout.setTextOption(WrappedText::option(Qt::AlignHCenter));
    // Besides returning the size, this fills the layout with the lines that the loop below reads.
    const QSizeF size = WrappedText::layOut(layout, width);
    QStringList laid;
    for (int index = 0; index < layout.lineCount(); ++index) {
        const QTextLine line = layout.lineAt(index);
        QVERIFY(line.naturalTextWidth() <= width);
        laid << text.mid(line.textStart(), line.textLength());
    }
    // Joining without a separator shows both a lost and a repeated character at a break.
    QCOMPARE(laid.join(QString()), text);
    if (!lines.isEmpty())
        QCOMPARE(laid, lines);
    else
        QVERIFY(laid.size() > 1);
    // The height is a whole number of pixels, rounded up so that the last line is not cut: 33.2
    // would become 34.
    QCOMPARE(WrappedText::height(text, font, width), int(std::ceil(size.height())));
}

void TestGenericTableWidget::badgeTextFitsWhenThereIsRoom_data()
{
    QTest::addColumn<QString>("text");
    for (const char *text : {"OPEN", "CLOSED", "WAITING", "IN_PROGRESS", "High", "Low", "Urgent", "account_access"})
        QTest::newRow(text) << QString::fromLatin1(text);
}

// A badge with room for its text shows all of it, whatever the fractions of its advance.
void TestGenericTableWidget::badgeTextFitsWhenThereIsRoom()
{
    QFETCH(QString, text);
    // Sizes and bold type vary the text's advance, so different fractions of a pixel are met. A
    // width rounded down would cut a text that has room.
    for (int pixels : {11, 12, 13}) {
        QFont font = QApplication::font();
        font.setPixelSize(pixels);
        font.setBold(true);
        // A limit of 1000 is far more than these texts need. The badge must then keep the full
        // text and stay narrower than the limit, so its width follows the text.
        const GenericTableWidget::Badge roomy = GenericTableWidget::badgeFor(text, font, 1000);
        QCOMPARE(roomy.text, text);
        QVERIFY(roomy.width < 1000);
        // Four pixels less than the badge needs force a cut. If the roomy badge were 60 wide, this
        // one would be exactly 56, with its text ending in an ellipsis.
        const GenericTableWidget::Badge narrow = GenericTableWidget::badgeFor(text, font, roomy.width - 4);
        QCOMPARE(narrow.width, roomy.width - 4);
        QVERIFY(narrow.text.endsWith(QChar(0x2026)));
    }
}

void TestGenericTableWidget::indicatorThumb_data()
{
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("offset");
    QTest::addColumn<double>("visible");
    QTest::addColumn<double>("maxExtent");
    QTest::addColumn<bool>("drawn");
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("length");
    // With nothing to scroll there is no thumb, and the last two columns are not looked at.
    QTest::newRow("cannot scroll") << 400.0 << 0.0 << 400.0 << 0.0 << false << 0.0 << 0.0;
    // The length is the track times visible / maxExtent: 400 * 200 / 800 = 100.
    QTest::newRow("at the start") << 400.0 << 0.0 << 200.0 << 800.0 << true << 0.0 << 100.0;
    // The top is the track times offset / maxExtent: 400 * 400 / 800 = 200.
    QTest::newRow("half way") << 400.0 << 400.0 << 200.0 << 800.0 << true << 200.0 << 100.0;
    // The same sum gives a top of 400, past the track, so it is held at 400 - 100 = 300 and the
    // thumb ends flush with the track.
    QTest::newRow("at the end") << 400.0 << 800.0 << 200.0 << 800.0 << true << 300.0 << 100.0;
    // The plain length would be 400 * 10 / 800 = 5, which is raised to the minimum of 20.
    QTest::newRow("short thumb held at 20") << 400.0 << 0.0 << 10.0 << 800.0 << true << 0.0 << 20.0;
    // The plain length of 2400 is held at the track's 400. That leaves no room to move, so the top
    // is 0 in spite of the offset of 50.
    QTest::newRow("visible above the extent") << 400.0 << 50.0 << 600.0 << 100.0 << true << 0.0 << 400.0;
    // The track's own length wins over the minimum of 20; otherwise the thumb would stick out of a
    // track of 10.
    QTest::newRow("track below 20") << 10.0 << 0.0 << 10.0 << 800.0 << true << 0.0 << 10.0;
}

void TestGenericTableWidget::indicatorThumb()
{
    QFETCH(double, height);
    QFETCH(double, offset);
    QFETCH(double, visible);
    QFETCH(double, maxExtent);
    QFETCH(bool, drawn);
    const std::optional<QRectF> thumb =
        ScrollIndicatorPainter::thumbRect(QSizeF(4, height), offset, visible, maxExtent);
    QCOMPARE(thumb.has_value(), drawn);
    if (!thumb)
        return;
    // QTEST compares with the named column of the current data row, so top and length need no
    // QFETCH.
    QTEST(thumb->top(), "top");
    QTEST(thumb->height(), "length");
    QCOMPARE(thumb->width(), 4.0);
}

void TestGenericTableWidget::indicatorRepaintsForAnotherControllerOrColour()
{
    // Both bars are in the same default state, so the last check can pass only if the painters
    // compare which bar they hold, not its values.
    QScrollBar first, second;
    const ScrollIndicatorPainter painter(&first, Qt::red);
    QVERIFY(!ScrollIndicatorPainter(&first, Qt::red).shouldRepaint(painter));
    QVERIFY(ScrollIndicatorPainter(&first, Qt::blue).shouldRepaint(painter));
    QVERIFY(ScrollIndicatorPainter(&second, Qt::red).shouldRepaint(painter));
}

// Supplies main with a QApplication, which the widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestGenericTableWidget)
#include "test_generic_table_widget.moc"
