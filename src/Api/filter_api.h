#pragma once

#include "shared/utilities/json.h"
#include "shared/utilities/result.h"

#include <QString>

#include <QCoroTask>

// The user's saved filters on the server: named list criteria for one model
// ("Ticket", "Task", "Leads", "Chatgroup" ...). No call throws: reads give
// empty results on a failure, writes say whether the server accepted them,
// and the details go to the debug console.
//
// A saved filter: {"id", "name", "active": 1|0, "filter_model", "user_id",
// "filter": criteria object or its JSON text}; the criteria object holds the
// lists "period", "search", "filters" and "sorting".
class Filter {
public:
    // "App\Models\" followed by the model name, as the server names the model.
    static QString modelClassName(const QString &model);

    // POST "getFilter": the saved filters of the model; empty on any failure.
    static QCoro::Task<Json::Array> getFilter(QString token, QString model);
    // POST "getActiveFilterV2": the active saved filter; an empty map when none
    // is active or on any failure.
    static QCoro::Task<Json::Object> getActiveFilter(QString token, QString model);
    // POST "create" with {"model": "Filter"} followed by the filter's keys. A
    // failure unless the server accepted it (status 200), carrying the
    // server's "message" when it gave one.
    static QCoro::Task<Status> createFilter(QString token, Json::Object savedFilter);
    // GET "setActiveFilter". A failure when the server did not accept it (status 200).
    static QCoro::Task<Status> setActiveFilter(QString token, QString model, QString filterId);
    // POST "deleteFilter". A failure when the server did not accept it (status 200).
    static QCoro::Task<Status> deleteFilter(QString token, QString filterId);
};
