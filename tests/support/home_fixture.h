// A signed-in user's stores for the home screen and side menu tests.
#pragma once

#include "modules/login/cubit/role_manager.h"
#include "support/api_fixture.h"

#include <initializer_list>

inline Json::Array codeList(std::initializer_list<qint64> codes)
{
    Json::Array list;
    for (qint64 code : codes)
        list.push_back(code);
    return list;
}

// Stores the role names, the "roles" list, the permission codes and the user record.
inline void storeUser(const QString &roleName, const QString &role, const Json::Array &permissions,
                      const QString &record = QStringLiteral("{}"))
{
    run(StoredList::save(QStringLiteral("roles_name"), Json::Array{Json::fromQString(roleName)}));
    run(StoredList::save(QStringLiteral("roles"), Json::Array{Json::fromQString(role)}));
    run(StoredList::save(QStringLiteral("permissions"), permissions));
    run(HiveService::writeData(QStringLiteral("authUser"), parsed(record)));
}
