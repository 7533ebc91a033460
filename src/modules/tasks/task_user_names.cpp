/*
 * Fetches the employee list from the server and resolves ids to names in a list already fetched.
 * The lookup makes no request of its own, so fetchUsers has to be awaited first and its array
 * passed in.
 */
#include "modules/tasks/task_user_names.h"

#include "Api/get_list_api.h"

Q_LOGGING_CATEGORY(lcTaskDetails, "orvane.tasks.details")

QCoro::Task<std::optional<Json::Array>> TaskUserNames::fetchUsers()
{
    GetListApi::LookupRequest request;
    request.endpoint = QStringLiteral("getEmployees");
    GetListApi::LookupOutcome answer = co_await GetListApi::lookup(std::move(request));
    if (answer.kind == GetListApi::LookupOutcome::Kind::Read)
        co_return std::move(answer.items);
    // A refusal and a rate limit are logged with one fixed text; the remaining failures log the
    // error carried by the answer.
    const bool refused = answer.kind == GetListApi::LookupOutcome::Kind::Refused ||
                         answer.kind == GetListApi::LookupOutcome::Kind::RateLimited;
    qCWarning(lcTaskDetails).noquote() << QStringLiteral("Error fetching employees: ") +
                                              (refused ? QStringLiteral("Failed to load users") : answer.error);
    co_return std::nullopt;
}

QString TaskUserNames::getUserNameById(const Json::Array &users, const Json::Value &id)
{
    // Only the wanted id is turned into text. An entry whose own "id" is a number is passed over,
    // even when its digits agree.
    const std::string wanted = Json::mapText(id);
    for (const Json::Value &user : users) {
        const Json::Object *entry = user.if_object();
        const Json::Value *key = entry ? entry->if_contains("id") : nullptr;
        if (key && key->is_string() && key->get_string() == wanted)
            return Json::text(*entry, "name");
    }
    return QStringLiteral("N/A");
}
