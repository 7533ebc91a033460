#include "shared/network/dio_helper.h"

#include "shared/local/cache_helper.h"

namespace {

struct Client {
    QString baseUrl;
    HttpHeaders headers;
};

Client &client()
{
    static Client shared;
    return shared;
}

// "Content-Type", "lang" with the stored language (none when no language is
// stored) and "Authorization".
HttpHeaders requestHeaders(const QString &token)
{
    HttpHeaders headers{ApiHeaders::json};
    const Json::Value lang = CacheHelper::getData(QStringLiteral("lang"));
    if (!lang.is_null())
        headers.append({"lang", QByteArray::fromStdString(Json::mapText(lang))});
    headers.append(ApiHeaders::authorization(token));
    return headers;
}

// The stored "link" followed by "api/": the server the user signed in to last.
std::optional<QString> signedInApiBase()
{
    const Json::Value link = CacheHelper::getData(QStringLiteral("link"));
    if (!link.is_string() || link.get_string().empty())
        return std::nullopt;
    return Json::toQString(link.get_string()) + QStringLiteral("api/");
}

} // namespace

DioHelper::DioHelper(QString baseUrl) : _baseUrl(std::move(baseUrl)) {}

void DioHelper::init()
{
    client() = Client{_baseUrl, {ApiHeaders::json}};
}

QCoro::Task<Result<DioResponse>> DioHelper::postData(QString endpoint, Json::Object data, QString token)
{
    Client &shared = client();
    shared.headers = requestHeaders(token);
    // Read at each call: a sign-in may have picked another server since start-up.
    const QUrl url(signedInApiBase().value_or(shared.baseUrl) + endpoint);
    const Json::Value body(std::move(data));
    const ApiResponse response = co_await ApiClient::postJson(url, shared.headers, body);
    if (!response.answered())
        co_return Error{response.error};
    if (response.status >= 500)
        co_return Error{QStringLiteral("The server answered with status %1").arg(response.status)};
    DioResponse answer{response.status, nullptr};
    if (std::optional<Json::Value> decoded = response.json())
        answer.data = std::move(*decoded);
    else
        answer.data = Json::fromQString(response.bodyText());
    co_return answer;
}

QString DioHelper::baseUrl()
{
    return client().baseUrl;
}
