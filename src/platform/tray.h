#pragma once

#include "shared/utilities/result.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

// One entry of the tray icon's menu.
struct TrayMenuItem {
    int id = 0;         // given by the tray when the menu is set
    QString key;        // what the item stands for; empty for a separator
    QString label;
    bool separator = false;
    bool disabled = false;
};

// The icon in the system tray, with its menu, tooltip and title, and the
// mouse and menu events it reports.
class Tray : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual Status setIcon(const QString &imagePath) = 0;
    // Gives each item its id, in order.
    virtual Status setContextMenu(QList<TrayMenuItem> items) = 0;
    virtual Status setToolTip(const QString &toolTip) = 0;
    virtual Status setTitle(const QString &title) = 0;
    virtual Status popUpContextMenu() = 0;
    // Takes the icon out of the tray.
    virtual Status destroy() = 0;

    virtual QList<TrayMenuItem> menuItems() const = 0;

    // The system's tray, or an error when the desktop has none.
    static Result<std::unique_ptr<Tray>> system();

signals:
    void mouseDown(Qt::MouseButton button);
    void mouseUp(Qt::MouseButton button);
    void menuItemClicked(int id);
};
