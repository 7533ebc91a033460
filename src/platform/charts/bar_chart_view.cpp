// The entry point of the orvane_charts module: the only code that links Qt
// Charts (and through it Qt OpenGL), loaded when the first chart is shown.
#include "platform/charts/bar_chart_data.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QValueAxis>

#include <algorithm>

extern "C" Q_DECL_EXPORT QWidget *orvane_bar_chart(const BarChartData *data, QWidget *parent)
{
    auto *bars = new QBarSeries;
    for (const BarChartSet &one : data->sets) {
        auto *set = new QBarSet(one.label);
        for (const int value : one.values)
            *set << value;
        set->setColor(one.color);
        set->setBorderColor(one.borderColor);
        QPen outline = set->pen();
        outline.setWidthF(2);
        set->setPen(outline);
        bars->append(set);
    }

    auto *chart = new QChart;
    chart->addSeries(bars);
    chart->setTitle(data->title);
    chart->setTitleFont(data->titleFont);
    chart->setTitleBrush(data->titleColor);
    chart->setMargins(QMargins(0, data->topMargin, 0, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setBackgroundRoundness(0);
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setAnimationOptions(QChart::NoAnimation);

    auto *categories = new QBarCategoryAxis;
    categories->append(data->categories);
    categories->setLabelsFont(data->labelsFont);
    categories->setLabelsColor(data->labelsColor);
    categories->setLinePenColor(data->categoryLineColor);
    categories->setGridLineVisible(false);
    chart->addAxis(categories, Qt::AlignBottom);
    bars->attachAxis(categories);
    // Qt Charts cuts a label to "2…" while it still has room to spare; the
    // labels are drawn whole instead, and stand upright when they do not fit
    // side by side under their bars.
    categories->setTruncateLabels(false);
    const QFontMetricsF metrics(data->labelsFont);
    qreal needed = 0; // the widest label with a gap beside it
    for (const QString &label : data->categories)
        needed = std::max(needed, metrics.horizontalAdvance(label) + metrics.averageCharWidth());
    const auto bands = qreal(std::max<qsizetype>(1, data->categories.size()));
    QObject::connect(chart, &QChart::plotAreaChanged, categories, [categories, needed, bands](const QRectF &area) {
        categories->setLabelsAngle(needed <= area.width() / bands ? 0 : -90);
    });

    auto *values = new QValueAxis;
    values->setRange(0, data->highest);
    values->setLabelFormat(QStringLiteral("%d"));
    values->setLabelsFont(data->labelsFont);
    values->setLabelsColor(data->labelsColor);
    values->setGridLineColor(data->valueGridColor);
    values->setLineVisible(false);
    chart->addAxis(values, Qt::AlignLeft);
    bars->attachAxis(values);

    auto *view = new QChartView(chart, parent);
    view->setRenderHint(QPainter::Antialiasing);
    view->setFrameShape(QFrame::NoFrame);
    view->setStyleSheet(QStringLiteral("background: transparent;"));
    return view;
}
