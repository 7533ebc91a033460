#pragma once

#include <QString>

// The signed-in user's roles, read from the stored role names.
class RoleManager {
public:
    // Whether the list stored under "roles_name" (a JSON text of a list of
    // texts) holds exactly this name; no stored list means no role.
    static bool hasRole(const QString &role);
};
