/*
 * Stacks an optional small grey title above an optional child and paints a rounded outline around
 * them. One alignment, translated from the cross-axis value, places both, and the 16-pixel margins
 * keep them off the painted line.
 */
#include "widgets/container/custom_container_border.h"
#include "widgets/text/plain_label.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {

// Leading and trailing follow the layout direction, so start is on the right in a right-to-left
// layout.
Qt::Alignment alignmentOf(CrossAxisAlignment alignment)
{
    switch (alignment) {
    case CrossAxisAlignment::start: return Qt::AlignLeading;
    case CrossAxisAlignment::center: return Qt::AlignHCenter;
    case CrossAxisAlignment::end: return Qt::AlignTrailing;
    case CrossAxisAlignment::stretch: break;
    }
    // No alignment flag makes the column stretch the widget to its full width.
    return {};
}

} // namespace

CustomContainerBorder::CustomContainerBorder(QColor borderColor, CrossAxisAlignment alignment,
                                             std::optional<QString> title, QWidget *child, std::optional<int> width,
                                             QWidget *parent)
    : QWidget(parent), _border(std::move(borderColor))
{
    if (width)
        setFixedWidth(*width);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    const Qt::Alignment align = alignmentOf(alignment);
    if (title) {
        _title = new PlainLabel(*title, this);
        QFont font(QStringLiteral("DMSans"));
        font.setPixelSize(10);
        font.setWeight(QFont::DemiBold);
        _title->setFont(font);
        _title->setStyleSheet(QStringLiteral("color: #9e9e9e;"));
        column->addWidget(_title, 0, align);
    }
    if (child)
        column->addWidget(child, 0, align);
}

void CustomContainerBorder::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(_border, 1));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen is centred on its path; the half-pixel inset makes it fill whole pixels and
    // stay inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}
