/*
 * Paints the small building blocks of a delivery card and its sheets: a chip, a tinted button, a
 * text cut to a number of lines and a bordered box. The chip and the button measure their text on
 * first need and keep the size until the text or font changes, while the text widget fits itself
 * again when its width, text or font changes. Painting uses the same fonts as measuring, so a
 * change to one side must be made on the other too. The free functions at the end make labels and
 * fetch the texts put into them.
 */
#include "modules/deliveries/widgets/delivery_card_parts.h"

#include "core/translations/app_translations.h"
#include "platform/progress_circle.h"

#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>

namespace {

constexpr int pillIcon = 14;
constexpr int pillPadX = 8;
constexpr int pillHeight = 24;

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

// Shared by sizeHint() and paintEvent() of the chip: if the two used different fonts, the text
// would no longer fit the measured width.
QFont pillFont(const QFont &base, bool bold)
{
    QFont font = base;
    font.setPixelSize(11);
    font.setBold(bold);
    return font;
}

} // namespace

DeliveryPill::DeliveryPill(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void DeliveryPill::set(const QString &text, const QColor &foreground, const QColor &ground,
                       std::optional<MaterialIcon::Glyph> icon, bool bold)
{
    _text = text;
    _foreground = foreground;
    _ground = ground;
    _icon = icon;
    _bold = bold;
    // The old measure must go before updateGeometry(), because the layout then asks sizeHint()
    // again and would otherwise get the size of the previous text.
    _hint = QSize();
    setToolTip(text);
    updateGeometry();
    update();
}

QSize DeliveryPill::sizeHint() const
{
    if (!_hint.isValid()) {
        const QFontMetrics metrics(pillFont(font(), _bold));
        // A text 40 px wide with an icon gives 16 + 40 + 14 + 4 = 74; an icon alone gives 16 + 14
        // = 30, without the gap.
        int width = 2 * pillPadX + metrics.horizontalAdvance(_text);
        if (_icon)
            width += pillIcon + (_text.isEmpty() ? 0 : 4);
        _hint = {width, pillHeight};
    }
    return _hint;
}

void DeliveryPill::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        _hint = QSize();
        updateGeometry();
    }
}

void DeliveryPill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(_ground);
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // x is the edge where the next part begins, and it moves left in a right-to-left layout. At a
    // width of 74 the icon stands at 8 and the text at 26 from left to right; mirrored, the icon
    // stands at 52 and the text fills 8 to 48.
    int x = rtl ? width() - pillPadX : pillPadX;
    if (_icon) {
        const QPixmap glyph = MaterialIcon::pixmap(*_icon, pillIcon, _foreground);
        const int left = rtl ? x - pillIcon : x;
        painter.drawPixmap(QRect(left, (height() - pillIcon) / 2, pillIcon, pillIcon), glyph);
        x = rtl ? left - 4 : left + pillIcon + 4;
    }
    if (_text.isEmpty())
        return;
    painter.setFont(pillFont(font(), _bold));
    painter.setPen(_foreground);
    const QRect area = rtl ? QRect(pillPadX, 0, x - pillPadX, height()) : QRect(x, 0, width() - x - pillPadX, height());
    painter.drawText(area, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), _text);
}

DeliveryTintButton::DeliveryTintButton(MaterialIcon::Glyph glyph, const QString &label, const QColor &color,
                                       bool stacked, QWidget *parent)
    : QAbstractButton(parent), _glyph(glyph), _color(color), _stacked(stacked)
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(stacked ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Disabling the button keeps it from being pressed again while the work runs. The circle is made
// at the first busy state, then only shown and hidden.
void DeliveryTintButton::setBusy(bool busy)
{
    if (_busy == busy)
        return;
    _busy = busy;
    setEnabled(!busy);
    if (busy && !_spinner) {
        _spinner = new ProgressCircle(16, 2, _color, this);
        _spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    if (_spinner) {
        _spinner->setVisible(busy);
        _spinner->move((width() - 16) / 2, (height() - 16) / 2);
    }
    update();
}

QSize DeliveryTintButton::sizeHint() const
{
    // The text is set through QAbstractButton, which does not tell this class, so the text of the
    // last measure is compared here. A new font is caught in changeEvent().
    if (!_hint.isValid() || _hintText != text()) {
        QFont label = font();
        label.setPixelSize(_stacked ? 11 : 13);
        label.setWeight(QFont::DemiBold);
        const QFontMetrics metrics(label);
        _hintText = text();
        // A label 50 px wide gives 66 × 52 stacked and 98 × 38 in a row; a stacked label of 40 px
        // is held at the minimum width of 64.
        _hint = _stacked ? QSize(std::max(64, metrics.horizontalAdvance(_hintText) + 16), 52)
                         : QSize(metrics.horizontalAdvance(_hintText) + 18 + 6 + 24, 38);
    }
    return _hint;
}

QSize DeliveryTintButton::minimumSizeHint() const
{
    // A button in a row may shrink below its label, since paintEvent() elides it. The stacked
    // label is drawn without eliding and so keeps its full width.
    return _stacked ? sizeHint() : QSize(60, 38);
}

void DeliveryTintButton::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        _hint = QSize();
}

void DeliveryTintButton::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    // The circle stands in no layout, so it has to be centred by hand after a resize.
    if (_spinner)
        _spinner->move((width() - 16) / 2, (height() - 16) / 2);
}

void DeliveryTintButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(_color, _busy ? 0.3 : (underMouse() ? 0.16 : 0.1)));
    painter.drawRoundedRect(QRectF(rect()), _stacked ? 10 : 10, 10);
    if (hasFocus()) {
        painter.setPen(QPen(withAlpha(_color, 0.6), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
    if (_busy)
        return;
    QFont label = font();
    label.setPixelSize(_stacked ? 11 : 13);
    label.setWeight(QFont::DemiBold);
    painter.setFont(label);
    painter.setPen(_color);
    const QPixmap glyph = MaterialIcon::pixmap(_glyph, 18, _color);
    if (_stacked) {
        painter.drawPixmap(QRect((width() - 18) / 2, 8, 18, 18), glyph);
        painter.drawText(QRect(2, 28, width() - 4, height() - 30), Qt::AlignHCenter | Qt::AlignTop, text());
        return;
    }
    const QFontMetrics metrics = painter.fontMetrics();
    // The label gets 2 px to spare and is capped so that 12 px stay free. In a button 100 px wide
    // the cap is 64: a label of 50 takes 52, the group is 76 wide and starts at 12, with the words
    // at 36.
    const int textWidth = std::min(metrics.horizontalAdvance(text()) + 2, width() - 18 - 6 - 12);
    const int total = 18 + 6 + textWidth;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int start = (width() - total) / 2;
    const QRect icon(rtl ? start + total - 18 : start, (height() - 18) / 2, 18, 18);
    const QRect words(rtl ? start : start + 24, 0, textWidth, height());
    painter.drawPixmap(icon, glyph);
    painter.drawText(words, Qt::AlignVCenter | Qt::AlignHCenter, metrics.elidedText(text(), Qt::ElideRight, textWidth));
}

DeliveryCardText::DeliveryCardText(int lines, QWidget *parent) : QWidget(parent), _lines(lines)
{
    // The width is whatever the layout gives, however long the text; the height is fixed by
    // _fit().
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void DeliveryCardText::setFullText(const QString &text)
{
    _full = text;
    setToolTip(text);
    // No widget is -1 wide, so the next _fit() lays out the new text even at an unchanged width.
    _fittedWidth = -1;
    // Hidden, it has no width of its own yet: it fits when shown.
    if (isVisible())
        _fit();
}

QSize DeliveryCardText::sizeHint() const
{
    return {0, height()};
}

void DeliveryCardText::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        _fittedWidth = -1;
        if (isVisible())
            _fit();
    }
}

void DeliveryCardText::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _fit();
}

void DeliveryCardText::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    _fit();
}

int DeliveryCardText::_lineCount(const QFontMetrics &metrics, int room) const
{
    const int height = metrics.boundingRect(QRect(0, 0, room, 10000), Qt::TextWordWrap, _full).height();
    // Rounds up to whole lines: with a spacing of 15, a height of 30 gives 2 lines and 31 gives 3.
    // An empty text still counts as one.
    return std::max(1, (height + metrics.lineSpacing() - 1) / metrics.lineSpacing());
}

void DeliveryCardText::_fit()
{
    if (width() == _fittedWidth)
        return;
    // Noted before setFixedHeight(), which can resize the widget and so call _fit() again; that
    // inner call then finds the same width and returns.
    _fittedWidth = width();
    const QFontMetrics metrics(font());
    const int room = std::max(1, width());
    const int shownLines = _lines == 1 ? 1 : std::min(_lines, _lineCount(metrics, room));
    setFixedHeight(metrics.lineSpacing() * shownLines + 2);
    if (_lines == 1) {
        _shown = metrics.elidedText(_full, Qt::ElideRight, std::max(0, width()));
    } else {
        // Cut the text so its wrapped form fits in the lines.
        const auto fits = [&](const QString &text) {
            return metrics.boundingRect(QRect(0, 0, room, 10000), Qt::TextWordWrap, text).height() <=
                   metrics.lineSpacing() * _lines;
        };
        _shown = _full;
        if (!fits(_shown)) {
            QString kept = _full;
            // Drops about a twentieth per pass, so long texts need few measurements: 200
            // characters become 190, then 181. Below 40 it goes one by one. The loop stops at one
            // character even if that does not fit.
            do
                kept.chop(std::max<qsizetype>(1, kept.size() / 20));
            while (kept.size() > 1 && !fits(kept.trimmed() + QStringLiteral("…")));
            _shown = kept.trimmed() + QStringLiteral("…");
        }
    }
    update();
}

void DeliveryCardText::paintEvent(QPaintEvent *)
{
    // Aligned and directed by the text itself, as a label draws plain text.
    const Qt::LayoutDirection direction = _shown.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    int flags = int(QStyle::visualAlignment(direction, Qt::AlignLeft | Qt::AlignVCenter));
    if (_lines > 1)
        flags |= Qt::TextWordWrap;
    flags |= direction == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft;
    QPainter painter(this);
    style()->drawItemText(&painter, rect(), flags, palette(), isEnabled(), _shown, QPalette::WindowText);
}

DeliveryBox::DeliveryBox(QColor ground, QColor border, QWidget *parent)
    : QWidget(parent), _ground(ground), _border(border)
{
}

void DeliveryBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(_border, 1));
    painter.setBrush(_ground);
    // A pen 1 px wide is centred on its path; the inset of half a pixel keeps the whole border
    // inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

QLabel *deliveryLabel(const QString &text, QWidget *parent, int pixels, const QColor &color, bool bold)
{
    auto *label = new QLabel(text, parent);
    // Without this QLabel guesses the format, and a text that looks like markup would be rendered
    // instead of shown as written.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixels);
    font.setBold(bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QString deliveryText(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

QString deliveryRowText(const Json::Object &row, std::string_view key)
{
    const Json::Value *value = row.if_contains(key);
    if (!value || value->is_null())
        return QString();
    return QString::fromStdString(Json::mapText(*value));
}
