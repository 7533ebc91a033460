/*
 * Builds the thin separator as a small widget that paints itself, so the indent follows the layout
 * direction at each repaint.
 */
#include "shared/components/my_divider.h"

#include <QPainter>

namespace {

class Divider : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        constexpr int indent = 20;
        QPainter painter(this);
        // At 400 px wide the line covers x 20 to 399 left to right, and 0 to 379 right to left.
        const QRect line = layoutDirection() == Qt::LeftToRight ? rect().adjusted(indent, 0, 0, 0)
                                                                : rect().adjusted(0, 0, -indent, 0);
        painter.fillRect(line, QColor::fromRgba(0xFFEEEEEE));
    }
};

} // namespace

QWidget *myDivider(QWidget *parent)
{
    auto *divider = new Divider(parent);
    divider->setObjectName(QStringLiteral("myDivider"));
    divider->setFixedHeight(1);
    divider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return divider;
}
