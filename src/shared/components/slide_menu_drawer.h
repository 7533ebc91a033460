#pragma once

#include "shared/components/side_menu_entries.h"

#include <QCoroTask>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

class QPushButton;

// The navigation drawer of the main screens: the organisation's logo or
// name, the signed-in user's card and the entries this user may open. The
// entry of the hosting page's route name is highlighted.
class SideMenuDrawer : public QWidget {
    Q_OBJECT
public:
    explicit SideMenuDrawer(QString routeName, QWidget *parent = nullptr);

    QString currentScreen() const { return _currentScreen; }
    bool isLoaded() const { return _loaded; }
    const SideMenuFacts &facts() const { return _facts; }
    // The routes of the shown entries, top to bottom.
    QStringList entryRoutes() const;
    // The shown entry leading to the route, or null.
    QPushButton *entry(const QString &route) const;

    QSize sizeHint() const override { return {304, 600}; }

    // Opens the drawer over the context's page.
    static void open(QWidget *context, const QString &routeName);

    QCoro::Task<> _initializePermissions();
    QCoro::Task<> _loadUserData();
    bool _getCachedPermission(const QString &name, const std::function<bool()> &test);
    QCoro::Task<> _handleNavigation(QString routeName, std::function<QWidget *()> make);

signals:
    // The entries were (re)drawn.
    void redrawn();

private:
    void _buildMenuItems();
    QWidget *_buildSection(const SideMenuSection &section);
    QWidget *_buildMenuItem(const SideMenuEntry &entry);
    QWidget *_buildUserProfile();
    QWidget *_buildLogoSection();
    QWidget *_buildOrgName(const QString &name);
    // The picture at the storage address of the path, on the avatar once loaded.
    QCoro::Task<> _loadPicture(QPointer<QLabel> target, QString path);

    QString _currentScreen;
    bool _loaded = false;
    SideMenuFacts _facts;
    QHash<QString, bool> _permissionCache;
    std::optional<QString> _image;
    QVBoxLayout *_menu;
    QWidget *_menuArea = nullptr;
};
