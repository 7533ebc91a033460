#pragma once

#include "Api/api_client.h"

#include <QCoroTask>

#include <chrono>
#include <optional>

// The server calls of the notification list, each with the stored token and
// ended by its time-out.
class NotificationApi {
public:
    explicit NotificationApi(std::chrono::milliseconds timeout = ApiClient::defaultTimeout) : _timeout(timeout) {}

    // GET "notifications": the list when the server answered 200 with one.
    QCoro::Task<std::optional<Json::Array>> fetchList() const;
    // POST "notifications/<id>/read".
    QCoro::Task<ApiResponse> markRead(QString id) const;
    // DELETE "notifications/<id>".
    QCoro::Task<ApiResponse> remove(QString id) const;
    // GET "getNotificationCount".
    QCoro::Task<ApiResponse> fetchCount() const;

    // The list of a "notifications" answer: a bare list, or the list under
    // "data" (empty when an object has no "data"); nothing for anything else.
    static std::optional<Json::Array> listOf(const Json::Value &answer);

private:
    static QUrl _notificationUrl(const QString &id, const QString &suffix = {});
    static HttpHeaders _headers();

    std::chrono::milliseconds _timeout;
};
