/*
 * Draws the floating bar and rebuilds its row of items from the controller's flags and the stored
 * counts. A click passes the item's position to onItemTapped(), which looks the name up through
 * itemNames() and emits it. The row built in refresh() and the list from itemNames() must
 * therefore keep the same order and the same conditions. A change of the flags shows only after
 * refresh(); the count setters call it themselves when the count differs.
 */
#include "modules/home/home_bottom_bar.h"

#include "core/translations/app_translations.h"
#include "modules/home/crystal_badge.h"
#include "modules/home/phone_nav_icon.h"
#include "platform/material_icon.h"
#include "shared/network/color_manager.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>

namespace {

constexpr int kIconSize = 26;

// One tappable item: its icon centred, the selected one on a light pill.
class NavItem : public QAbstractButton {
public:
    NavItem(QWidget *icon, bool selected, QWidget *parent = nullptr) : QAbstractButton(parent), _selected(selected)
    {
        setCursor(Qt::PointingHandCursor);
        setFixedSize(selected ? 64 : 56, 52);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(icon, 0, Qt::AlignCenter);
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!_selected)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF pill = QRectF(rect()).adjusted(4, 6, -4, -6);
        // Three translucent layers, 6, 4 and 2 pixels wider than the pill on each side, build up a
        // glow that brightens towards it.
        for (int i = 3; i >= 1; --i) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(255, 255, 255, 18));
            painter.drawRoundedRect(pill.adjusted(-i * 2, -i * 2, i * 2, i * 2), pill.height() / 2 + i * 2,
                                    pill.height() / 2 + i * 2);
        }
        painter.setPen(QPen(QColor(255, 255, 255, 120), 1));
        painter.setBrush(QColor(255, 255, 255, 64));
        painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    }

private:
    bool _selected;
};

QWidget *glyphIcon(MaterialIcon::Glyph glyph, int size)
{
    return MaterialIcon::label(glyph, size, Qt::white);
}

} // namespace

// The controller is kept by reference and read on every refresh and tap, so it must outlive the
// bar. The notification icon builder may be empty; refresh() then uses a plain glyph.
HomeBottomBar::HomeBottomBar(const HomeController &controller, NotificationIconBuilder notificationIcon,
                             QWidget *parent)
    : QWidget(parent), _controller(controller), _notificationIcon(std::move(notificationIcon)),
      _row(new QHBoxLayout(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    _row->setContentsMargins(18, 6, 18, 6);
    _row->setSpacing(6);
    refresh();
}

QStringList HomeBottomBar::itemNames(const HomeController &controller)
{
    // Home and schedule are always present, the rest depend on flags: with only chat enabled the
    // list is home, schedule, chat, and chat sits at position 2.
    QStringList names{QStringLiteral("home"), QStringLiteral("schedule")};
    if (controller.phoneEnabled)
        names << QStringLiteral("phone");
    if (controller.activeChat)
        names << QStringLiteral("chat");
    if (controller.activeNotification)
        names << QStringLiteral("notifications");
    return names;
}

QString HomeBottomBar::nameAt(const HomeController &controller, int index)
{
    const QStringList names = itemNames(controller);
    return index >= 0 && index < names.size() ? names.at(index) : QStringLiteral("home");
}

void HomeBottomBar::onItemTapped(int index)
{
    // The position comes from the last refresh() but is resolved against the current flags, so
    // refresh() must follow any change of them.
    emit itemTapped(nameAt(_controller, index));
}

void HomeBottomBar::setUnseenCount(int count)
{
    if (count == _unseenCount)
        return;
    _unseenCount = count;
    refresh();
}

void HomeBottomBar::setNotificationCount(int count)
{
    if (count == _notificationCount)
        return;
    _notificationCount = count;
    refresh();
}

void HomeBottomBar::setPhoneState(const PhoneNavState &state)
{
    // Stored even when the phone item is absent, because refresh() creates a new icon from it. An
    // existing icon is updated in place without a rebuild.
    _phoneState = state;
    if (_phoneIcon)
        _phoneIcon->setState(state);
}

QWidget *HomeBottomBar::_buildCrystalBadge(int count)
{
    _badge = new CrystalBadge(count);
    _badge->setObjectName(QStringLiteral("unseenBadge"));
    return _badge;
}

QWidget *HomeBottomBar::_buildCrystalNavBarItem(QWidget *icon, int index, const QString &tooltip)
{
    auto *item = new NavItem(icon, index == 0);
    item->setToolTip(tooltip);
    item->setAccessibleName(tooltip);
    connect(item, &QAbstractButton::clicked, this, [this, index] { onItemTapped(index); });
    return item;
}

void HomeBottomBar::refresh()
{
    // takeAt() hands over ownership of the layout item, so both it and its widget are deleted
    // here. The phone icon and badge go with their parents, which is why their pointers are
    // cleared below.
    while (QLayoutItem *old = _row->takeAt(0)) {
        delete old->widget();
        delete old;
    }
    _phoneIcon = nullptr;
    _badge = nullptr;

    int index = 0;
    auto add = [&](QWidget *icon, const QString &tooltip) {
        _row->addWidget(_buildCrystalNavBarItem(icon, index, tooltip));
        ++index;
    };
    // The selected home item is drawn 1.15 times larger.
    add(glyphIcon(MaterialIcon::home, int(kIconSize * 1.15)),
        AppTranslations::tr(QStringLiteral("Resources.NavigationGroups.dashboard")));
    add(glyphIcon(MaterialIcon::event, kIconSize),
        AppTranslations::tr(QStringLiteral("Resources.Sections.schedule_and_timing")));
    if (_controller.phoneEnabled) {
        _phoneIcon = new PhoneNavIcon(_phoneState);
        add(_phoneIcon, QStringLiteral("Calls"));
    }
    if (_controller.activeChat) {
        auto *chat = new QWidget;
        chat->setFixedSize(40, 36);
        auto *glyph = glyphIcon(MaterialIcon::chat, kIconSize);
        glyph->setParent(chat);
        // No layout places these children: the 26-pixel glyph goes to (7, 5) in the 40x36 box.
        glyph->move((40 - kIconSize) / 2, (36 - kIconSize) / 2);
        if (_unseenCount != 0) {
            QWidget *badge = _buildCrystalBadge(_unseenCount);
            badge->setParent(chat);
            // Sized by hand first, because the position at the right edge below depends on the
            // badge's width.
            badge->resize(badge->sizeHint());
            badge->move(chat->width() - badge->width(), 0);
        }
        add(chat, AppTranslations::tr(QStringLiteral("Models.ChatConfigurations.chat")));
    }
    if (_controller.activeNotification) {
        QWidget *icon = _notificationIcon ? _notificationIcon(_notificationCount)
                                          : glyphIcon(MaterialIcon::notifications, kIconSize);
        add(icon, AppTranslations::tr(QStringLiteral("Resources.Sections.notification")));
    }
    // Items have fixed sizes, so the bar takes its new width from however many there are now.
    adjustSize();
}

void HomeBottomBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pill stays clear of the widget's bottom edge so that the shadow, moved down by up to 3
    // pixels, is not cut off.
    const QRectF pill = QRectF(rect()).adjusted(4, 2, -4, -4);
    painter.setPen(Qt::NoPen);
    for (int i = 3; i >= 1; --i) {
        painter.setBrush(QColor(0, 0, 0, 12));
        painter.drawRoundedRect(pill.translated(0, i), pill.height() / 2, pill.height() / 2);
    }
    QLinearGradient fill(pill.topLeft(), pill.bottomRight());
    fill.setColorAt(0, ColorManager::mainColor.lighter(110));
    fill.setColorAt(1, ColorManager::mainColor);
    painter.setBrush(fill);
    painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
}
