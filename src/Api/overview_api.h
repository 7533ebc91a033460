#pragma once

#include "shared/utilities/json.h"

#include <QString>

#include <QCoroTask>

// The dashboard's counts of new and overdue tickets and tasks.
class OverviewApi {
public:
    // POST "getTicketAndTasksOverview": the answer's "data" object
    // ({"tickets": {"new", "overDue"}, "tasks": {...}}), or {"new": 0, "overDue": 0}
    // on any other status or failure. The answer's "eTag" is stored as text.
    static QCoro::Task<Json::Object> getTicketAndTasksOverview(QString token);
};
