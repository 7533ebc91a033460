#pragma once

#include "modules/home/home_controller.h"
#include "shared/utilities/json.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The home screen's requests, each a GET under the base address with the
// token's headers. Each hands back what the screen sets, or nothing when the
// field keeps its value; failures only print their console line.
namespace HomeLoads {

// "getNotificationCount": the answer's "count"; 0 on any other status or error.
QCoro::Task<int> notificationCount(QString baseUrl, QString token);
// "getOrgLogo": the storage path (empty for null), also stored under "organizationLogo".
QCoro::Task<std::optional<QString>> organizationLogo(QString baseUrl, QString token);
// "getModelBarChart?model=<model>": one series named seriesId, points in year-text order.
QCoro::Task<std::optional<QList<ChartSeries>>> chart(QString baseUrl, QString token, QString model, QString seriesId,
                                                     QColor color);
// "ticketStatusCounts": the customer's "new" and "overDue" ticket counts.
QCoro::Task<std::optional<OverviewCounts>> ticketStatusCounts(QString baseUrl, QString token);
// "getCarouselHomeScreen": the customer's carousel pictures.
QCoro::Task<std::optional<QStringList>> carouselImages(QString baseUrl, QString token);
// "getCustomerId": the id as text (empty for null), also stored under "customer_id".
QCoro::Task<std::optional<QString>> customerId(QString baseUrl, QString token);

// The series a chart answer's "data" makes; nothing when it is not a list of
// {"year", "total"} with integer totals.
std::optional<QList<ChartSeries>> chartSeries(const Json::Value &data, const QString &seriesId, const QColor &color);
// The counts of a {"new", "overDue"} map; a missing count is 0.
OverviewCounts counts(const Json::Value &value);

} // namespace HomeLoads
