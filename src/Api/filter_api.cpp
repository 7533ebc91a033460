/*
 * Reads, creates, activates and deletes saved filters, with one HTTP request per call. The two
 * reads post the model's class name and hand the response to acceptedData, which sorts it into an
 * error, null or the "data" value; each read then tests the shape it needs and otherwise returns
 * an empty container. The writes turn their response into a Status: setActiveFilter and
 * deleteFilter through writeOutcome, createFilter by its own tests, since its error also carries
 * the server's message. The token comes from the caller each time.
 */
#include "Api/filter_api.h"

#include "Api/api_client.h"
#include "shared/local/cache_helper.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFilter, "orvane.api.filter")

namespace {

HttpHeaders tokenAndJson(const QString &token)
{
    return {ApiHeaders::authorization(token), ApiHeaders::json};
}

// The model travels under its class name: "Ticket" gives {"filter_model": "App\Models\Ticket"}.
Json::Object modelBody(const QString &model)
{
    return Json::Object{{"filter_model", Json::fromQString(Filter::modelClassName(model))}};
}

// The "data" of an answer with status 200; null for another status; an error
// when there is no answer or it is not a JSON object.
Result<Json::Value> acceptedData(const ApiResponse &response)
{
    if (!response.answered())
        return Error{response.error};
    // A refusal becomes null before its body is decoded, so an HTML error page with status 500
    // does not count as a malformed answer.
    if (response.status != 200)
        return Json::Value(nullptr);
    const std::optional<Json::Value> decoded = response.json();
    if (!decoded || !decoded->is_object())
        return Error{QStringLiteral("the answer is not a JSON object")};
    const Json::Value *data = decoded->get_object().if_contains("data");
    return data ? *data : Json::Value(nullptr);
}

// Prints how a write ended; a failure unless the server accepted it.
Status writeOutcome(const ApiResponse &response, const char *accepted, const char *refused, const char *failed)
{
    // An unanswered request is told apart first, so that the caller gets the connection's error
    // text and not a status.
    if (!response.answered()) {
        qCWarning(lcFilter).noquote() << failed << response.error;
        return Error{response.error};
    }
    // The caller's error holds the status only; the body the server sent goes to the console.
    if (response.status != 200) {
        qCWarning(lcFilter).noquote() << refused << response.bodyText();
        return Error{QStringLiteral("the server answered with status %1").arg(response.status)};
    }
    qCDebug(lcFilter).noquote() << accepted;
    return Status();
}

// The server's "message" of a refused write, else its status.
QString refusalMessage(const ApiResponse &response)
{
    const std::optional<Json::Value> decoded = response.json();
    const Json::Object *answer = decoded ? decoded->if_object() : nullptr;
    const QString message = answer ? Json::text(*answer, "message") : QString();
    return message.isEmpty() ? QStringLiteral("the server answered with status %1").arg(response.status) : message;
}

} // namespace

QString Filter::modelClassName(const QString &model)
{
    return QStringLiteral("App\\Models\\") + model;
}

// The parameters are values because the coroutine reads them after it may have been suspended,
// when the caller's own strings could be gone.
QCoro::Task<Json::Array> Filter::getFilter(QString token, QString model)
{
    // The link is read for the console line alone; the request takes its address from
    // ApiClient::endpoint.
    const Json::Value link = CacheHelper::getData(QStringLiteral("link"));
    qCDebug(lcFilter).noquote() << "BASE_URL " + (link.is_string() ? Json::toQString(link.get_string()) : QString()) +
                                       QStringLiteral("api/");
    const ApiResponse response = co_await ApiClient::postJson(ApiClient::endpoint(QStringLiteral("getFilter")),
                                                              tokenAndJson(token), modelBody(model));
    const Result<Json::Value> data = acceptedData(response);
    if (!data) {
        qCWarning(lcFilter).noquote() << "Error: " + data.error();
        co_return Json::Array();
    }
    // The status is tested before the shape: a refusal came back as null and would otherwise be
    // reported as a "data" that is not a list.
    if (response.status != 200)
        co_return Json::Array();
    if (!data.value().is_array()) {
        qCWarning(lcFilter).noquote() << "Error: the answer's \"data\" is not a list";
        co_return Json::Array();
    }
    co_return data.value().get_array();
}

QCoro::Task<Json::Object> Filter::getActiveFilter(QString token, QString model)
{
    const ApiResponse response = co_await ApiClient::postJson(ApiClient::endpoint(QStringLiteral("getActiveFilterV2")),
                                                              tokenAndJson(token), modelBody(model));
    const Result<Json::Value> data = acceptedData(response);
    if (!data) {
        qCWarning(lcFilter).noquote() << "Error: " + data.error();
        co_return Json::Object();
    }
    // A refusal, a null and a missing "data" all end here without a console line, so the caller
    // can't tell them from "no active filter".
    if (!data.value().is_object())
        co_return Json::Object();
    co_return data.value().get_object();
}

QCoro::Task<Status> Filter::createFilter(QString token, Json::Object savedFilter)
{
    Json::Object body{{"model", "Filter"}};
    // The filter's keys are written after "model", so a "model" key in savedFilter replaces
    // "Filter".
    for (const auto &entry : savedFilter)
        body[entry.key()] = entry.value();
    const ApiResponse response =
        co_await ApiClient::postJson(ApiClient::endpoint(QStringLiteral("create")), tokenAndJson(token), body);
    if (!response.answered()) {
        qCWarning(lcFilter).noquote() << "Error creating filter: " + response.error;
        co_return Error{response.error};
    }
    if (response.status != 200) {
        qCWarning(lcFilter).noquote() << "error : " + QString::fromStdString(Json::mapText(savedFilter)) << '\n'
                                      << "Failed to create filter: " + response.bodyText();
        // With status 422, the body {"message": "Name taken"} gives the error "Name taken"; a body
        // that is not a JSON object gives the text with 422 in it.
        co_return Error{refusalMessage(response)};
    }
    qCDebug(lcFilter) << "Created : Successfully";
    co_return Status();
}

QCoro::Task<Status> Filter::setActiveFilter(QString token, QString model, QString filterId)
{
    // The model is passed as given here, without the prefix modelBody adds for the reads.
    const QUrl url = ApiClient::endpoint(QStringLiteral("setActiveFilter"), {{QStringLiteral("filter_model"), model},
                                                                             {QStringLiteral("filter_id"), filterId}});
    const ApiResponse response = co_await ApiClient::get(url, tokenAndJson(token));
    co_return writeOutcome(response, "Filter is updated : Successfully",
                           "Failed to update filter: ", "Error updating filter: ");
}

QCoro::Task<Status> Filter::deleteFilter(QString token, QString filterId)
{
    const QUrl url =
        ApiClient::endpoint(QStringLiteral("deleteFilter"),
                            {{QStringLiteral("model"), QStringLiteral("Filter")}, {QStringLiteral("id"), filterId}});
    // Model and id went into the URL above, so the body stays empty.
    const ApiResponse response = co_await ApiClient::post(url, tokenAndJson(token), QByteArray());
    co_return writeOutcome(response, "deleted : Successfully", "Failed to delete filter: ", "Error deleting filter: ");
}
