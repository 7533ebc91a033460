// Opens a module screen as the demo's administrator does: signed in through
// the sign-in state holder, then through its side-menu entry.
#pragma once

#include "demo_backend.h"
#include "modules/login/cubit/login_cubit.h"
#include "platform/navigator.h"
#include "platform/titled_page.h"
#include "shared/components/slide_menu_drawer.h"
#include "support/api_fixture.h"

#include <QPushButton>

// The demo user signs in against the server; undo with
// LoginCubit::setCandidatesForTesting(std::nullopt).
inline void signInAsDemoUser(StandInBackend &server, const DemoUser &user)
{
    LoginCubit::setCandidatesForTesting(
        LoginCubit::Candidates{server.baseUrl().resolved(QUrl(QStringLiteral("domains.txt"))), {}});
    LoginCubit login;
    run(login.userLogin(nullptr, user.username, user.password));
}

// The same for the demo's first user, its administrator.
inline void signInAsDemoAdministrator(StandInBackend &server)
{
    signInAsDemoUser(server, DemoBackend::demoUsers().first());
}

// Presses the side-menu entry of the route over a home page; its screen is then the navigator's top.
inline void openFromSideMenu(Navigator *navigator, const QString &route)
{
    auto *host = new TitledPage(QStringLiteral("Home"));
    navigator->open(host);
    SideMenuDrawer::open(host, QStringLiteral("home"));
    auto *menu = qobject_cast<SideMenuDrawer *>(navigator->top());
    QVERIFY(menu);
    QTRY_VERIFY(menu->isLoaded());
    QPushButton *entry = nullptr;
    for (QPushButton *item : menu->findChildren<QPushButton *>(QStringLiteral("menuItem"))) {
        if (item->property("route").toString() == route)
            entry = item;
    }
    QVERIFY2(entry, qPrintable(route));
    entry->click();
}
