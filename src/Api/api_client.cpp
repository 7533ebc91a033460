#include "Api/api_client.h"

#include "shared/local/cache_helper.h"
#include "shared/network/network_access.h"

#include <QHttpMultiPart>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrlQuery>

#include <QCoroNetworkReply>

#include <memory>

Q_LOGGING_CATEGORY(lcApi, "orvane.api")

namespace {

std::optional<std::chrono::milliseconds> &timeoutOverride()
{
    static std::optional<std::chrono::milliseconds> value;
    return value;
}

bool isSocketError(QNetworkReply::NetworkError error)
{
    // Qt numbers the connection-level errors 1 to 99.
    return error > QNetworkReply::NoError && error < QNetworkReply::ProxyConnectionRefusedError;
}

struct ReplyDeleter {
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};

} // namespace

bool isRateLimited(const ApiResponse &response, const std::optional<Json::Value> &decoded)
{
    if (response.status == 429)
        return true;
    if (!decoded || !decoded->is_object())
        return false;
    const Json::Value *message = decoded->get_object().if_contains("message");
    if (!message)
        return false;
    const std::string text = message->is_string() ? std::string(message->get_string()) : Json::mapText(*message);
    return text.find("Too Many Attempts") != std::string::npos;
}

namespace ApiHeaders {

QPair<QByteArray, QByteArray> authorization(const QString &token)
{
    return {"Authorization", "Bearer " + token.toUtf8()};
}

HttpHeaders withToken(const QString &token)
{
    return {authorization(token), acceptJson, json};
}

} // namespace ApiHeaders

QUrl ApiClient::endpoint(const QString &name, const QList<QPair<QString, QString>> &query)
{
    const Json::Value link = CacheHelper::getData(QStringLiteral("link"));
    if (!link.is_string() || link.get_string().empty())
        return {};
    QUrl url(Json::toQString(link.get_string()) + QStringLiteral("api/") + name);
    if (!query.isEmpty()) {
        QUrlQuery items;
        for (const auto &[key, value] : query)
            items.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(key)),
                               QString::fromLatin1(QUrl::toPercentEncoding(value)));
        url.setQuery(items);
    }
    return url;
}

QCoro::Task<ApiResponse> ApiClient::get(QUrl url, HttpHeaders headers, std::chrono::milliseconds timeout)
{
    co_return co_await _send("GET", std::move(url), std::move(headers), QByteArray(), timeout);
}

QCoro::Task<ApiResponse> ApiClient::post(QUrl url, HttpHeaders headers, QByteArray body,
                                         std::chrono::milliseconds timeout)
{
    co_return co_await _send("POST", std::move(url), std::move(headers), std::move(body), timeout);
}

QCoro::Task<ApiResponse> ApiClient::deleteResource(QUrl url, HttpHeaders headers, std::chrono::milliseconds timeout)
{
    co_return co_await _send("DELETE", std::move(url), std::move(headers), QByteArray(), timeout);
}

QCoro::Task<ApiResponse> ApiClient::postJson(QUrl url, HttpHeaders headers, const Json::Value &body,
                                             std::chrono::milliseconds timeout)
{
    co_return co_await _send("POST", std::move(url), std::move(headers), Json::writeBytes(body), timeout);
}

void ApiClient::setTimeoutOverride(std::optional<std::chrono::milliseconds> timeout)
{
    timeoutOverride() = timeout;
}

QCoro::Task<ApiResponse> ApiClient::_send(QByteArray verb, QUrl url, HttpHeaders headers, QByteArray body,
                                          std::chrono::milliseconds timeout, std::unique_ptr<QHttpMultiPart> parts,
                                          Limit limit)
{
    ApiResponse response;
    if (url.isEmpty() || !url.isValid()) {
        response.failure = ApiResponse::Failure::Other;
        response.error = QStringLiteral("No server address is stored");
        co_return response;
    }

    const std::chrono::milliseconds limitTime = timeoutOverride().value_or(timeout);
    QNetworkRequest request(url);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    if (limit == Limit::Stall)
        request.setTransferTimeout(int(limitTime.count()));
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply;
    if (parts) {
        reply.reset(networkAccess().sendCustomRequest(request, verb, parts.get()));
        parts.release()->setParent(reply.get());
    } else {
        reply.reset(networkAccess().sendCustomRequest(request, verb, body));
    }

    // One total time-out from sending to the answer; the abort ends the wait.
    bool timedOut = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply.get(), [&timedOut, replyPtr = reply.get()] {
        timedOut = true;
        replyPtr->abort();
    });
    if (limit == Limit::Total)
        deadline.start(limitTime);

    co_await reply.get();
    deadline.stop();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Qt cancels a request whose transfer stalled; nothing else cancels a stalled-limit one.
    if (limit == Limit::Stall && reply->error() == QNetworkReply::OperationCanceledError)
        timedOut = true;
    if (timedOut) {
        response.failure = ApiResponse::Failure::TimedOut;
        response.error = QStringLiteral("Timeout: Server took too long to respond");
    } else if (status.isValid()) {
        response.status = status.toInt();
        response.body = reply->readAll();
    } else if (isSocketError(reply->error())) {
        response.failure = ApiResponse::Failure::ConnectionLost;
        response.error = reply->errorString();
    } else {
        response.failure = ApiResponse::Failure::Other;
        response.error = reply->errorString();
    }
    qCDebug(lcApi).noquote() << verb << url.toString(QUrl::RemoveQuery) << "->"
                             << (response.answered() ? QString::number(response.status) : response.error);
    co_return response;
}
