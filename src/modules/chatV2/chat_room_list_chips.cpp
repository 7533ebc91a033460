/*
 * Draws the room lists as a row of rounded chips that scrolls sideways and turns presses on them
 * into signals carrying the list. A call to setLists compares its input with what was drawn last
 * and, on a change, builds new chips in front of the add button. A chip tells a tap from a long
 * press with a single-shot timer and reports it without data; the strip adds the chip's own list
 * object and passes the signal on. Chips are held through guarded pointers, because replaced ones
 * are deleted later by the event loop.
 */
#include "modules/chatV2/chat_room_list_chips.h"

#include "modules/chatV2/chat_room_lists.h"
#include "platform/material_icon.h"
#include "shared/network/color_manager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>

using namespace std::chrono_literals;

namespace {

constexpr int chipHeight = 34;

// Written as #AARRGGBB, so that the 10 % alpha of the unselected fill survives in the style sheet.
QString css(const QColor &color)
{
    return color.name(QColor::HexArgb);
}

} // namespace

ChatRoomListChip::ChatRoomListChip(Json::Object list, bool selected, QWidget *parent)
    : QFrame(parent), _list(std::move(list)), _selected(selected)
{
    setObjectName(QStringLiteral("roomListChip"));
    setFixedHeight(chipHeight);
    setCursor(Qt::PointingHandCursor);
    QColor light = ColorManager::mainColor;
    light.setAlphaF(0.1f);
    // Half the height as radius makes the ends round: 34 / 2 gives 17. The id selector keeps the
    // border and fill off the label inside.
    setStyleSheet(QStringLiteral("#roomListChip { border: 1px solid %1; border-radius: %2px; background: %3; }")
                      .arg(css(ColorManager::mainColor))
                      .arg(chipHeight / 2)
                      .arg(css(selected ? ColorManager::mainColor : light)));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 14, 0);
    _label = new QLabel(ChatRoomLists::chipLabel(ChatRoomLists::nameOf(_list)), this);
    _label->setObjectName(QStringLiteral("chipLabel"));
    // A name that looks like markup is shown as written; the default format would render it as
    // rich text.
    _label->setTextFormat(Qt::PlainText);
    _label->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;")
                              .arg(css(selected ? QColor(Qt::white) : ColorManager::mainColor)));
    QFont font = _label->font();
    font.setPixelSize(14);
    font.setWeight(selected ? QFont::DemiBold : QFont::Medium);
    _label->setFont(font);
    row->addWidget(_label);

    _longPress.setSingleShot(true);
    _longPress.setInterval(500ms);
    connect(&_longPress, &QTimer::timeout, this, [this] {
        _longPressed = true;
        emit longPressed();
    });
}

QString ChatRoomListChip::label() const
{
    return _label->text();
}

void ChatRoomListChip::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        _longPressed = false;
        // A release within 500 ms counts as a tap; otherwise the timeout reports the long press
        // while the button is still down.
        _longPress.start();
    }
    QFrame::mousePressEvent(event);
}

void ChatRoomListChip::mouseReleaseEvent(QMouseEvent *event)
{
    // The timer is no longer active once a long press was reported, so that release emits nothing.
    // A release outside the chip ends the wait without a tap.
    if (event->button() == Qt::LeftButton && _longPress.isActive()) {
        _longPress.stop();
        if (!_longPressed && rect().contains(event->position().toPoint()))
            emit tapped();
    }
    QFrame::mouseReleaseEvent(event);
}

ChatRoomListChips::ChatRoomListChips(QWidget *parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("roomListChips"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Scrolled sideways by the wheel, without a bar.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The chip height plus the row's margins of 8 above and below: 34 + 16 = 50.
    setFixedHeight(chipHeight + 16);
    viewport()->setAutoFillBackground(false);

    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    _row = new QHBoxLayout(content);
    _row->setContentsMargins(16, 8, 8, 8);
    _row->setSpacing(8);
    _add = new QToolButton(content);
    _add->setObjectName(QStringLiteral("addList"));
    _add->setAutoRaise(true);
    _add->setCursor(Qt::PointingHandCursor);
    _add->setIcon(MaterialIcon::icon(MaterialIcon::add, 24, ColorManager::mainColor));
    _add->setIconSize(QSize(24, 24));
    _add->setToolTip(QStringLiteral("Add List"));
    connect(_add, &QToolButton::clicked, this, &ChatRoomListChips::addListRequested);
    _row->addWidget(_add, 0, Qt::AlignVCenter);
    _row->addStretch();
    // The layout has to be in place before this call, and the scroll area owns the content from
    // here on.
    setWidget(content);
}

void ChatRoomListChips::setLists(const Json::Array &lists, const QString &filterName)
{
    if (_drawn && _drawn->first == lists && _drawn->second == filterName)
        return;
    _drawn.emplace(lists, filterName);
    // The chip tapped last may still be handling its event: it goes later.
    for (const QPointer<ChatRoomListChip> &chip : std::as_const(_chips)) {
        if (chip) {
            _row->removeWidget(chip);
            chip->hide();
            chip->deleteLater();
        }
    }
    _chips.clear();
    int position = 0;
    for (const Json::Value &entry : lists) {
        const Json::Object *list = entry.if_object();
        if (!list)
            continue;
        // Just the list's name is lowered here, so the filter name has to come in lower case:
        // "direct" selects the list "Direct", while "Direct" selects none.
        const bool selected = filterName == ChatRoomLists::nameOf(*list).toLower();
        auto *chip = new ChatRoomListChip(*list, selected, widget());
        // The raw chip pointer is good here because the connection ends with the chip. The list is
        // passed by reference into the chip, which deleteLater keeps alive even if the receiver
        // calls setLists at once.
        connect(chip, &ChatRoomListChip::tapped, this, [this, chip] { emit listTapped(chip->list()); });
        connect(chip, &ChatRoomListChip::longPressed, this, [this, chip] { emit listLongPressed(chip->list()); });
        // Skipped entries do not advance the position, so the chips take 0, 1, 2 and so on, ahead
        // of the add button and the stretch.
        _row->insertWidget(position++, chip, 0, Qt::AlignVCenter);
        _chips.append(chip);
    }
}

void ChatRoomListChips::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    QScrollBar *bar = horizontalScrollBar();
    // A sideways delta wins over a vertical one. Turning down gives a negative delta and moves
    // right: value 100 with -120 becomes 220. The bar clamps the result to its range.
    bar->setValue(bar->value() - (delta.x() != 0 ? delta.x() : delta.y()));
    // Accepted even at either end of the row, so that a scroll area around the strip does not move
    // instead.
    event->accept();
}

QList<ChatRoomListChip *> ChatRoomListChips::chips() const
{
    QList<ChatRoomListChip *> shown;
    for (const QPointer<ChatRoomListChip> &chip : _chips) {
        if (chip)
            shown.append(chip);
    }
    return shown;
}
