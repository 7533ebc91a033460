#include "modules/login/cubit/role_manager.h"

#include "shared/local/cache_helper.h"

bool RoleManager::hasRole(const QString &role)
{
    const Json::Value stored = CacheHelper::getData(QStringLiteral("roles_name"));
    if (!stored.is_string())
        return false;
    const std::optional<Json::Value> names = Json::parse(std::string_view(stored.get_string()));
    if (!names || !names->is_array())
        return false;
    const boost::json::string wanted = Json::toJsonString(role);
    for (const Json::Value &name : names->get_array()) {
        if (name.is_string() && name.get_string() == wanted)
            return true;
    }
    return false;
}
