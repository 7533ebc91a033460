#pragma once

#include "models/login_model.h"
#include "shared/utilities/json.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

// The stored lists of a signed-in user: "roles_name", "permissions" and
// "roles" hold JSON texts. A key that is absent, or a text that is not a JSON
// array, reads as an empty list.
namespace StoredList {
Json::Array read(const QString &key);
// Stores the JSON text of the list and waits for the write.
QCoro::Task<bool> save(QString key, Json::Array list);
} // namespace StoredList

// The signed-in user's roles, read from the stored role names each time.
class RoleManager {
public:
    // Stores the answer's "data"."roles_name" under "roles_name"; does
    // nothing when the answer has no user record.
    static QCoro::Task<> saveRoles(const LoginModel &answer);
    static QStringList getRoles();
    // Whether the stored names hold exactly this one (case-sensitive).
    static bool hasRole(const QString &role);
    // The organisation's own account: the stored "roles" text is exactly
    // ["administration"].
    static bool isAdministrationAccount();
};
