/*
 * Draws the telephony page's own widgets with QPainter and arranges them in a grid that changes
 * its column count with its width. The value setters store what they are given and ask for a
 * repaint only if something changed, so callers may repeat the same values freely; the paint
 * events then work from the stored fields. The heights in the size hints belong together with the
 * coordinates in the paint events, and the two have to be changed together. Boxes are laid out as
 * for left-to-right and mirrored when drawn.
 */
#include "modules/calls/calls_widgets.h"

#include "shared/network/color_manager.h"
#include "shared/utilities/app_theme.h"

#include <QEvent>
#include <QGridLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QStyle>

namespace {

// Sizes are in pixels, to match the pixel coordinates used for drawing. The size hints measure
// with the same fonts the paint events use, so a font changed in one place has to be changed in
// the other.
QFont callsFont(int size, int weight)
{
    QFont made(AppTheme::textTheme().bodyMedium.family);
    made.setPixelSize(size);
    made.setWeight(QFont::Weight(weight));
    return made;
}

const QColor lightText(0xFF, 0xFF, 0xFF);
const QColor shellCaption(0x9D, 0xAA, 0xCB);
const QColor mutedText(0x64, 0x74, 0x8B);

} // namespace

namespace CallsWidgets {

// Draws one line of text, shortened with an ellipsis if it is too wide. The box is given in
// left-to-right coordinates: in a widget 300 wide, a box of width 100 at x 12 moves to x 188 under
// a right-to-left layout.
void drawLine(QPainter &painter, const QWidget &widget, const QRect &box, Qt::Alignment alignment, const QString &text)
{
    const QRect placed = QStyle::visualRect(widget.layoutDirection(), widget.rect(), box);
    // The side is resolved against the widget's direction and marked as absolute, so the painter's
    // direction, set below from the text, doesn't swap it again.
    const Qt::Alignment side = QStyle::visualAlignment(widget.layoutDirection(), alignment);
    const QString shown = painter.fontMetrics().elidedText(text, Qt::ElideRight, placed.width());
    // The reading order follows the text itself, so a right-to-left name reads properly in a
    // left-to-right page. The old direction is put back for whatever the caller draws next.
    const Qt::LayoutDirection before = painter.layoutDirection();
    painter.setLayoutDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    painter.drawText(placed, int(side) | Qt::TextSingleLine, shown);
    painter.setLayoutDirection(before);
}

// Works on a copy and leaves the given colour as it is; alpha runs from 0, invisible, to 1, solid.
QColor withAlpha(const QColor &color, double alpha)
{
    QColor tinted = color;
    tinted.setAlphaF(float(alpha));
    return tinted;
}

} // namespace CallsWidgets

using CallsWidgets::drawLine;
using CallsWidgets::withAlpha;

// Starts in the narrow form; the first resize event brings the wide one if there is room.
ResponsiveGrid::ResponsiveGrid(int breakpoint, int wideColumns, int narrowColumns, QWidget *parent)
    : QWidget(parent), _breakpoint(breakpoint), _wideColumns(wideColumns), _narrowColumns(narrowColumns),
      _columns(narrowColumns), _grid(new QGridLayout(this))
{
    _grid->setContentsMargins(0, 0, 0, 0);
}

// The item's own width is ignored so that the columns follow their weights, not their content.
// Items fill the cells in the order they are added, and the grid's layout makes them its children.
void ResponsiveGrid::addItem(QWidget *item)
{
    QSizePolicy policy = item->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    item->setSizePolicy(policy);
    _items.append(item);
    _place(_columns);
}

// Weights count in the wide form only, by column; a column without one gets 1.
void ResponsiveGrid::setWideWeights(QList<int> weights)
{
    _weights = std::move(weights);
    _place(_columns);
}

void ResponsiveGrid::setTopAligned(bool topAligned)
{
    _topAligned = topAligned;
    _place(_columns);
}

void ResponsiveGrid::setMargins(int margin)
{
    _grid->setContentsMargins(margin, margin, margin, margin);
}

void ResponsiveGrid::setSpacing(int spacing)
{
    _grid->setSpacing(spacing);
}

void ResponsiveGrid::resizeEvent(QResizeEvent *event)
{
    // The breakpoint itself counts as wide: with 960, a width of 960 gives the wide form and 959
    // the narrow one. The grid's own width is measured, not the window's.
    const int wanted = event->size().width() >= _breakpoint ? _wideColumns : _narrowColumns;
    if (wanted != _columns)
        _place(wanted);
    QWidget::resizeEvent(event);
}

void ResponsiveGrid::_place(int columns)
{
    // Every item leaves its old cell before the new arrangement. removeWidget() takes it out of
    // the layout only; the widget stays a child of the grid.
    for (QWidget *item : std::as_const(_items))
        _grid->removeWidget(item);
    // QGridLayout remembers the stretch of columns that have become empty. On the way from four
    // columns to two, the last two would otherwise go on claiming half the width.
    for (int column = 0; column < qMax(_wideColumns, _narrowColumns); ++column)
        _grid->setColumnStretch(column, 0);
    _columns = columns;
    const bool wide = columns == _wideColumns;
    for (int column = 0; column < columns; ++column)
        _grid->setColumnStretch(column, wide && column < _weights.size() ? _weights[column] : 1);
    // The fourth item, index 3, goes to row 0, column 3 with four columns and to row 1, column 1
    // with two. Without top alignment the empty alignment lets an item fill its cell.
    for (int index = 0; index < _items.size(); ++index)
        _grid->addWidget(_items[index], index / columns, index % columns, _topAligned ? Qt::AlignTop : Qt::Alignment());
}

EmptyPanel::EmptyPanel(QString message, QWidget *parent) : QWidget(parent), _message(std::move(message))
{
    // Fixes the height at the 52 of the size hint, while the width follows the layout.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize EmptyPanel::sizeHint() const
{
    return {240, 52};
}

QSize EmptyPanel::minimumSizeHint() const
{
    return {48, 52};
}

void EmptyPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0xE2, 0xE8, 0xF0), 1));
    painter.setBrush(QColor(0xF8, 0xFA, 0xFC));
    // A one-pixel outline is centred on its path, so half a pixel of inset keeps it inside the
    // widget and sharp.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    painter.setFont(callsFont(13, QFont::Normal));
    painter.setPen(QColor(0x8A, 0x97, 0xAB));
    drawLine(painter, *this, rect().adjusted(16, 0, -16, 0), Qt::AlignLeft | Qt::AlignVCenter, _message);
}

// The gradient's end starts equal to the fill, so the card has one flat colour until
// setGradientEnd() is called.
CardFrame::CardFrame(QColor fill, QColor border, int radius, QWidget *parent)
    : QWidget(parent), _fill(std::move(fill)), _gradientEnd(_fill), _border(std::move(border)), _radius(radius)
{
}

void CardFrame::setGradientEnd(const QColor &color)
{
    _gradientEnd = color;
    update();
}

void CardFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient wash(0, 0, 0, height());
    wash.setColorAt(0, _fill);
    wash.setColorAt(1, _gradientEnd);
    painter.setBrush(wash);
    // An invalid border colour means no outline; the dialer's dark card makes use of this.
    painter.setPen(_border.isValid() ? QPen(_border, 1) : QPen(Qt::NoPen));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), _radius, _radius);
}

TopBadge::TopBadge(QString caption, QWidget *parent) : QWidget(parent), _caption(std::move(caption))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TopBadge::setValue(const QString &value, const QColor &dot)
{
    if (value == _value && dot == _dot)
        return;
    // True for any change of length, shorter as well as longer. Only then is the layout asked to
    // measure the badge again; a new dot colour needs just the repaint.
    const bool wider = value.size() != _value.size();
    _value = value;
    _dot = dot;
    if (wider)
        updateGeometry();
    update();
}

QSize TopBadge::sizeHint() const
{
    const int caption = QFontMetrics(callsFont(11, QFont::Medium)).horizontalAdvance(_caption);
    // The 14 leaves room for the dot of 8 and a gap of 6, and the 24 below is the inset of 12 on
    // both sides. A caption of 50 and a value of 90 give 104 + 24 = 128. Beyond 220 the text is
    // shortened when drawn.
    const int value = 14 + QFontMetrics(callsFont(13, QFont::DemiBold)).horizontalAdvance(_value);
    return {qMin(220, qMax(caption, value) + 24), 50};
}

QSize TopBadge::minimumSizeHint() const
{
    return {56, 50};
}

void TopBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(withAlpha(lightText, 0.12), 1));
    painter.setBrush(withAlpha(lightText, 0.07));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    // Of the height of 50, 36 remain: the caption takes the first 16, and the value line runs from
    // 18 to 36.
    const QRect inner = rect().adjusted(12, 7, -12, -7);
    painter.setFont(callsFont(11, QFont::Medium));
    painter.setPen(shellCaption);
    drawLine(painter, *this, QRect(inner.left(), inner.top(), inner.width(), 16), Qt::AlignLeft | Qt::AlignVCenter,
             _caption);
    const QRect valueLine(inner.left(), inner.top() + 18, inner.width(), 18);
    // drawEllipse() knows nothing of the layout direction, so the dot is mirrored here, as
    // drawLine() does for the text beside it.
    const QRect dot =
        QStyle::visualRect(layoutDirection(), rect(), QRect(valueLine.left(), valueLine.center().y() - 3, 8, 8));
    painter.setPen(Qt::NoPen);
    painter.setBrush(_dot);
    painter.drawEllipse(dot);
    painter.setFont(callsFont(13, QFont::DemiBold));
    painter.setPen(lightText);
    drawLine(painter, *this, valueLine.adjusted(14, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, _value);
}

SignalOrb::SignalOrb(QWidget *parent) : QWidget(parent)
{
    setFixedSize(36, 36);
}

void SignalOrb::setColor(const QColor &color)
{
    if (color == _color)
        return;
    _color = color;
    update();
}

void SignalOrb::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The centre is taken in floating point, exactly 18, 18; the integer rectangle would give 17,
    // 17 and push the rings off centre.
    const QPointF centre = QRectF(rect()).center();
    // Drawn from the largest to the smallest, since each disc covers the middle of the one before.
    // The outer radius of 17 just fits the 36 pixels.
    painter.setBrush(withAlpha(_color, 0.18));
    painter.drawEllipse(centre, 17, 17);
    painter.setBrush(withAlpha(_color, 0.35));
    painter.drawEllipse(centre, 12, 12);
    painter.setBrush(_color);
    painter.drawEllipse(centre, 7, 7);
}

KeypadKey::KeypadKey(QString key, QString letters, QWidget *parent)
    : QAbstractButton(parent), _key(std::move(key)), _letters(std::move(letters))
{
    // Painting uses the stored key; the button text gives assistive tools a name to read.
    setText(_key);
    setObjectName(QStringLiteral("key ") + _key);
    // Brings a repaint when the pointer enters or leaves, which the hover shade in paintEvent()
    // depends on.
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    // The key can be reached with Tab, but a click doesn't take the focus away from the dial
    // field.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize KeypadKey::sizeHint() const
{
    return {96, 62};
}

QSize KeypadKey::minimumSizeHint() const
{
    return {48, 62};
}

void KeypadKey::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Pressed wins over hovered, and hovered over resting.
    const double wash = isDown() ? 0.20 : underMouse() ? 0.12 : 0.07;
    painter.setPen(QPen(withAlpha(lightText, hasFocus() ? 0.45 : 0.10), 1));
    painter.setBrush(withAlpha(lightText, wash));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    painter.setPen(lightText);
    painter.setFont(callsFont(24, QFont::DemiBold));
    // A key with letters moves its digit up: at a height of 62 the digit's box runs from 4 to 48
    // and the letters' from 40 to 54. A key without letters centres its digit in the whole height.
    const int keyHeight = _letters.isEmpty() ? height() : height() - 18;
    painter.drawText(QRect(0, _letters.isEmpty() ? 0 : 4, width(), keyHeight), Qt::AlignCenter, _key);
    if (_letters.isEmpty())
        return;
    painter.setPen(shellCaption);
    QFont small = callsFont(10, QFont::DemiBold);
    small.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    painter.setFont(small);
    painter.drawText(QRect(0, height() - 22, width(), 14), Qt::AlignCenter, _letters);
}

ActionButton::ActionButton(QWidget *parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ActionButton::setLook(const QString &label, MaterialIcon::Glyph glyph, const QColor &fill)
{
    // The test for a missing icon lets the first call through even if it happens to match the
    // initial values.
    if (label == text() && glyph == _glyph && fill == _fill && !_icon.isNull())
        return;
    setText(label);
    setAccessibleName(label);
    _glyph = glyph;
    _fill = fill;
    _icon = MaterialIcon::pixmap(glyph, 20, lightText);
    update();
}

QSize ActionButton::sizeHint() const
{
    // The drawn content is 32 wider than the label, so 72 leaves 20 free on either side.
    return {QFontMetrics(callsFont(15, QFont::DemiBold)).horizontalAdvance(text()) + 72, 50};
}

QSize ActionButton::minimumSizeHint() const
{
    return {72, 50};
}

void ActionButton::changeEvent(QEvent *event)
{
    // The disabled state shows only as a lower opacity in paintEvent(), so a change of it needs a
    // repaint.
    if (event->type() == QEvent::EnabledChange)
        update();
    QAbstractButton::changeEvent(event);
}

void ActionButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(disabledOpacity);
    painter.setPen(hasFocus() ? QPen(withAlpha(lightText, 0.8), 2) : QPen(Qt::NoPen));
    painter.setBrush(isDown() ? _fill.darker(115) : _fill);
    // Inset by one pixel because the focus outline is two wide and centred on its edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 14, 14);
    painter.setFont(callsFont(15, QFont::DemiBold));
    const int label = painter.fontMetrics().horizontalAdvance(text());
    // Icon of 20, gap of 8, label and 4 to spare, centred as one block. At width 200 with a label
    // of 60 the block is 92 wide and starts at 54, with the text at 82. At width 100 with a label
    // of 90 it is cut to 84, and the label is shortened to the 56 that remain.
    const int whole = qMin(width() - 16, 20 + 8 + label + 4);
    const int start = (width() - whole) / 2;
    const QRect icon = QStyle::visualRect(layoutDirection(), rect(), QRect(start, (height() - 20) / 2, 20, 20));
    painter.drawPixmap(icon, _icon);
    painter.setPen(lightText);
    drawLine(painter, *this, QRect(start + 28, 0, whole - 28, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

InsightCard::InsightCard(MaterialIcon::Glyph glyph, QString caption, QWidget *parent)
    : QWidget(parent), _glyph(glyph), _caption(std::move(caption))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void InsightCard::setValue(const QString &value, const QColor &color)
{
    if (value == _value && color == _color)
        return;
    // The icon is tinted in the value's colour, so it is made here and not in the constructor. A
    // new count in the same colour keeps the old one.
    if (color != _color || _icon.isNull())
        _icon = MaterialIcon::pixmap(_glyph, 20, color);
    _value = value;
    _color = color;
    // No new measuring is needed, because the size hint doesn't depend on the value.
    update();
}

QSize InsightCard::sizeHint() const
{
    return {160, 78};
}

QSize InsightCard::minimumSizeHint() const
{
    return {96, 78};
}

void InsightCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0xE6, 0xEC, 0xF4), 1));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    const QRect badge = QStyle::visualRect(layoutDirection(), rect(), QRect(14, (height() - 36) / 2, 36, 36));
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(_color, 0.14));
    painter.drawRoundedRect(badge, 11, 11);
    // An inset of 8 on each side turns the badge of 36 into the 20 pixels at which the icon was
    // made, so it is drawn without scaling.
    painter.drawPixmap(badge.adjusted(8, 8, -8, -8), _icon);
    // Left margin, badge and gap add up to 62; a card 160 wide leaves 86 for the text after a
    // right margin of 12. At a height of 78 the caption runs from 19 to 35 and the value from 36
    // to 62.
    const int textLeft = 14 + 36 + 12;
    const int textWidth = width() - textLeft - 12;
    painter.setFont(callsFont(12, QFont::Medium));
    painter.setPen(mutedText);
    drawLine(painter, *this, QRect(textLeft, height() / 2 - 20, textWidth, 16), Qt::AlignLeft | Qt::AlignVCenter,
             _caption);
    painter.setFont(callsFont(22, QFont::Bold));
    painter.setPen(_color);
    drawLine(painter, *this, QRect(textLeft, height() / 2 - 3, textWidth, 26), Qt::AlignLeft | Qt::AlignVCenter,
             _value);
}
