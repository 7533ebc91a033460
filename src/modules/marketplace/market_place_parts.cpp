/*
 * Turns style values into what Qt's widgets take: colours into style sheet text, fractional sizes
 * into whole pixels, and all of it together into a ready label.
 */
#include "modules/marketplace/market_place_parts.h"

#include "shared/components/form_page.h"
#include "widgets/text/plain_label.h"

#include <QLabel>

#include <cmath>

namespace MarketPlaceParts {

QString css(const QColor &color)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF());
}

int px(double size)
{
    // lround rounds halves away from zero, so 12.5 gives 13, while 0.3 or a negative size ends at
    // 1.
    return std::max(1, int(std::lround(size)));
}

QColor faded(QColor color, double opacity)
{
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

QLabel *text(const QString &shown, const QString &name, double size, const QColor &color, int weight)
{
    auto *label = new PlainLabel(shown);
    label->setObjectName(name);
    label->setFont(FormPage::dmSans(px(size), weight));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(css(color)));
    return label;
}

} // namespace MarketPlaceParts
