/*
 * Gives forms a wrapping layout, a painted switch, a frame that acts as a button, and removable
 * name chips. FlowLayout measures and places its items with one routine, _arrange, so the height
 * it reports matches the rows it lays out. showChips fills such a layout, and chipNames reads the
 * names back from the "chipName" property set there.
 */
#include "modules/employees/employee_form_widgets.h"

#include "platform/material_icon.h"
#include "shared/network/color_manager.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QWidget>

QFont sizedFont(int size, int weight)
{
    QFont font = QApplication::font();
    font.setPixelSize(size);
    font.setWeight(QFont::Weight(weight));
    return font;
}

FlowLayout::FlowLayout(int horizontalSpacing, int verticalSpacing, QWidget *parent)
    : QLayout(parent), _horizontal(horizontalSpacing), _vertical(verticalSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // The layout owns its items but not the widgets in them. takeAt gives null once the list is
    // empty, which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    _items.append(item);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= _items.size())
        return nullptr;
    return _items.takeAt(index);
}

int FlowLayout::heightForWidth(int width) const
{
    return _arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    // Room for the widest and the tallest single item, not for all of them; the height of the
    // wrapped rows comes from heightForWidth.
    QSize size;
    for (const QLayoutItem *item : _items)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    _arrange(rect, true);
}

// Places the items row by row; gives the height they take.
int FlowLayout::_arrange(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const bool mirrored = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    for (QLayoutItem *item : _items) {
        if (item->isEmpty())
            continue;
        const QSize size = item->sizeHint().boundedTo(QSize(area.width(), QWIDGETSIZE_MAX));
        // The first item of a row stays whatever its width, so no row is left empty. With width
        // 100 and spacing 8, items of 60 and 40 need 68 + 40 = 108, so the second starts a new
        // row.
        if (x > 0 && x + size.width() > area.width()) {
            x = 0;
            y += rowHeight + _vertical;
            rowHeight = 0;
        }
        if (apply) {
            // QRect::right() is one less than left plus width, hence the + 1: in an area from 0 of
            // width 100, a mirrored first item of 30 lands at 99 + 1 - 0 - 30 = 70.
            const int left = mirrored ? area.right() + 1 - x - size.width() : area.left() + x;
            item->setGeometry(QRect(QPoint(left, area.top() + y), size));
        }
        x += size.width() + _horizontal;
        rowHeight = std::max(rowHeight, size.height());
    }
    const QMargins margins = contentsMargins();
    return y + rowHeight + margins.top() + margins.bottom();
}

SwitchButton::SwitchButton(QWidget *parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SwitchButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(2, 4, -2, -4);
    const qreal radius = track.height() / 2;
    const bool on = isChecked();
    const bool mirrored = layoutDirection() == Qt::RightToLeft;
    // On is the right end in a left-to-right layout and the left end in a mirrored one.
    const bool atRight = on != mirrored;
    if (on) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ColorManager::mainColor);
    } else {
        painter.setPen(QPen(QColor::fromRgba(0xFF79747E), 2));
        painter.setBrush(QColor::fromRgba(0xFFE7E0EC));
    }
    painter.drawRoundedRect(track.adjusted(1, 1, -1, -1), radius, radius);
    // At the hinted 52 x 32 the track is 24 high, which gives a thumb of 16 when on and 10 when
    // off.
    const qreal thumb = on ? track.height() - 8 : track.height() - 14;
    const qreal centreX = atRight ? track.right() - radius : track.left() + radius;
    painter.setPen(Qt::NoPen);
    painter.setBrush(on ? QColor(Qt::white) : QColor::fromRgba(0xFF79747E));
    painter.drawEllipse(QPointF(centreX, track.center().y()), thumb / 2, thumb / 2);
    if (hasFocus()) {
        painter.setPen(QPen(ColorManager::mainColor, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 2.5, -0.5, -2.5), radius + 2, radius + 2);
    }
}

PressableFrame::PressableFrame(const QString &name, std::function<void()> action, QWidget *parent)
    : QFrame(parent), _action(std::move(action))
{
    setObjectName(name);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void PressableFrame::mousePressEvent(QMouseEvent *event)
{
    // Taking the left press keeps it from the parent; other buttons are passed on.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void PressableFrame::mouseReleaseEvent(QMouseEvent *event)
{
    // Letting go outside the frame cancels the click. The action must hold a callable, as an empty
    // std::function throws when run.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        _action();
}

void PressableFrame::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        _action();
    else
        QFrame::keyPressEvent(event);
}

QStringList chipNames(const FlowLayout *layout)
{
    QStringList names;
    for (int i = 0; i < layout->count(); ++i)
        names.append(layout->itemAt(i)->widget()->property("chipName").toString());
    return names;
}

void showChips(FlowLayout *layout, QWidget *host, const QStringList &names, const QString &chipName,
               const std::function<void(const QString &name)> &onRemove)
{
    // The order counts too. When the names match, the present chips also keep their object name
    // and their earlier onRemove.
    if (chipNames(layout) == names)
        return;
    // A chip may be taking its own delete press: the old ones go once it is over.
    while (QLayoutItem *item = layout->takeAt(0)) {
        // Deletion waits for the event loop, so the chip is hidden now to keep it from showing
        // beside the new ones.
        item->widget()->hide();
        item->widget()->deleteLater();
        delete item;
    }
    QWidget *place = layout->parentWidget();
    for (const QString &name : names) {
        auto *chip = new QFrame(place);
        chip->setObjectName(chipName);
        chip->setProperty("chipName", name);
        // QLabel is a QFrame too, so the rule names the chip; otherwise the label would get the
        // background as well.
        chip->setStyleSheet(QStringLiteral("QFrame#%1 { background: #6758EA; border-radius: 16px; }").arg(chipName));
        auto *line = new QHBoxLayout(chip);
        line->setContentsMargins(12, 4, 4, 4);
        line->setSpacing(4);
        auto *text = new QLabel(name, chip);
        text->setObjectName(QStringLiteral("chipText"));
        text->setTextFormat(Qt::PlainText);
        text->setStyleSheet(QStringLiteral("color: white;"));
        line->addWidget(text);
        auto *remove = new QToolButton(chip);
        remove->setObjectName(QStringLiteral("removeChip"));
        remove->setAutoRaise(true);
        remove->setCursor(Qt::PointingHandCursor);
        remove->setIcon(MaterialIcon::icon(MaterialIcon::close, 16, Qt::white));
        // Both captures are copies, as the references may not outlive this call. With host as the
        // context, the connection goes when host does.
        QObject::connect(remove, &QToolButton::clicked, host, [onRemove, name] { onRemove(name); });
        line->addWidget(remove);
        layout->addWidget(chip);
        // _arrange skips hidden widgets, so the chip is shown at once to get its place.
        chip->show();
    }
}
