#pragma once

#include "modules/notification/notification_drawer.h"
#include "shared/components/slide_menu_drawer.h"

#include <QAbstractButton>
#include <QObject>
#include <QString>
#include <QWidget>

#include <concepts>

// A bar whose menu asks for the side menu: one with a drawerRequested
// signal, or the menu button itself.
template <typename Bar>
concept SideMenuBar = requires
{
    &Bar::drawerRequested;
}
|| std::derived_from<Bar, QAbstractButton>;

// A bar whose bell asks for the notification drawer.
template <typename Bar>
concept NotificationBar = requires
{
    &Bar::endDrawerRequested;
};

namespace ScreenDrawersDetail {

template <typename Bar> void connectBell(QWidget *screen, Bar *bar)
{
    if constexpr (NotificationBar<Bar>)
        QObject::connect(bar, &Bar::endDrawerRequested, screen, [screen] { openNotificationDrawer(screen); });
}

} // namespace ScreenDrawersDetail

// Wires a main screen's app bar to the screen's drawers: the menu opens the
// side menu with the route name highlighted, the bell (where the bar has one)
// the notification drawer.
template <SideMenuBar Bar> void hostDrawers(QWidget *screen, Bar *bar, const QString &routeName)
{
    const auto openMenu = [screen, routeName] { SideMenuDrawer::open(screen, routeName); };
    if constexpr (requires { &Bar::drawerRequested; })
        QObject::connect(bar, &Bar::drawerRequested, screen, openMenu);
    else
        QObject::connect(bar, &QAbstractButton::clicked, screen, openMenu);
    ScreenDrawersDetail::connectBell(screen, bar);
}

// The same for a bar with a bell and no menu.
template <NotificationBar Bar>
requires(!SideMenuBar<Bar>) void hostDrawers(QWidget *screen, Bar *bar)
{
    ScreenDrawersDetail::connectBell(screen, bar);
}
