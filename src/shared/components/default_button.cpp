/*
 * Implements a flat, rounded button that paints its fill, state veil, border and label itself and
 * leaves click handling to QAbstractButton. The options are copied at construction and fix the
 * height and, when given, the width. defaultButton() wraps the constructor and ties an action to
 * the click.
 */
#include "shared/components/default_button.h"

#include "shared/network/color_manager.h"
#include "shared/utilities/app_theme.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int borderWidth = 3;

QFont labelFont(int size)
{
    QFont font = AppTheme::font(QStringLiteral("DMSans"));
    font.setPixelSize(size);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

DefaultButton::DefaultButton(const QString &label, const DefaultButtonOptions &options, QWidget *parent)
    : QAbstractButton(parent), _options(options), _fill(options.color.value_or(ColorManager::mainColor))
{
    setText(options.isUpperCase ? label.toUpper() : label);
    setFont(labelFont(options.fontSize));
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(options.height);
    if (options.weight)
        setFixedWidth(*options.weight);
    else
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize DefaultButton::sizeHint() const
{
    // Without a fixed width, the label gets one radius of room on each side.
    const int width = _options.weight.value_or(fontMetrics().horizontalAdvance(text()) + 2 * _options.radius);
    return {width, _options.height};
}

QSize DefaultButton::minimumSizeHint() const
{
    // A minimum width of 0 lets a layout squeeze the button below its label, which paintEvent then
    // elides.
    return {_options.weight.value_or(0), _options.height};
}

void DefaultButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is centred on the outline, so an inset of half the border keeps all 3 pixels inside
    // the widget.
    const QRectF box =
        QRectF(rect()).adjusted(borderWidth / 2.0, borderWidth / 2.0, -borderWidth / 2.0, -borderWidth / 2.0);
    // At the default height of 50 the box is 47 high, so the radius of 30 is cut to 23.5 and the
    // ends become half circles.
    const qreal radius = std::min<qreal>(_options.radius, box.height() / 2);
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    painter.fillPath(shape, _fill);
    // The flat button's ink: a light veil on hover, a darker one while pressed.
    if (isDown())
        painter.fillPath(shape, QColor(0, 0, 0, 30));
    else if (_hovered)
        painter.fillPath(shape, QColor(0, 0, 0, 12));
    painter.setPen(QPen(_options.borderColor, borderWidth));
    painter.drawPath(shape);

    painter.setPen(_options.textColor);
    painter.setFont(font());
    const QRect textArea = rect().adjusted(borderWidth + 8, 0, -borderWidth - 8, 0);
    painter.drawText(textArea, Qt::AlignCenter, fontMetrics().elidedText(text(), Qt::ElideRight, textArea.width()));
}

void DefaultButton::enterEvent(QEnterEvent *event)
{
    _hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void DefaultButton::leaveEvent(QEvent *event)
{
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

DefaultButton *defaultButton(std::function<void()> action, const QString &label, const DefaultButtonOptions &options)
{
    auto *button = new DefaultButton(label, options);
    // With the button as context, the connection and the stored action end with it. An empty
    // action makes a click do nothing.
    QObject::connect(button, &QAbstractButton::clicked, button, [action = std::move(action)] {
        if (action)
            action();
    });
    return button;
}
