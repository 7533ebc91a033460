/*
 * Keeps lists as JSON texts in the cache and answers role questions from them. PermissionManager
 * shares the same read and save, so a change of the stored form affects both.
 */
#include "modules/login/cubit/role_manager.h"

#include "shared/local/cache_helper.h"

namespace StoredList {

Json::Array read(const QString &key)
{
    const Json::Value stored = CacheHelper::getData(key);
    if (!stored.is_string())
        return {};
    std::optional<Json::Value> list = Json::parse(std::string_view(stored.get_string()));
    if (!list || !list->is_array())
        return {};
    // The list is local to this call, so its array can be moved out instead of copied.
    return std::move(list->get_array());
}

QCoro::Task<bool> save(QString key, Json::Array list)
{
    const Json::Value text = Json::fromQString(QString::fromStdString(Json::write(list)));
    const bool saved = co_await CacheHelper::saveData(std::move(key), text);
    co_return saved;
}

} // namespace StoredList

QCoro::Task<> RoleManager::saveRoles(const LoginModel &answer)
{
    if (!answer.data)
        co_return;
    co_await StoredList::save(QStringLiteral("roles_name"), answer.data->rolesName);
}

QStringList RoleManager::getRoles()
{
    QStringList roles;
    for (const Json::Value &name : StoredList::read(QStringLiteral("roles_name"))) {
        if (name.is_string())
            roles.append(Json::toQString(name.get_string()));
    }
    return roles;
}

bool RoleManager::hasRole(const QString &role)
{
    return getRoles().contains(role);
}

bool RoleManager::isAdministrationAccount()
{
    const Json::Value stored = CacheHelper::getData(QStringLiteral("roles"));
    // Compares the whole text, so an added space or a second role makes it false. The key is
    // "roles", not the "roles_name" that saveRoles writes.
    return stored.is_string() && stored.get_string() == R"(["administration"])";
}
