/*
 * Stacks a summary card above a chart panel that holds a gauge, a divider and a bar chart. The
 * constructor builds both at a provisional size, and setWidths later fits them to the real widths,
 * rebuilding the panel when its measures change. New figures come in through setData, which
 * updates the labels and the gauge in place and replaces the bar chart only if its series differ.
 * The panel's parts are remade from the stored counts, series and title, so those fields must be
 * current before a rebuild.
 */
#include "shared/components/dashboard/dashboard_widget.h"

#include "core/translations/app_translations.h"
#include "platform/app_session.h"
#include "platform/navigator.h"
#include "shared/components/dashboard/dashboard_bar_chart.h"
#include "shared/components/dashboard/dashboard_text.h"
#include "shared/components/dashboard/details_button.h"
#include "shared/components/dashboard/percentage_chart.h"
#include "shared/network/color_manager.h"

#include <QDebug>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QString kFamily = QStringLiteral("DMSans");

// The thin vertical line between the gauge and the bars, fading at both ends.
class GradientDivider : public QWidget {
public:
    explicit GradientDivider(int height) { setFixedSize(2, height); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The stops mirror around the middle: clear at both ends, 0.3 opacity a fifth of the way
        // in, full colour at the centre.
        QLinearGradient fill(0, 0, 0, height());
        const QColor main = ColorManager::mainColor;
        fill.setColorAt(0, Qt::transparent);
        fill.setColorAt(0.2, withOpacity(main, 0.3));
        fill.setColorAt(0.5, main);
        fill.setColorAt(0.8, withOpacity(main, 0.3));
        fill.setColorAt(1, Qt::transparent);
        // A strip 1.5 wide, centred in the 2 pixel widget with 0.25 left free at either side.
        painter.fillRect(QRectF(0.25, 0, 1.5, height()), fill);
    }
};

QWidget *countColumn(QLabel *label, QLabel *value)
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    layout->addWidget(value);
    return column;
}

} // namespace

// The width of 1280 is a starting value that selects the wide class until setWidths is called. The
// panel size is copied from the card size, so _cardSize has to be declared before _panelSize.
DashboardWidget::DashboardWidget(int newCount, QPixmap icon, int secondCount, QList<ChartSeries> series, QString title,
                                 ScreenBuilder screenBuilder, QWidget *parent)
    : QWidget(parent), _newCount(newCount), _icon(std::move(icon)), _secondCount(secondCount),
      _series(std::move(series)), _title(std::move(title)), _screenBuilder(std::move(screenBuilder)),
      _layout(new QVBoxLayout(this)), _cardSize(DashboardSize::forWidth(1280)), _panelSize(_cardSize)
{
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);
    _layout->setAlignment(Qt::AlignBottom | Qt::AlignRight);
    _card = _buildCard();
    _card->setFixedWidth(int(_cardSize.width));
    _layout->addWidget(_card, 0, Qt::AlignRight);
    // Comes after the card because the panel is appended to the column; a rebuilt panel lands
    // below the card again for the same reason.
    _buildPanel();
}

// The ratio of the first count to the second: 3 and 4 give 0.75. A second count of 0 is replaced
// by 1 to avoid dividing by zero, so 5 and 0 give 5.
double DashboardWidget::gaugeValue(int newCount, int secondCount)
{
    return double(newCount) / double(secondCount == 0 ? 1 : secondCount);
}

// Keeps the two number labels in fields, so setData can change them without building the card
// again.
QFrame *DashboardWidget::_buildCard()
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("summaryCard"));
    card->setStyleSheet(QStringLiteral("#summaryCard { background: %1; border-radius: 12px; }")
                            .arg(ColorManager::primaryBTNColorYellowCard.name()));
    auto *shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(3);
    shadow->setOffset(0, 1);
    shadow->setColor(QColor(0, 0, 0, 60));
    card->setGraphicsEffect(shadow);

    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    auto *icon = new QLabel;
    icon->setPixmap(_icon);
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto *title = dashboardLabel(_title, kFamily, ColorManager::mainColorDark, 20, true);
    title->setObjectName(QStringLiteral("title"));
    column->addWidget(title);

    auto *counts = new QHBoxLayout;
    auto *newLabel = dashboardLabel(AppTranslations::tr(QStringLiteral("Resources.Selects.new")), kFamily,
                                    ColorManager::mainColorDark, 18);
    newLabel->setObjectName(QStringLiteral("newLabel"));
    auto *secondLabel = dashboardLabel(AppTranslations::tr(QStringLiteral("Resources.Tabs.finished")), kFamily,
                                       ColorManager::mainColorDark, 14);
    secondLabel->setObjectName(QStringLiteral("secondLabel"));
    counts->addStretch(1);
    _newValue = dashboardLabel(QString::number(_newCount), kFamily, ColorManager::mainColorDark, 18, true);
    _newValue->setObjectName(QStringLiteral("newCount"));
    _secondValue = dashboardLabel(QString::number(_secondCount), kFamily, ColorManager::mainColorDark, 18, true);
    _secondValue->setObjectName(QStringLiteral("secondCount"));
    counts->addWidget(countColumn(newLabel, _newValue));
    counts->addStretch(2);
    counts->addWidget(countColumn(secondLabel, _secondValue));
    counts->addStretch(1);
    column->addLayout(counts);

    auto *details = new DetailsButton(AppTranslations::tr(QStringLiteral("Models.FaxGroup.details")));
    details->setFixedWidth(200);
    connect(details, &QPushButton::clicked, this, &DashboardWidget::openDetails);
    column->addWidget(details, 0, Qt::AlignHCenter);
    return card;
}

void DashboardWidget::_buildPanel()
{
    // Deleting the holder also destroys the panel, gauge and bar chart inside it and takes it out
    // of the column. Their fields must therefore be set anew below before anything else uses them.
    delete _panelHolder;
    const DashboardSize size = _panelSize;
    const bool narrow = size.narrow();
    _panel = new QFrame;
    _panel->setObjectName(QStringLiteral("chartPanel"));
    // The colour is written with its alpha, because the plain name would drop the 0.3 opacity.
    _panel->setStyleSheet(QStringLiteral("#chartPanel { background: #F9FAFB; border: 1.5px solid %1; "
                                         "border-radius: 24px; }")
                              .arg(withOpacity(ColorManager::mainColor, 0.3).name(QColor::HexArgb)));
    // Fractions are cut off: a width of 370.5 becomes 370.
    _panel->setFixedSize(int(size.width), int(size.panelHeight));
    auto *shadow = new QGraphicsDropShadowEffect(_panel);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 4);
    shadow->setColor(withOpacity(ColorManager::mainColor, 0.1));
    _panel->setGraphicsEffect(shadow);

    auto *row = new QHBoxLayout(_panel);
    row->setContentsMargins(size.padding, size.padding, size.padding, size.padding);
    row->setSpacing(0);
    // The gauge takes the ratio as its value and the sum of both counts as its total; a tap on it
    // just writes a log line.
    _gauge = new PercentageChart(gaugeValue(_newCount, _secondCount), _newCount + _secondCount, size.gaugeSize,
                                 [] { qDebug().noquote() << "Percentage chart tapped"; });
    // Gauge and bar chart share the row 4:5 when narrow and 3:4 otherwise.
    row->addWidget(_gauge, narrow ? 4 : 3, Qt::AlignCenter);
    row->addSpacing(8);
    // The line is 0.6 of the panel's height: 228 of 380, or 180 of 300.
    row->addWidget(new GradientDivider(int(0.6 * size.panelHeight)), 0, Qt::AlignVCenter);
    row->addSpacing(8);
    _barChart = new DashboardBarChart(_series, _title, narrow);
    _sizeBarChart(_barChart);
    row->addWidget(_barChart, narrow ? 5 : 4, Qt::AlignVCenter);

    _panelHolder = new QWidget;
    auto *margin = new QVBoxLayout(_panelHolder);
    margin->setContentsMargins(size.padding, 24, size.padding, 0);
    margin->addWidget(_panel);
    _layout->addWidget(_panelHolder, 0, Qt::AlignRight);
}

void DashboardWidget::_sizeBarChart(DashboardBarChart *chart) const
{
    // At least its box, and as wide as its share of the row: the year labels
    // need that room to be drawn whole.
    chart->setMinimumWidth(_panelSize.narrow() ? 120 : 140);
    // Leaves a fifth of the panel's height free: the chart is 304 high in a panel of 380 and 240
    // in one of 300.
    chart->setFixedHeight(int(0.8 * _panelSize.panelHeight));
    chart->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Counts are applied on each call, but the chart is exchanged only for different series, so a
// refresh with the same figures doesn't redraw the bars from scratch.
void DashboardWidget::setData(int newCount, int secondCount, QList<ChartSeries> series)
{
    _newCount = newCount;
    _secondCount = secondCount;
    _newValue->setText(QString::number(newCount));
    _secondValue->setText(QString::number(secondCount));
    _gauge->setValue(gaugeValue(newCount, secondCount));
    _gauge->setTotal(newCount + secondCount);
    // The sizes are compared first because std::equal reads the second list as far as the first
    // one reaches.
    if (series.size() == _series.size() &&
        std::equal(series.begin(), series.end(), _series.begin(), [](const ChartSeries &a, const ChartSeries &b) {
            // Series match when their ids, years and totals agree in the same order; the colour
            // plays no part.
            return a.id == b.id && a.data.size() == b.data.size() &&
                   std::equal(a.data.begin(), a.data.end(), b.data.begin(), [](const ModelData &x, const ModelData &y) {
                       return x.year == y.year && x.total == y.total;
                   });
        }))
        return;
    _series = std::move(series);
    auto *chart = new DashboardBarChart(_series, _title, _panelSize.narrow());
    _sizeBarChart(chart);
    // replaceWidget hands back the old layout item, which the caller owns, and leaves the old
    // chart widget alive. The two are therefore deleted separately.
    delete _panel->layout()->replaceWidget(_barChart, chart);
    delete _barChart;
    _barChart = chart;
}

void DashboardWidget::setWidths(int windowWidth, int availableWidth)
{
    // Stops showEvent from overwriting these widths with its own guess.
    _widthsGiven = true;
    // Neither the card nor the panel with its side margins runs past the
    // width at hand: a medium card is 500 wide, a narrow panel 0.95 of the
    // width plus margins of 12 on both sides.
    const int room = std::max(0, availableWidth);
    // The card's class follows the window and the panel's follows the room. With a window of 1000
    // and a room of 500, the wide card is cut from 650 to 500, while the medium panel is cut from
    // 500 to 468, which is the room less two margins of 16.
    DashboardSize card = DashboardSize::forWidth(windowWidth);
    card.width = std::min(card.width, double(room));
    DashboardSize panel = DashboardSize::forWidth(room);
    panel.width = std::min(panel.width, double(std::max(0, room - 2 * panel.padding)));
    _cardSize = card;
    _card->setFixedWidth(int(card.width));
    // Spares the gauge and chart while the measures hold, as for any room from 682 up, where the
    // panel stays 650 wide. A change of class is caught too: narrow differs in height, and a wide
    // panel is at least 568 wide against at most 500 for a medium one.
    if (panel.width != _panelSize.width || panel.panelHeight != _panelSize.panelHeight) {
        // Must be stored first, since _buildPanel and _sizeBarChart read their measures from it.
        _panelSize = panel;
        _buildPanel();
    }
}

void DashboardWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A fallback for an owner that has given no widths: the window's width serves for both.
    // setWidths raises the flag, so later shows skip this.
    if (!_widthsGiven && window())
        setWidths(window()->width(), window()->width());
}

void DashboardWidget::openDetails()
{
    if (!_screenBuilder)
        return;
    // The title doubles as the page name and is set before the builder runs, so the new screen can
    // read it while being constructed.
    AppSession::instance().setCurrentPage(_title);
    if (Navigator *navigator = Navigator::of(this))
        navigator->open(_screenBuilder());
}
