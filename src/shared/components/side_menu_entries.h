#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

#include <functional>

// What decides the side menu's entries.
struct SideMenuFacts {
    bool isCustomer = false;
    bool isAdministration = false;
    // Permission flags by name ("smsViewAny", "deliveryViewAny", ...).
    QHash<QString, bool> permissions;
    // The customer's invoices entry (code 26020).
    bool invoices = false;
    bool marketPlace = false;
    // Delivery type key and label, in the user record's order.
    QList<QPair<QString, QString>> deliveryTypes;
    bool hasDeliveryTypes = false;
};

struct SideMenuEntry {
    QString label; // translated, or as stored for a delivery type
    QString icon;  // asset path
    QString route;
    std::function<QWidget *()> make;
    bool isSvg = true;
    bool showArrow = true;
};

// A titled group of entries; no header when the title is empty.
struct SideMenuSection {
    QString title;
    QList<SideMenuEntry> entries;
};

// The permission flags of the menu with the code each one tests.
const QList<QPair<QString, qint64>> &sideMenuPermissionCodes();

// The menu's sections in their order; sections without entries are left out.
QList<SideMenuSection> buildSideMenu(const SideMenuFacts &facts);
