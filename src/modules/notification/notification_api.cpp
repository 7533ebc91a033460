/*
 * Turns each notification action into one HTTP request through ApiClient, with the same kind of
 * headers and one shared time-out. Only fetchList reads its answer, passing the decoded body to
 * listOf; the other calls return the ApiResponse as it came, so the caller decides what counts as
 * success.
 */
#include "modules/notification/notification_api.h"

#include "modules/notification/services/notification_logging.h"
#include "shared/local/cache_helper.h"

QCoro::Task<std::optional<Json::Array>> NotificationApi::fetchList() const
{
    const ApiResponse response =
        co_await ApiClient::get(ApiClient::endpoint(QStringLiteral("notifications")), _headers(), _timeout);
    if (!response.answered()) {
        qCDebug(lcNotifications).noquote() << "Error loading notifications from API:" << response.error;
        co_return std::nullopt;
    }
    // No other status counts as a list, not even another 2xx code.
    if (response.status != 200)
        co_return std::nullopt;
    const std::optional<Json::Value> decoded = response.json();
    if (!decoded)
        co_return std::nullopt;
    std::optional<Json::Array> list = listOf(*decoded);
    co_return list;
}

QCoro::Task<ApiResponse> NotificationApi::markRead(QString id) const
{
    co_return co_await ApiClient::post(_notificationUrl(id, QStringLiteral("/read")), _headers(), QByteArray(),
                                       _timeout);
}

QCoro::Task<ApiResponse> NotificationApi::remove(QString id) const
{
    co_return co_await ApiClient::deleteResource(_notificationUrl(id), _headers(), _timeout);
}

QCoro::Task<ApiResponse> NotificationApi::fetchCount() const
{
    co_return co_await ApiClient::get(ApiClient::endpoint(QStringLiteral("getNotificationCount")), _headers(),
                                      _timeout);
}

std::optional<Json::Array> NotificationApi::listOf(const Json::Value &answer)
{
    if (answer.is_array())
        return answer.get_array();
    if (!answer.is_object())
        return std::nullopt;
    const Json::Object &object = answer.get_object();
    const auto data = object.find("data");
    // A null "data" is treated like a missing one, and the caller can tell both from a failure:
    // {"data": null} gives an empty list, {"data": 5} gives nothing.
    if (data == object.end() || data->value().is_null())
        return Json::Array();
    if (data->value().is_array())
        return data->value().get_array();
    return std::nullopt;
}

// The dot is encoded too, which Qt would otherwise leave alone: "a/b.c" becomes "a%2Fb%2Ec".
QUrl NotificationApi::_notificationUrl(const QString &id, const QString &suffix)
{
    // The id is one path segment, whatever characters it holds.
    return ApiClient::endpoint(QStringLiteral("notifications/") +
                               QString::fromLatin1(QUrl::toPercentEncoding(id, {}, ".")) + suffix);
}

HttpHeaders NotificationApi::_headers()
{
    // Read for each request, so a token stored later is used by the next call. One that is not a
    // string is sent as an empty string.
    const Json::Value token = CacheHelper::getData(QStringLiteral("token"));
    return {ApiHeaders::json,
            ApiHeaders::authorization(token.is_string() ? Json::toQString(token.get_string()) : QString())};
}
