/*
 * Fetches the ticket and task counts with one POST whose body is empty and hands back the answer's
 * counts object. A failure at any stage ends in the same zero counts, so the caller has no error
 * to handle.
 */
#include "Api/overview_api.h"

#include "Api/api_client.h"
#include "shared/local/hive_service.h"

namespace {

Json::Object noCounts()
{
    return Json::Object{{"new", 0}, {"overDue", 0}};
}

// Stores the eTag's text without keeping the caller waiting.
QCoro::Task<> storeETag(QString text)
{
    co_await HiveService::writeData(QStringLiteral("getTicketAndTasksOverview"), Json::fromQString(text));
}

} // namespace

QCoro::Task<Json::Object> OverviewApi::getTicketAndTasksOverview(QString token)
{
    const HttpHeaders headers{ApiHeaders::authorization(token), ApiHeaders::acceptJson};
    const ApiResponse response = co_await ApiClient::post(
        ApiClient::endpoint(QStringLiteral("getTicketAndTasksOverview")), headers, QByteArray());
    if (!response.isSuccess())
        co_return noCounts();
    std::optional<Json::Value> decoded = response.json();
    if (!decoded || !decoded->is_object())
        co_return noCounts();
    Json::Object &answer = decoded->get_object();
    const Json::Value *eTag = answer.if_contains("eTag");
    const QString eTagText = eTag ? QString::fromStdString(Json::mapText(*eTag)) : QStringLiteral("null");
    // The task is not awaited: it runs on by itself, and its by-value text outlives this call. A
    // missing eTag is stored as the text "null".
    storeETag(eTagText);
    if (Json::Value *data = answer.if_contains("data"); data && data->is_object())
        co_return std::move(data->get_object());
    co_return noCounts();
}
