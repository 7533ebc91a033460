// Shared widgets laid out left to right and right to left: what sits at the
// start edge, what stays one unit and what never overlaps.
#include "platform/picture_label_button.h"
#include "platform/start_edge.h"
#include "platform/titled_page.h"
#include "shared/components/app_bars/details_app_bar.h"
#include "shared/components/app_bars/schedule_app_bar.h"
#include "shared/components/dashboard/dashboard_bar_chart.h"
#include "shared/components/dashboard/dashboard_widget.h"
#include "shared/components/search_field_with_filter.h"
#include "shared/utilities/app_theme.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QToolButton>

namespace {

const QString arabicLabel = QString::fromUtf8("تنزيل الملفات");

// The widget's rectangle in the coordinates of the ancestor.
QRect rectIn(const QWidget *widget, const QWidget *ancestor)
{
    // mapTo() requires the second widget to be a parent, direct or not, of the first.
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

// Distance of the rectangle from the start edge of the ancestor in that direction.
int fromStart(const QRect &rect, const QWidget *ancestor, Qt::LayoutDirection direction)
{
    // QRect::right() is the last column inside the rectangle, hence the extra 1: in a bar 800 wide
    // a button ending at column 784 is 800 - 1 - 784 = 15 from the right edge.
    return direction == Qt::LeftToRight ? rect.left() : ancestor->width() - 1 - rect.right();
}

// The end edge of one direction is the start edge of the other, so the distance is measured with
// the direction turned round.
int fromEnd(const QRect &rect, const QWidget *ancestor, Qt::LayoutDirection direction)
{
    return fromStart(rect, ancestor, direction == Qt::LeftToRight ? Qt::RightToLeft : Qt::LeftToRight);
}

// An arrow's head carries more ink than its shaft: a left-pointing arrow has
// its ink's centre left of the middle.
bool pointsLeft(const QIcon &icon, QSize size)
{
    // Converted to a known format so that each pixel's alpha can be read alike. All positions are
    // compared with the image's own width, so a scaled pixmap gives the same answer.
    const QImage image = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
    double weighted = 0;
    double total = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Each column counts at its centre, x + 0.5, so ink spread evenly over the image
            // averages exactly half the width and does not count as pointing left.
            weighted += qAlpha(image.pixel(x, y)) * (x + 0.5);
            total += qAlpha(image.pixel(x, y));
        }
    // An empty picture has no ink to average; the first condition returns false before the
    // division by zero.
    return total > 0 && weighted / total < image.width() / 2.0;
}

// A page holding the bar on top, shown at that width.
std::unique_ptr<QWidget> shownWith(QWidget *bar, int width = 800)
{
    auto page = std::make_unique<QWidget>();
    auto *column = new QVBoxLayout(page.get());
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(bar);
    column->addStretch();
    page->resize(width, 400);
    page->show();
    QTest::qWait(0);
    return page;
}

} // namespace

Q_DECLARE_METATYPE(Qt::LayoutDirection)

class TestStartEdgeLayout : public QObject {
    Q_OBJECT
private slots:
    // Done once before the first test, so that all widgets here are built and measured under the
    // application's theme.
    void initTestCase() { AppTheme::apply(*qApp); }
    // Several tests turn the whole application round; without this the following rows would start
    // in the direction left behind.
    void cleanup() { QGuiApplication::setLayoutDirection(Qt::LeftToRight); }

    void marginsFollowTheDirection_data();
    void marginsFollowTheDirection();
    void iconButtonKeepsIconBesideItsLabel_data();
    void iconButtonKeepsIconBesideItsLabel();
    void iconButtonHeightDoesNotDependOnTheScript();
    void barsKeepTheirStartAndEndMargins_data();
    void barsKeepTheirStartAndEndMargins();
    void backArrowsPointToTheStartEdge_data();
    void backArrowsPointToTheStartEdge();
    void backArrowTurnsWithItsDirection();
    void searchTextNeverRunsUnderItsEndControls_data();
    void searchTextNeverRunsUnderItsEndControls();
    void chartYearsAreDrawnWhole_data();
    void chartYearsAreDrawnWhole();

private:
    // Not a slot, so QTest does not run it as a test. It fills the table of whichever _data()
    // function calls it.
    static void directionRows();
};

void TestStartEdgeLayout::directionRows()
{
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::newRow("en") << Qt::LeftToRight;
    QTest::newRow("ar") << Qt::RightToLeft;
}

void TestStartEdgeLayout::marginsFollowTheDirection_data()
{
    directionRows();
}

void TestStartEdgeLayout::marginsFollowTheDirection()
{
    QFETCH(Qt::LayoutDirection, direction);
    QWidget owner;
    // Only this widget is turned, not the application, so the margins have to follow the owner of
    // the layout.
    owner.setLayoutDirection(direction);
    auto *row = new QHBoxLayout(&owner);
    // The order is start, top, end, bottom. Left to right this gives left 16 and right 4; right to
    // left it gives left 4 and right 16.
    setStartEndMargins(row, 16, 8, 4, 2);
    const QMargins physical = row->contentsMargins();
    QCOMPARE(direction == Qt::LeftToRight ? physical.left() : physical.right(), 16);
    QCOMPARE(direction == Qt::LeftToRight ? physical.right() : physical.left(), 4);
    QCOMPARE(physical.top(), 8);
    QCOMPARE(physical.bottom(), 2);

    // A later change of direction moves them along.
    owner.setLayoutDirection(direction == Qt::LeftToRight ? Qt::RightToLeft : Qt::LeftToRight);
    // direction still names the first direction, so the sides are swapped against the checks
    // above: a start margin of 16 that was on the left is now expected on the right.
    QCOMPARE(direction == Qt::LeftToRight ? row->contentsMargins().right() : row->contentsMargins().left(), 16);
}

void TestStartEdgeLayout::iconButtonKeepsIconBesideItsLabel_data()
{
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::addColumn<QString>("text");
    QTest::newRow("en") << Qt::LeftToRight << QStringLiteral("Download Files");
    QTest::newRow("ar") << Qt::RightToLeft << arabicLabel;
    // A label in English on a right-to-left screen.
    QTest::newRow("ar, English label") << Qt::RightToLeft << QStringLiteral("Export Csv");
}

void TestStartEdgeLayout::iconButtonKeepsIconBesideItsLabel()
{
    QFETCH(Qt::LayoutDirection, direction);
    QFETCH(QString, text);
    QGuiApplication::setLayoutDirection(direction);
    QPixmap picture(20, 20);
    picture.fill(Qt::white);
    QPushButton *button = pictureLabelButton(picture, text, 16, QMargins(24, 0, 24, 0));
    // The page takes over the button, so it must outlive the measurements below.
    const std::unique_ptr<QWidget> page = shownWith(button, 320);

    // Both rectangles are taken in the button's coordinates, which lets them be compared with each
    // other and with its width.
    const QRect icon = rectIn(button->findChild<QLabel *>(QStringLiteral("picture")), button);
    const QRect label = rectIn(button->findChild<QLabel *>(QStringLiteral("label")), button);
    // Adjacent, the icon first in reading order.
    const int gap = direction == Qt::LeftToRight ? label.left() - icon.right() - 1 : icon.left() - label.right() - 1;
    // With the icon's last column at 39 and the label's first at 48 the gap is 48 - 39 - 1 = 8.
    // Had the two been laid out in the wrong order, the result would be negative.
    QCOMPARE(gap, 8);
    // One unit in the middle.
    const QRect unit = icon.united(label);
    // Compares the free space on both sides. One pixel of difference is allowed because an odd
    // remainder cannot be halved: a unit of 113 in a button of 320 leaves 207, split into 103 and
    // 104.
    QVERIFY(qAbs(unit.left() - (button->width() - 1 - unit.right())) <= 1);
}

void TestStartEdgeLayout::iconButtonHeightDoesNotDependOnTheScript()
{
    QPixmap picture(20, 20);
    picture.fill(Qt::white);
    // These buttons are never given a parent, so the test owns them itself.
    std::unique_ptr<QPushButton> latin(
        pictureLabelButton(picture, QStringLiteral("Delete"), 16, QMargins(24, 0, 24, 0)));
    std::unique_ptr<QPushButton> arabic(
        pictureLabelButton(picture, QString::fromUtf8("حذف"), 16, QMargins(24, 0, 24, 0)));
    // Arabic text can come from a font with taller lines than the Latin one. Equal hints and
    // minimums show that the height is not taken from the text's own line height, so buttons in
    // both languages line up.
    QCOMPARE(arabic->sizeHint().height(), latin->sizeHint().height());
    QCOMPARE(arabic->minimumSize().height(), latin->minimumSize().height());
}

void TestStartEdgeLayout::barsKeepTheirStartAndEndMargins_data()
{
    directionRows();
}

void TestStartEdgeLayout::barsKeepTheirStartAndEndMargins()
{
    QFETCH(Qt::LayoutDirection, direction);
    // Has to come before the bars are made, since they are given no direction of their own.
    QGuiApplication::setLayoutDirection(direction);

    auto *setting = new SettingAppBar(QStringLiteral("Settings"));
    const std::unique_ptr<QWidget> settingPage = shownWith(setting);
    const auto *menu = setting->findChild<QToolButton *>(QStringLiteral("menu"));
    // One expected number serves both directions because fromStart() measures from the left or the
    // right edge as the direction demands.
    QCOMPARE(fromStart(rectIn(menu, setting), setting, direction), 15);
    // The title 32 from the start, after the 50-wide leading box.
    const auto *title = setting->findChild<QLabel *>(QStringLiteral("title"));
    QCOMPARE(fromStart(rectIn(title, setting), setting, direction), 50 + 32);

    auto *details = new DetailsAppBar([] { return new QWidget; }, [] { return new QWidget; }, QStringLiteral("Ticket"),
                                      std::nullopt);
    // Each bar gets a page of its own, held until the function ends, so the bars do not influence
    // each other's layout.
    const std::unique_ptr<QWidget> detailsPage = shownWith(details);
    QCOMPARE(fromStart(rectIn(details->findChild<QToolButton *>(QStringLiteral("back")), details), details, direction),
             16);
    // The back button is measured from the start and the edit button from the end, so mirroring
    // has to move both.
    QCOMPARE(fromEnd(rectIn(details->findChild<QToolButton *>(QStringLiteral("edit")), details), details, direction),
             16);

    auto *schedule = new ScheduleAppBar(QStringLiteral("Logs"));
    const std::unique_ptr<QWidget> schedulePage = shownWith(schedule);
    QCOMPARE(
        fromStart(rectIn(schedule->findChild<QToolButton *>(QStringLiteral("back")), schedule), schedule, direction),
        16);
}

void TestStartEdgeLayout::backArrowsPointToTheStartEdge_data()
{
    QTest::addColumn<Qt::LayoutDirection>("direction");
    // The number picks the kind of bar in the test's switch; the two lists must be kept in step.
    QTest::addColumn<int>("bar");
    // Two directions times four bars give eight rows.
    for (const auto &[name, direction] : {std::pair{"en", Qt::LeftToRight}, std::pair{"ar", Qt::RightToLeft}}) {
        QTest::addRow("details, %s", name) << direction << 0;
        QTest::addRow("edit, %s", name) << direction << 1;
        QTest::addRow("schedule, %s", name) << direction << 2;
        QTest::addRow("page, %s", name) << direction << 3;
    }
}

void TestStartEdgeLayout::backArrowsPointToTheStartEdge()
{
    QFETCH(Qt::LayoutDirection, direction);
    QFETCH(int, bar);
    QGuiApplication::setLayoutDirection(direction);
    QWidget *widget = nullptr;
    switch (bar) {
    case 0:
        widget = new DetailsAppBar([] { return new QWidget; }, [] { return new QWidget; }, QStringLiteral("T"), false);
        break;
    case 1: widget = new EditAppBar(QStringLiteral("T")); break;
    case 2: widget = new ScheduleAppBar(QStringLiteral("T")); break;
    // Takes row value 3. TitledPage is a whole page, yet it is placed in the helper's page like
    // the bars.
    default: widget = new TitledPage(QStringLiteral("T")); break;
    }
    const std::unique_ptr<QWidget> page = shownWith(widget);
    // All four widgets are expected to name their button "back", which lets one check cover them.
    const auto *back = widget->findChild<QToolButton *>(QStringLiteral("back"));
    QVERIFY(back);
    // Asks for the picture at the size the button really draws. Back means towards the start edge,
    // so the arrow points left exactly when the layout runs left to right.
    QCOMPARE(pointsLeft(back->icon(), back->iconSize()), direction == Qt::LeftToRight);
}

void TestStartEdgeLayout::backArrowTurnsWithItsDirection()
{
    QToolButton button;
    QPixmap arrow(24, 24);
    arrow.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is used; a pixmap should not be
        // copied or turned into an icon while it is being painted on.
        QPainter painter(&arrow);
        painter.fillRect(0, 0, 8, 24, Qt::black); // the head's side carries the ink
        painter.fillRect(0, 11, 24, 2, Qt::black);
    }
    keepBackArrow(&button, arrow);
    QVERIFY(button.property("backArrow").toBool());
    // The head fills 8 columns of 24 pixels, 192 in all with their centre at 4, and the rest of
    // the shaft adds 32 pixels centred at 16. The average is (768 + 512) / 224, about 5.7, well
    // left of the middle at 12.
    QVERIFY(pointsLeft(button.icon(), QSize(24, 24)));
    button.setLayoutDirection(Qt::RightToLeft);
    // The button is never shown and no events are processed in between: Qt delivers the change of
    // direction during setLayoutDirection(), so the icon must already be turned here.
    QVERIFY(!pointsLeft(button.icon(), QSize(24, 24)));
    // Turning back has to give the first picture again, so flips must not add up.
    button.setLayoutDirection(Qt::LeftToRight);
    QVERIFY(pointsLeft(button.icon(), QSize(24, 24)));

    // Released, the button keeps whatever picture it is given next.
    releaseBackArrow(&button);
    // The property stays on the button with the value false. A property that had been removed
    // would read as an invalid QVariant and fail this comparison.
    QCOMPARE(button.property("backArrow"), QVariant(false));
    // A new icon made from the same arrow has a cache key of its own, which makes it possible to
    // tell it from the one the button held before.
    const QIcon other(arrow);
    button.setIcon(other);
    button.setLayoutDirection(Qt::RightToLeft);
    // An unchanged key proves that the icon was not replaced when the direction changed; the next
    // line proves it by the picture, which still points left in a right-to-left button.
    QCOMPARE(button.icon().cacheKey(), other.cacheKey());
    QVERIFY(pointsLeft(button.icon(), QSize(24, 24)));
}

void TestStartEdgeLayout::searchTextNeverRunsUnderItsEndControls_data()
{
    directionRows();
}

void TestStartEdgeLayout::searchTextNeverRunsUnderItsEndControls()
{
    QFETCH(Qt::LayoutDirection, direction);
    QGuiApplication::setLayoutDirection(direction);
    auto *search = new SearchFieldWithFilter(Json::Array{},
                                             {SearchFilter{QStringLiteral("name"), QStringLiteral("Name")},
                                              SearchFilter{QStringLiteral("email"), QStringLiteral("E-mail")}},
                                             QStringLiteral("name"), {});
    const std::unique_ptr<QWidget> page = shownWith(search, 420);
    // The field and its controls are measured in their opened state, so the search is opened first
    // and given 350 ms to settle.
    search->findChild<QToolButton *>(QStringLiteral("searchButton"))->click();
    QTest::qWait(350);
    QLineEdit *field = search->searchField();
    // Four repeats make 76 characters, enough to press against the controls in a page only 420
    // wide.
    field->setText(QString(QStringLiteral("a long search text ")).repeated(4));

    // The text margins are what keeps the letters away from the controls. With margins of 0 and 90
    // in a field 300 wide the text may use columns 0 to 209.
    const QMargins margins = field->textMargins();
    const QRect text = field->rect().adjusted(margins.left(), 0, -margins.right(), 0);
    // geometry() is relative to the parent, so comparing it with the text's rectangle presumes
    // that the controls are placed directly in the field.
    const QRect close = search->findChild<QToolButton *>(QStringLiteral("closeButton"))->geometry();
    const QRect menu = field->findChild<QComboBox *>()->geometry();
    QVERIFY2(!text.intersects(close), "the text runs under the close button");
    QVERIFY2(!text.intersects(menu), "the text runs under the field menu");
    // The controls sit at the end edge, the text's room at the start.
    QCOMPARE(direction == Qt::LeftToRight ? margins.left() : margins.right(), 0);
}

void TestStartEdgeLayout::chartYearsAreDrawnWhole_data()
{
    QTest::addColumn<Qt::LayoutDirection>("direction");
    // The same chart is tried from a wide page down to a narrow one, as the room for each year
    // shrinks with the width.
    QTest::addColumn<int>("width");
    for (const auto &[name, direction] : {std::pair{"en", Qt::LeftToRight}, std::pair{"ar", Qt::RightToLeft}}) {
        QTest::addRow("wide, %s", name) << direction << 1280;
        QTest::addRow("medium, %s", name) << direction << 500;
        QTest::addRow("narrow, %s", name) << direction << 390;
    }
}

void TestStartEdgeLayout::chartYearsAreDrawnWhole()
{
    QFETCH(Qt::LayoutDirection, direction);
    QFETCH(int, width);
    QGuiApplication::setLayoutDirection(direction);
    // The demo dashboard's ticket years.
    const QList<ChartSeries> series{
        ChartSeries{QStringLiteral("Tickets"),
                    QColor(),
                    {ModelData{QStringLiteral("2025"), 341}, ModelData{QStringLiteral("2023"), 219},
                     ModelData{QStringLiteral("2026"), 298}, ModelData{QStringLiteral("2024"), 276}}}};
    auto *dashboard =
        new DashboardWidget(3, QPixmap(), 5, series, QStringLiteral("Tickets"), [] { return new QWidget; });
    // Both widths equal the page's, so the dashboard is laid out for the very space it is shown
    // in.
    dashboard->setWidths(width, width);
    const std::unique_ptr<QWidget> page = shownWith(dashboard, width);
    // The plot area is known only after the chart has been laid out, so it is read after this
    // pause.
    QTest::qWait(50);

    const auto *view = qobject_cast<QChartView *>(dashboard->barChart()->view());
    QVERIFY(view);
    const QList<QAbstractAxis *> bottom = view->chart()->axes(Qt::Horizontal);
    // first() must not be called on an empty list.
    QVERIFY(!bottom.isEmpty());
    auto *axis = qobject_cast<QBarCategoryAxis *>(bottom.first());
    QVERIFY(axis);
    const QStringList years = axis->categories();
    // Makes sure that all four years reached the axis, and that the division below has a divisor.
    QCOMPARE(years.size(), 4);
    // Every category gets an equal share of the plot. On the page 390 wide that is at most 390 / 4
    // = 97.5 pixels, and less in practice because the plot leaves room for the chart's margins and
    // axis.
    const double cell = view->chart()->plotArea().width() / years.size();
    const QFontMetrics metrics(axis->labelsFont());
    // Qt Charts shortens a category label that is wider than its cell, so a year that fits is
    // drawn whole. The font is the axis's own, since another one would give other widths.
    for (const QString &year : years)
        QVERIFY2(metrics.horizontalAdvance(year) <= cell, qPrintable(QStringLiteral("%1 needs %2, its cell is %3")
                                                                         .arg(year)
                                                                         .arg(metrics.horizontalAdvance(year))
                                                                         .arg(cell)));
}

QTEST_MAIN(TestStartEdgeLayout)
#include "test_start_edge_layout.moc"
