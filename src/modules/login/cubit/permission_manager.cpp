/*
 * Keeps the permission codes of a sign-in answer through StoredList and looks them up there, with
 * no copy held in memory.
 */
#include "modules/login/cubit/permission_manager.h"

#include "modules/login/cubit/role_manager.h"

QCoro::Task<> PermissionManager::savePermissions(const LoginModel &answer)
{
    if (!answer.data)
        co_return;
    co_await StoredList::save(QStringLiteral("permissions"), answer.data->permissions);
}

QList<qint64> PermissionManager::getPermissions()
{
    QList<qint64> codes;
    for (const Json::Value &code : StoredList::read(QStringLiteral("permissions"))) {
        if (code.is_int64())
            codes.append(code.get_int64());
        else if (code.is_uint64() && code.get_uint64() <= quint64(std::numeric_limits<qint64>::max()))
            codes.append(qint64(code.get_uint64()));
    }
    return codes;
}

bool PermissionManager::hasPermission(qint64 code)
{
    return getPermissions().contains(code);
}
