#pragma once

#include "shared/utilities/json.h"

#include <QCoroTask>
#include <QList>

// The page registry "listModules" that the home screen resets at its start.
namespace HomeModules {

// The registry entries {"dataKey", "lastUpdated": null} of the modules the
// permission codes open, in the registry's fixed order.
Json::Array getModulesByPermissions(const QList<qint64> &permissions);
// One entry per "dataKey", in the place of its first entry holding the last
// one's value; entries without a "dataKey" are left out.
Json::Array keyedByDataKey(const Json::Array &entries);
// Keys the entries and replaces the stored registry with them; the list written.
QCoro::Task<Json::Array> prepareModules(Json::Array entries);

} // namespace HomeModules
