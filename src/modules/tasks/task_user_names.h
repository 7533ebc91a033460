#pragma once

#include "shared/utilities/json.h"

#include <QCoroTask>
#include <QLoggingCategory>
#include <QString>

#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcTaskDetails)

// The employees' names of the task details screens, which show ids as names.
class TaskUserNames {
public:
    // GET "getEmployees" with the bearer token and "Accept": the answer's
    // object as {"id", "name"} entries in its order. Nothing on any failure,
    // after "Error fetching employees: " and the reason on the console.
    static QCoro::Task<std::optional<Json::Array>> fetchUsers();
    // The "name" of the first entry whose "id" is the id's text; "N/A" when none is.
    static QString getUserNameById(const Json::Array &users, const Json::Value &id);
};
