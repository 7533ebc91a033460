// The dashboard cards: the gauge's value, drawing and animation, the size
// classes, the bar chart's series and the details buttons.
#include "platform/app_session.h"
#include "platform/navigator.h"
#include "shared/components/dashboard/customer_dashboard_widget.h"
#include "shared/components/dashboard/dashboard_bar_chart.h"
#include "shared/components/dashboard/dashboard_widget.h"
#include "shared/components/dashboard/enhanced_chart_painter.h"
#include "shared/components/dashboard/percentage_chart.h"
#include "shared/local/cache_helper.h"
#include "shared/network/color_manager.h"
#include "support/test_support.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChartView>
#include <QCoroTask>
#include <QFrame>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QValueAxis>
#include <QVariantAnimation>

#include <cmath>
#include <numbers>

namespace {

// Runs the gauge's animation to its end.
void finish(PercentageChart *chart)
{
    // Jumping to the full duration applies the end values at once and stops the animation, so no
    // test waits in real time.
    chart->controller()->setCurrentTime(chart->controller()->duration());
}

// Paints one gauge without a widget on opaque white, so that even a faint tint can be measured
// against a known background.
QImage paintGauge(double progress, QSize size, double stroke, QColor color = ColorManager::mainColor)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    EnhancedChartPainter(progress, stroke, color).paint(painter, size);
    return image;
}

// The module's chart of a shown bar chart, with its series and axes.
struct Bars {
    QChartView *view = nullptr;
    QBarSeries *series = nullptr;
    QBarCategoryAxis *categories = nullptr;
    QValueAxis *values = nullptr;
};

Bars shownBars(DashboardBarChart &chart)
{
    // The chart is shown first, and its view, series and axes are read after that.
    chart.show();
    Bars bars;
    bars.view = qobject_cast<QChartView *>(chart.view());
    if (!bars.view || bars.view->chart()->series().isEmpty())
        return bars;
    bars.series = qobject_cast<QBarSeries *>(bars.view->chart()->series().first());
    const QList<QAbstractAxis *> bottom = bars.view->chart()->axes(Qt::Horizontal);
    const QList<QAbstractAxis *> left = bars.view->chart()->axes(Qt::Vertical);
    bars.categories = bottom.isEmpty() ? nullptr : qobject_cast<QBarCategoryAxis *>(bottom.first());
    bars.values = left.isEmpty() ? nullptr : qobject_cast<QValueAxis *>(left.first());
    // A missing axis clears the series too, so a single QVERIFY(bars.series) in a test covers all
    // four pointers.
    if (!bars.categories || !bars.values)
        bars.series = nullptr;
    return bars;
}

// How far a pixel is from the main colour, summed over the channels.
int distanceFromMain(QRgb pixel)
{
    // Alpha is left out. The sum is 0 for the main colour itself and can reach 765 at most, which
    // gives the limits of 90 and 200 used below their scale.
    const QColor main = ColorManager::mainColor;
    return std::abs(qRed(pixel) - main.red()) + std::abs(qGreen(pixel) - main.green()) +
           std::abs(qBlue(pixel) - main.blue());
}

} // namespace

// The gauge is tested at three levels: the painter alone on an image, the chart with its
// animation, and the whole card. The animation is moved by hand through its controller, so the
// results do not depend on timing.
class TestDashboardCharts : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void gaugeFromCounts_data();
    void gaugeFromCounts();
    void progressArcIsDrawnAlongTheHalfCircle_data();
    void progressArcIsDrawnAlongTheHalfCircle();
    void glowFollowsEachGaugesSizeAndColour();
    void painterRepaintsOnlyOnChange_data();
    void painterRepaintsOnlyOnChange();
    void sizeClasses_data();
    void sizeClasses();
    void valueChangeRestartsFromThePreviousValue();
    void equalValueLeavesTheAnimationAlone();
    void tapCallsTheAction();
    void emptySeriesShowsTheDefaultBar();
    void seriesBecomeBarsInTheirOrder();
    void yearLabelsStayWhole_data();
    void yearLabelsStayWhole();
    void detailsButtonNamesThePageAndOpensTheList();
    void customerDetailsStoresThePageAndOpensTheList();

private:
    std::unique_ptr<TemporaryHome> _home;
    std::unique_ptr<Navigator> _navigator;
};

// The preferences lie in a temporary directory that is set before they are opened. Here the
// navigator is itself the top-level widget, and it starts without a screen.
void TestDashboardCharts::init()
{
    _home = std::make_unique<TemporaryHome>();
    CacheHelper::resetForTesting(_home->path());
    QCoro::waitFor(CacheHelper::init());
    AppSession::instance().resetForTesting();
    _navigator = std::make_unique<Navigator>();
    _navigator->resize(800, 600);
    Navigator::setNavigatorKey(_navigator.get());
}

// The key is cleared before its navigator is deleted. Leftover events run next, while the
// preferences are still in place, and the directory is removed last.
void TestDashboardCharts::cleanup()
{
    Navigator::setNavigatorKey(nullptr);
    _navigator.reset();
    settleEventLoop();
    CacheHelper::resetForTesting();
    _home.reset();
}

// The percentage is the first count over the second, not over the sum: 1 and 4 give 25 %, while
// the total beside it is 5. A second count of 0 gives 100 % if there is anything new and 0 % if
// not, and results above 100 % are limited.
void TestDashboardCharts::gaugeFromCounts_data()
{
    QTest::addColumn<int>("newCount");
    QTest::addColumn<int>("secondCount");
    QTest::addColumn<QString>("percent");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("layers");

    // The layers are bit flags, so the painter can report in one number what it has drawn.
    const int all = EnhancedChartPainter::Glow | EnhancedChartPainter::Track | EnhancedChartPainter::Progress |
                    EnhancedChartPainter::Marker;
    // A full gauge has no end marker, and an empty one below has neither marker nor progress arc,
    // only the glow and the track.
    const int full = all & ~EnhancedChartPainter::Marker;
    const int empty = EnhancedChartPainter::Glow | EnhancedChartPainter::Track;
    QTest::newRow("1 of 4") << 1 << 4 << "25%" << 5 << all;
    QTest::newRow("3 over none") << 3 << 0 << "100%" << 3 << full;
    QTest::newRow("none new") << 0 << 7 << "0%" << 7 << empty;
    QTest::newRow("5 of 2 is limited") << 5 << 2 << "100%" << 7 << full;
    QTest::newRow("both zero") << 0 << 0 << "0%" << 0 << empty;
}

void TestDashboardCharts::gaugeFromCounts()
{
    QFETCH(int, newCount);
    QFETCH(int, secondCount);
    QFETCH(QString, percent);
    QFETCH(int, total);
    QFETCH(int, layers);

    DashboardWidget card(newCount, QPixmap(), secondCount, {}, QStringLiteral("Tickets"), {});
    PercentageChart *gauge = card.gauge();
    QCOMPARE(gauge->total(), total);
    // The gauge starts from 0 and runs up, so its text and progress are read after the animation
    // has ended.
    finish(gauge);
    QCOMPARE(gauge->percentText(), percent);

    const QSize size(80, 50);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    // The image is not filled first because its pixels are not looked at; only the reported layers
    // count. The stroke is 0.12 of the 80 pixel width, which is 9.6.
    QCOMPARE(EnhancedChartPainter(gauge->progress(), 0.12 * 80).paint(painter, size), layers);
}

void TestDashboardCharts::progressArcIsDrawnAlongTheHalfCircle_data()
{
    QTest::addColumn<double>("progress");
    QTest::addColumn<bool>("marker");

    QTest::newRow("a quarter") << 0.25 << true;
    QTest::newRow("three quarters") << 0.75 << true;
    QTest::newRow("full") << 1.0 << false;
    QTest::newRow("beyond full") << 1.5 << false;
}

// Checks the marker by calculation and the arc by its pixels. The half circle has its centre in
// the middle of the bottom edge, at (100, 125) for this size.
void TestDashboardCharts::progressArcIsDrawnAlongTheHalfCircle()
{
    QFETCH(double, progress);
    QFETCH(bool, marker);

    const QSize size(200, 125);
    const double stroke = 24;
    const EnhancedChartPainter painter(progress, stroke);
    const auto centre = painter.markerCentre(size);
    QCOMPARE(centre.has_value(), marker);
    // The stroke is centred on the arc, so the radius is half a stroke less than half the width:
    // 100 - 12 = 88. The outer edge of the track then just touches the sides.
    const double radius = size.width() / 2.0 - stroke / 2;
    if (marker) {
        // The angle runs from pi at the left end to 2 pi at the right, and since y grows downwards
        // the arc passes over the top. A progress of 0.25 gives 1.25 pi, which puts the marker
        // near (37.8, 62.8).
        const double angle = std::numbers::pi * (1 + progress);
        QVERIFY(std::abs(centre->x() - (100 + radius * std::cos(angle))) < 1e-9);
        QVERIFY(std::abs(centre->y() - (125 + radius * std::sin(angle))) < 1e-9);
    }

    // Along the arc, points before the progress are painted in the main
    // colour and points after it only in the faint track.
    const QImage image = paintGauge(progress, size, stroke);
    // Samples the middle line of the stroke at a fraction of the half circle, using the same
    // angles as the marker.
    auto onArc = [&](double fraction) {
        const double angle = std::numbers::pi * (1 + fraction);
        return image.pixel(int(std::lround(100 + radius * std::cos(angle))),
                           int(std::lround(125 + radius * std::sin(angle))));
    };
    // A progress of 1.5 is drawn as a full half circle, so the sampled points are worked out from
    // 1.0.
    const double drawn = std::min(progress, 1.0);
    // The limit of 90 leaves room for shading and smoothed edges while the colour is still plainly
    // the main one.
    QVERIFY2(distanceFromMain(onArc(drawn * 0.3)) < 90, "the start of the arc is in the main colour");
    if (drawn < 1) {
        // The point lies 60 % into the remaining part, well clear of the marker: for a progress of
        // 0.25 that is 0.25 + 0.75 * 0.6 = 0.7.
        const double after = drawn + (1 - drawn) * 0.6;
        QVERIFY2(distanceFromMain(onArc(after)) > 200, "the rest of the half circle is only the track");
    } else {
        QVERIFY(distanceFromMain(onArc(0.9)) < 90);
    }
}

// Paints gauges in two colours and two sizes after one another, so a glow that was kept from an
// earlier gauge and wrongly used again would be noticed.
void TestDashboardCharts::glowFollowsEachGaugesSizeAndColour()
{
    // Just above the top of the track only the glow tints the white.
    auto glowAboveTheTrack = [](const QImage &image) {
        // The track's outer radius is half the width, so its top lies at height minus half the
        // width. For 200 by 125 that is row 25, and the sample is taken at row 22.
        return image.pixel(image.width() / 2, image.height() - image.width() / 2 - 3);
    };
    const QColor red(220, 30, 30);
    const QColor blue(30, 30, 220);
    const QImage redGauge = paintGauge(0.4, QSize(200, 125), 24, red);
    QVERIFY(qRed(glowAboveTheTrack(redGauge)) > qBlue(glowAboveTheTrack(redGauge)));
    const QImage blueGauge = paintGauge(0.4, QSize(200, 125), 24, blue);
    QVERIFY(qBlue(glowAboveTheTrack(blueGauge)) > qRed(glowAboveTheTrack(blueGauge)));
    // At twice the size the sample lies at row 47. A glow made for the smaller gauge would not fit
    // this one; anything darker than pure white shows that the glow reaches here.
    const QImage wider = paintGauge(0.4, QSize(400, 250), 24, red);
    QVERIFY(qGray(glowAboveTheTrack(wider)) < 255);

    // Each frame of the animation paints the same glow again.
    QCOMPARE(paintGauge(0.4, QSize(200, 125), 24, red), redGauge);
    // Red gauges, one of them larger, were painted since the first blue one, and the result must
    // still be equal pixel by pixel.
    QCOMPARE(paintGauge(0.4, QSize(200, 125), 24, blue), blueGauge);
}

void TestDashboardCharts::painterRepaintsOnlyOnChange_data()
{
    QTest::addColumn<double>("progress");
    QTest::addColumn<double>("stroke");
    QTest::addColumn<bool>("repaint");

    QTest::newRow("same") << 0.5 << 10.0 << false;
    QTest::newRow("progress") << 0.6 << 10.0 << true;
    QTest::newRow("stroke") << 0.5 << 12.0 << true;
}

// Every row is compared with a painter of progress 0.5 and stroke 10. A change in either value
// must ask for a repaint, and equal values must not.
void TestDashboardCharts::painterRepaintsOnlyOnChange()
{
    QFETCH(double, progress);
    QFETCH(double, stroke);
    QFETCH(bool, repaint);
    QCOMPARE(EnhancedChartPainter(progress, stroke).shouldRepaint(EnhancedChartPainter(0.5, 10)), repaint);
}

// The widths sit on both sides of the limits at 400 and 600, so a comparison that is off by one
// puts a row in the wrong class.
void TestDashboardCharts::sizeClasses_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("sizeClass");
    QTest::addColumn<int>("cardWidth");
    QTest::addColumn<int>("panelWidth");
    QTest::addColumn<int>("panelHeight");
    QTest::addColumn<double>("gaugeSize");

    // The card is 0.95 of the width, 500 or 650, the panel as much plus its
    // side margins (12 narrow, else 16), neither wider than the width.
    QTest::newRow("399 narrow") << 399 << int(DashboardSizeClass::Narrow) << int(0.95 * 399) << 399 - 24 << 380 << 60.0;
    // The card wants 500 but gets the 400 there are. The panel wants 500 plus 32 of margins, is
    // limited to 400 as well and keeps 368 inside its margins.
    QTest::newRow("400 medium") << 400 << int(DashboardSizeClass::Medium) << 400 << 400 - 32 << 300 << 80.0;
    // Here 500 + 32 = 532 fits into 599, so card and panel both reach their full 500.
    QTest::newRow("599 medium") << 599 << int(DashboardSizeClass::Medium) << 500 << 500 << 300 << 80.0;
    // The wide class wants 650, which is limited to 600 for the card and to 600 - 32 = 568 for the
    // panel.
    QTest::newRow("600 wide") << 600 << int(DashboardSizeClass::Wide) << 600 << 600 - 32 << 300 << 80.0;
    QTest::newRow("1000 wide") << 1000 << int(DashboardSizeClass::Wide) << 650 << 650 << 300 << 80.0;
}

void TestDashboardCharts::sizeClasses()
{
    QFETCH(int, width);
    QFETCH(int, sizeClass);
    QFETCH(int, cardWidth);
    QFETCH(int, panelWidth);
    QFETCH(int, panelHeight);
    QFETCH(double, gaugeSize);

    DashboardWidget card(1, QPixmap(), 4, {}, QStringLiteral("Tickets"), {});
    card.setWidths(width, width);
    QCOMPARE(int(card.panelSize().sizeClass), sizeClass);
    QCOMPARE(int(card.cardSize().sizeClass), sizeClass);
    QCOMPARE(card.summaryCard()->width(), cardWidth);
    QCOMPARE(card.chartPanel()->width(), panelWidth);
    QCOMPARE(card.chartPanel()->height(), panelHeight);
    QCOMPARE(card.gauge()->chartSize(), gaugeSize);
    // The bar chart takes 0.8 of the panel's height: 304 of 380 in the narrow class and 240 of 300
    // in the others.
    QCOMPARE(card.barChart()->height(), int(0.8 * panelHeight));
}

// A new value starts the animation again from the value shown before, so the gauge moves on
// without a jump back to 0. Only the scale begins afresh at 0.8.
void TestDashboardCharts::valueChangeRestartsFromThePreviousValue()
{
    PercentageChart chart(0.4, 3, 80, {});
    QCOMPARE(chart.progress(), 0.0);
    QCOMPARE(chart.scale(), 0.8);
    finish(&chart);
    QCOMPARE(chart.percentText(), QStringLiteral("40%"));

    chart.setValue(0.7);
    QCOMPARE(chart.controller()->currentTime(), 0);
    QCOMPARE(chart.controller()->state(), QAbstractAnimation::Running);
    // The animation is back at time 0, but the text still shows the old 40 %.
    QCOMPARE(chart.percentText(), QStringLiteral("40%"));
    QCOMPARE(chart.scale(), 0.8);

    // Half way the quartic ease-out is well past the middle of the way.
    chart.controller()->setCurrentTime(750);
    // A quartic ease-out has covered 1 - 0.5^4 = 0.9375 of the way at half time, so the progress
    // is about 0.4 + 0.3 * 0.9375 = 0.68.
    QVERIFY(chart.progress() > 0.55 && chart.progress() < 0.7);
    QVERIFY(chart.scale() > 1.0); // the springy curve overshoots

    finish(&chart);
    QCOMPARE(chart.percentText(), QStringLiteral("70%"));
    // The overshoot has settled, and the gauge ends at its natural size.
    QCOMPARE(chart.scale(), 1.0);

    // From a limited value: 2.5 stood at 100 %, so 0.5 runs down from there.
    chart.setValue(2.5);
    finish(&chart);
    chart.setValue(0.5);
    // The start is the limited value that was on screen, not the 2.5 that was passed in.
    QCOMPARE(chart.percentText(), QStringLiteral("100%"));
}

// Setting the value that is already there must not restart the animation, or a refresh with
// unchanged data would make the gauge play again.
void TestDashboardCharts::equalValueLeavesTheAnimationAlone()
{
    PercentageChart chart(0.7, 3, 80, {});
    finish(&chart);
    chart.setValue(0.7);
    QCOMPARE(chart.controller()->currentTime(), chart.controller()->duration());
    QCOMPARE(chart.percentText(), QStringLiteral("70%"));
}

void TestDashboardCharts::tapCallsTheAction()
{
    int taps = 0;
    PercentageChart chart(0.2, 1, 80, [&] { ++taps; });
    // The chart is never laid out here, so it takes its preferred size by hand. mouseClick()
    // without a position presses the centre of the widget.
    chart.resize(chart.sizeHint());
    QTest::mouseClick(&chart, Qt::LeftButton);
    QCOMPARE(taps, 1);
}

// Without any series the chart shows a single placeholder bar of height 10 above "Category",
// labelled with the chart's title, and not an empty area.
void TestDashboardCharts::emptySeriesShowsTheDefaultBar()
{
    DashboardBarChart chart({}, QStringLiteral("Tickets"), false);
    const Bars bars = shownBars(chart);
    QVERIFY(bars.series);
    QCOMPARE(bars.series->count(), 1);
    QBarSet *set = bars.series->barSets().first();
    QCOMPARE(set->label(), QStringLiteral("Tickets"));
    QCOMPARE(set->count(), 1);
    QCOMPARE(set->at(0), 10.0);
    QCOMPARE(bars.categories->categories(), QStringList{QStringLiteral("Category")});
    QCOMPARE(bars.view->chart()->title(), QStringLiteral("Tickets"));
}

void TestDashboardCharts::seriesBecomeBarsInTheirOrder()
{
    const ChartSeries tasks{
        QStringLiteral("Task"), QColor(255, 87, 34), {{QStringLiteral("2023"), 4}, {QStringLiteral("2024"), 9}}};
    // This series has no colour and lacks 2023, so it exercises both fallbacks next to a complete
    // series.
    const ChartSeries visits{QStringLiteral("Visit"), QColor(), {{QStringLiteral("2024"), 12}}};
    DashboardBarChart chart({tasks, visits}, QStringLiteral("Tasks"), true);
    const Bars bars = shownBars(chart);
    QVERIFY(bars.series);
    QCOMPARE(bars.categories->categories(), (QStringList{QStringLiteral("2023"), QStringLiteral("2024")}));
    QBarSet *set = bars.series->barSets().first();
    QCOMPARE(set->label(), QStringLiteral("Task"));
    QCOMPARE(set->at(0), 4.0);
    QCOMPARE(set->at(1), 9.0);
    QCOMPARE(set->color(), QColor(255, 87, 34));
    // A series without a colour takes the main colour; a missing year is 0.
    QBarSet *second = bars.series->barSets().at(1);
    QCOMPARE(second->color(), ColorManager::mainColor);
    // The gap is filled with 0, which keeps the 12 above 2024 instead of letting it slide to the
    // first category.
    QCOMPARE(second->at(0), 0.0);
    QCOMPARE(second->at(1), 12.0);
    // The axis ends at the largest value of both series, here 12 from the second one and not 9
    // from the first.
    QCOMPARE(bars.values->max(), 12.0);
}

// Labels are turned only when there is no room for them side by side. In 140 pixels three years
// have about 46 each and stay level, but eight have 17 and are turned by 90 degrees; in 600 pixels
// eight have 75 each.
void TestDashboardCharts::yearLabelsStayWhole_data()
{
    QTest::addColumn<int>("years");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("angle");
    // The phone's chart panel is about 140 px wide, where Qt Charts cut three years to "2…".
    QTest::newRow("three years in a phone's panel") << 3 << 140 << 0;
    QTest::newRow("three years on a desktop") << 3 << 600 << 0;
    QTest::newRow("eight years in a phone's panel") << 8 << 140 << -90;
    QTest::newRow("eight years on a desktop") << 8 << 600 << 0;
}

void TestDashboardCharts::yearLabelsStayWhole()
{
    QFETCH(int, years);
    QFETCH(int, width);
    QFETCH(int, angle);
    ChartSeries tickets{QStringLiteral("Ticket"), QColor(), {}};
    // The years count up from 2019, so the labels are all four digits long, as on the real chart.
    for (int year = 0; year < years; ++year)
        tickets.data.append({QString::number(2019 + year), 3 + year});
    DashboardBarChart chart({tickets}, QStringLiteral("Tickets"), true);
    // The width is set before the chart is shown, so the first layout already works with it.
    chart.resize(width, 260);
    const Bars bars = shownBars(chart);
    QVERIFY(bars.series);
    // The angle may be settled after the chart has been laid out, so it is polled for.
    QTRY_COMPARE(bars.categories->labelsAngle(), angle);
    QVERIFY(!bars.categories->labelsTruncated());
}

// The builder counts its calls: the list is built by the press, exactly once, and not together
// with the card.
void TestDashboardCharts::detailsButtonNamesThePageAndOpensTheList()
{
    int built = 0;
    auto *card = new DashboardWidget(2, QPixmap(), 3, {}, QStringLiteral("Tasks"), [&] {
        ++built;
        return new QWidget;
    });
    _navigator->open(card);
    // The depth is compared with its value before the press, so the test does not depend on how
    // many screens are open.
    const int depth = _navigator->depth();
    // The button is found by its type alone, so a further push button placed before it in the card
    // would be pressed instead.
    card->findChild<QPushButton *>()->click();
    QCOMPARE(built, 1);
    QCOMPARE(AppSession::instance().currentPage(), QStringLiteral("Tasks"));
    QCOMPARE(_navigator->depth(), depth + 1);
}

// The stored page is derived from the title and not equal to it: "Tickets" becomes
// "TicketCustomer". It has to be in the session and in the preferences.
void TestDashboardCharts::customerDetailsStoresThePageAndOpensTheList()
{
    auto *card = new CustomerDashboardWidget(
        1, QPixmap(), 2, QStringLiteral("Tickets"), [] { return new QWidget; }, QStringLiteral("Overdue"),
        QStringLiteral("New"));
    _navigator->open(card);
    const int depth = _navigator->depth();
    card->findChild<QPushButton *>(QStringLiteral("details"))->click();
    // Saving the page goes through the preferences, so the list may open after the click has
    // returned and is polled for.
    QTRY_COMPARE(_navigator->depth(), depth + 1);
    QCOMPARE(AppSession::instance().currentPage(), QStringLiteral("TicketCustomer"));
    QCOMPARE(CacheHelper::getData(QStringLiteral("current_page")), Json::Value("TicketCustomer"));
}

QTEST_MAIN(TestDashboardCharts)
#include "test_dashboard_charts.moc"
