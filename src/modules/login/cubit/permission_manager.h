#pragma once

#include "models/login_model.h"

#include <QCoroTask>
#include <QList>

// The signed-in user's permission codes (module times 1000 plus the action),
// read from the stored "permissions" each time.
class PermissionManager {
public:
    // Stores the answer's "data"."permissions" under "permissions"; does
    // nothing when the answer has no user record.
    static QCoro::Task<> savePermissions(const LoginModel &answer);
    // The integer codes of the stored list; other elements are left out.
    static QList<qint64> getPermissions();
    static bool hasPermission(qint64 code);
};

// The codes that screens test, by name.
class PermissionCustomerAndServices {
public:
    static bool customerViewAny() { return PermissionManager::hasPermission(1010); }
    static bool serviceViewAny() { return PermissionManager::hasPermission(3010); }
    static bool leadsViewAny() { return PermissionManager::hasPermission(21010); }
    static bool quoteViewAny() { return PermissionManager::hasPermission(22010); }
};

class PermissionEmployeesAndTeams {
public:
    static bool employeeViewAny() { return PermissionManager::hasPermission(2010); }
    static bool actualTimesheetViewAny() { return PermissionManager::hasPermission(5010); }
    static bool teamViewAny() { return PermissionManager::hasPermission(6010); }
    static bool timesheetLayoutViewAny() { return PermissionManager::hasPermission(9010); }
    static bool timeOffViewAny() { return PermissionManager::hasPermission(35010); }
    static bool timeOffList() { return PermissionManager::hasPermission(35070); }
};

class PermissionVendors {
public:
    static bool hasServiceContactsViewAnyPermission() { return PermissionManager::hasPermission(4010); }
    static bool hasVendorsViewAnyPermission() { return PermissionManager::hasPermission(10010); }
};

class PermissionTicket {
public:
    static bool hasTicketViewAnyPermission() { return PermissionManager::hasPermission(8010); }
};

class PermissionTask {
public:
    static bool hasTaskViewAnyPermission() { return PermissionManager::hasPermission(28010); }
};

class PermissionChat {
public:
    // SMS, and fax with it.
    static bool hasSmsViewAnyPermission() { return PermissionManager::hasPermission(32010); }
};
