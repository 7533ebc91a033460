#include "platform/tray.h"

#include <QCursor>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

namespace {

// The tray of the desktop through Qt. The system reports a click, not a
// press and a release: a left click arrives as both, a request for the menu
// as a right press.
class SystemTray : public Tray {
public:
    SystemTray()
    {
        _icon.setContextMenu(&_menu);
        connect(&_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger) {
                emit mouseDown(Qt::LeftButton);
                emit mouseUp(Qt::LeftButton);
            } else if (reason == QSystemTrayIcon::Context) {
                emit mouseDown(Qt::RightButton);
            }
        });
    }

    Status setIcon(const QString &imagePath) override
    {
        const QIcon icon(imagePath);
        if (!QFileInfo::exists(imagePath) || icon.isNull())
            return Error{QStringLiteral("cannot read the icon ") + imagePath};
        _icon.setIcon(icon);
        _icon.show();
        return {};
    }

    Status setContextMenu(QList<TrayMenuItem> items) override
    {
        _menu.clear();
        int id = 0;
        for (TrayMenuItem &item : items) {
            item.id = ++id;
            QAction *action = item.separator ? _menu.addSeparator() : _menu.addAction(item.label);
            action->setEnabled(!item.disabled);
            connect(action, &QAction::triggered, this, [this, id] { emit menuItemClicked(id); });
        }
        _items = std::move(items);
        return {};
    }

    Status setToolTip(const QString &toolTip) override
    {
        _icon.setToolTip(toolTip);
        return {};
    }

    // Qt's tray icon has no title of its own; the tooltip names the application.
    Status setTitle(const QString &) override { return {}; }

    Status popUpContextMenu() override
    {
        if (!_menu.isVisible())
            _menu.popup(QCursor::pos());
        return {};
    }

    Status destroy() override
    {
        _icon.hide();
        return {};
    }

    QList<TrayMenuItem> menuItems() const override { return _items; }

private:
    QMenu _menu;
    QSystemTrayIcon _icon;
    QList<TrayMenuItem> _items;
};

} // namespace

Result<std::unique_ptr<Tray>> Tray::system()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return Error{QStringLiteral("no system tray is available")};
    return std::unique_ptr<Tray>(std::make_unique<SystemTray>());
}
