/*
 * Paints a labelled drop-down by hand and opens a QMenu for its choices. The constructor turns the
 * JSON items into id and name texts; the held id then decides both the name painted in the box and
 * the item checked in the menu. A left press on the box or a key leads to openMenu, and the chosen
 * action to _choose, which stores the id, repaints and calls the handler. Painting, hit testing
 * and menu placement share the rectangle from _box.
 */
#include "modules/fax_sms/fax_choice_field.h"

#include "platform/material_icon.h"
#include "shared/network/color_manager.h"

#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int boxHeight = 40;
constexpr int gap = 4;
constexpr int padding = 10;
constexpr int arrowSize = 18;
const QColor outline = ColorManager::primaryBTNColorYellow;
const QColor fill = QColor::fromRgba(0xFFFFFCF6);

// Works on a copy of the font, so the widget's own font keeps its size.
QFont sized(QFont font, int pixels)
{
    font.setPixelSize(pixels);
    return font;
}

// A missing key and a JSON null both give an empty text. Values of other types, such as numeric
// ids, are turned into text so that they can be compared with the held id.
QString textOf(const Json::Object &item, std::string_view key)
{
    const Json::Value *value = item.if_contains(key);
    if (!value || value->is_null())
        return {};
    return value->is_string() ? Json::toQString(value->get_string()) : QString::fromStdString(Json::mapText(*value));
}

} // namespace

FaxChoiceField::FaxChoiceField(const QString &label, const Json::Array &items, const std::optional<QString> &selected,
                               ChangeHandler onChosen, int maxWidth, QWidget *parent)
    : QWidget(parent), _label(label), _held(selected), _onChosen(std::move(onChosen)), _maxWidth(maxWidth)
{
    setObjectName(QStringLiteral("faxChoiceField"));
    // Without a focus policy the widget would get no key presses, and the menu could not be opened
    // from the keyboard.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (maxWidth > 0)
        setMaximumWidth(maxWidth);
    // Entries that are not objects are left out, so the list can be shorter than the array passed
    // in.
    for (const Json::Value &entry : items) {
        if (const Json::Object *item = entry.if_object())
            _items.append({textOf(*item, "id"), textOf(*item, "name")});
    }
    setAccessibleName(label);
}

QStringList FaxChoiceField::names() const
{
    QStringList names;
    for (const Item &item : _items)
        names.append(item.name);
    return names;
}

// With duplicate ids the first item gives the name. An id without an item stays held, though
// nothing is shown for it.
QString FaxChoiceField::shownText() const
{
    for (const Item &item : _items) {
        if (_held && item.id == *_held)
            return item.name;
    }
    return {};
}

// The height is measured from the same 12 pixel label font that _box and paintEvent use; if one
// changes, all must. A label 15 pixels high gives 15 + 4 + 40 = 59.
QSize FaxChoiceField::sizeHint() const
{
    const QFontMetrics label(sized(font(), 12));
    const int height = label.height() + gap + boxHeight;
    return QSize(_maxWidth > 0 ? _maxWidth : 160, height);
}

// Leaves room for both paddings, the arrow and 24 pixels of text: 20 + 18 + 24 = 62. A field
// bounded to 50 asks for 50, so the minimum never exceeds the hint.
QSize FaxChoiceField::minimumSizeHint() const
{
    return QSize(std::min(sizeHint().width(), 2 * padding + arrowSize + 24), sizeHint().height());
}

QRect FaxChoiceField::_box() const
{
    const int top = QFontMetrics(sized(font(), 12)).height() + gap;
    // The inset of one pixel leaves room for the outline, whose pen is up to 2 pixels wide and
    // would otherwise be cut at the widget's edge.
    return QRect(0, top, width(), boxHeight).adjusted(1, 1, -1, -1);
}

void FaxChoiceField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;

    const QFont labelFont = sized(font(), 12);
    painter.setFont(labelFont);
    painter.setPen(ColorManager::mainColor);
    const QRect labelRect(0, 0, width(), QFontMetrics(labelFont).height());
    painter.drawText(labelRect, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft),
                     QFontMetrics(labelFont).elidedText(_label, Qt::ElideRight, width()));

    const QRect box = _box();
    QPainterPath outlinePath;
    outlinePath.addRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(outlinePath, fill);
    painter.setPen(QPen(hasFocus() ? ColorManager::mainColor : outline, hasFocus() ? 2 : 1.5));
    painter.drawPath(outlinePath);

    const QRect arrow =
        rtl ? QRect(box.left() + padding / 2, box.center().y() - arrowSize / 2, arrowSize, arrowSize)
            : QRect(box.right() - padding / 2 - arrowSize, box.center().y() - arrowSize / 2, arrowSize, arrowSize);
    painter.drawPixmap(arrow, MaterialIcon::pixmap(MaterialIcon::expandMore, arrowSize, QColor(0, 0, 0, 138)));

    // The arrow's side gives up 28 pixels and the other side 10, so the name never runs under the
    // arrow. At a width of 160 the box is 158 wide and the text gets 120.
    const QRect text = box.adjusted(rtl ? arrowSize + padding : padding, 0, rtl ? -padding : -(arrowSize + padding), 0);
    const QFont small = sized(font(), textSize);
    painter.setFont(small);
    painter.setPen(ColorManager::black);
    painter.drawText(text, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft),
                     QFontMetrics(small).elidedText(shownText(), Qt::ElideRight, text.width()));
}

void FaxChoiceField::mousePressEvent(QMouseEvent *event)
{
    // The field keeps its clicks: the row or card under it is not tapped.
    event->accept();
    // A press on the label above the box, or with another button, is swallowed without opening the
    // list.
    if (event->button() == Qt::LeftButton && _box().contains(event->position().toPoint()))
        openMenu();
}

void FaxChoiceField::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void FaxChoiceField::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down: openMenu(); return;
    default: QWidget::keyPressEvent(event);
    }
}

void FaxChoiceField::openMenu()
{
    // The second test keeps a repeated press or key from stacking another menu on the open one.
    if (_items.isEmpty() || _menu)
        return;
    auto *menu = new QMenu(this);
    // Closing deletes the menu, which resets the QPointer _menu to null. The next opening
    // therefore passes the test above and builds fresh check marks from the held id.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("choices"));
    menu->setStyleSheet(QStringLiteral("QMenu { font-size: %1px; }").arg(textSize));
    menu->setMinimumWidth(width());
    for (const Item &item : _items) {
        QAction *action = menu->addAction(item.name);
        action->setData(item.id);
        action->setCheckable(true);
        action->setChecked(_held && item.id == *_held);
        connect(action, &QAction::triggered, this, [this, id = item.id] { _choose(id); });
    }
    _menu = menu;
    // popup returns at once, unlike exec; the choice arrives later through the triggered signal.
    menu->popup(mapToGlobal(_box().bottomLeft()));
}

// The new id is stored before the handler runs, so a handler that reads shownText already gets the
// new name.
void FaxChoiceField::_choose(const QString &id)
{
    _held = id;
    update();
    if (_onChosen)
        _onChosen(id);
}
