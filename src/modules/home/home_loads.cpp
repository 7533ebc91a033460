/*
 * Fetches the home screen's data and turns the JSON answers into the types the controller holds.
 * Each request goes through load(), which sorts the outcome into a usable body, an error text or a
 * silent refusal; most then pick out "data" with dataOf() and check its shape. An empty optional
 * tells the caller to keep its present value, while an empty text or list is a real answer that
 * replaces it. The logo and the customer id are also written to the cache before they are
 * returned.
 */
#include "modules/home/home_loads.h"

#include "Api/api_client.h"
#include "modules/home/home_logging.h"
#include "shared/local/cache_helper.h"

#include <QUrl>

#include <algorithm>

namespace {

// The decoded body of a 200 answer; nothing for any other status. Transport
// failures come back as the error text.
struct Answer {
    // Also empty for a 200 answer that is not JSON, which is why callers test both ok and body.
    std::optional<Json::Value> body;
    bool ok = false;
    QString error;
};

// The texts are taken by value so that the coroutine owns them while it is suspended. Three
// outcomes matter to callers: a transport failure or bad JSON sets error, another status leaves ok
// false and error empty, and a good answer sets ok and body.
QCoro::Task<Answer> load(QString baseUrl, QString token, QString endpoint)
{
    const ApiResponse response =
        co_await ApiClient::get(QUrl(baseUrl + endpoint), ApiHeaders::withToken(token), std::chrono::hours(24));
    Answer answer;
    if (!response.answered()) {
        answer.error = response.error;
        co_return answer;
    }
    answer.ok = response.status == 200;
    // Any other status sets no error text, so callers give up on it without a console line.
    if (answer.ok) {
        answer.body = response.json();
        if (!answer.body)
            answer.error = QStringLiteral("the answer is not JSON");
    }
    co_return answer;
}

// The answer's "data"; null when the body is not an object or lacks it.
Json::Value dataOf(const Answer &answer)
{
    // A missing "data" and a null "data" look the same to callers from here on.
    if (!answer.body || !answer.body->is_object())
        return nullptr;
    const Json::Value *data = answer.body->get_object().if_contains("data");
    return data ? *data : Json::Value(nullptr);
}

// Strings lose their quotes, null becomes empty, and other values keep their JSON form, so the
// number 17 becomes "17".
QString textOf(const Json::Value &value)
{
    if (value.is_null())
        return QString();
    if (value.is_string())
        return Json::toQString(value.get_string());
    return QString::fromStdString(Json::write(value));
}

void fail(const char *prefix, const QString &error)
{
    qCInfo(lcHome).noquote() << QString::fromLatin1(prefix) + error;
}

} // namespace

namespace HomeLoads {

// Something other than a map gives two zeros and no error; callers that must tell the difference
// check the type first, as ticketStatusCounts() does.
OverviewCounts counts(const Json::Value &value)
{
    OverviewCounts result;
    if (value.is_object()) {
        const Json::Object &map = value.get_object();
        result.newCount = int(Json::integer(map, "new"));
        result.overDue = int(Json::integer(map, "overDue"));
    }
    return result;
}

// One unusable row rejects the whole list, so a chart is never drawn with some of its years
// missing. An empty list is valid and gives one series without bars.
std::optional<QList<ChartSeries>> chartSeries(const Json::Value &data, const QString &seriesId, const QColor &color)
{
    if (!data.is_array())
        return std::nullopt;
    ChartSeries series{seriesId, color, {}};
    for (const Json::Value &row : data.get_array()) {
        if (!row.is_object())
            return std::nullopt;
        const Json::Value *total = row.get_object().if_contains("total");
        // Totals must be JSON integers of either sign type; a total of 12.5 or "12" rejects the
        // list.
        if (!total || !(total->is_int64() || total->is_uint64()))
            return std::nullopt;
        const Json::Value *year = row.get_object().if_contains("year");
        // A row without a "year" key gets the text "null", whereas a year that is null becomes
        // empty text through textOf().
        series.data.append(ModelData{year ? textOf(*year) : QStringLiteral("null"), int(total->to_number<qint64>())});
    }
    // Sorts by text, which matches number order for four-digit years: rows for 2024 and 2022 come
    // out as 2022, 2024. Rows with the same year keep the order of the answer.
    std::stable_sort(series.data.begin(), series.data.end(),
                     [](const ModelData &a, const ModelData &b) { return a.year < b.year; });
    return QList<ChartSeries>{series};
}

// Unlike the other requests this one has no "keep the old value" result: a failure resets the
// count to 0.
QCoro::Task<int> notificationCount(QString baseUrl, QString token)
{
    const Answer answer = co_await load(baseUrl, token, QStringLiteral("getNotificationCount"));
    if (!answer.ok) {
        if (!answer.error.isEmpty())
            fail("Error fetching notification count: ", answer.error);
        co_return 0;
    }
    // Here the number is read from the top level of the body, not from "data". A 200 answer that
    // is not JSON also ends up in the check below.
    const Json::Value *count =
        answer.body && answer.body->is_object() ? answer.body->get_object().if_contains("count") : nullptr;
    if (!count || !(count->is_int64() || count->is_uint64())) {
        fail("Error fetching notification count: ", QStringLiteral("the answer has no integer \"count\""));
        co_return 0;
    }
    co_return int(count->to_number<qint64>());
}

QCoro::Task<std::optional<QString>> organizationLogo(QString baseUrl, QString token)
{
    const Answer answer = co_await load(baseUrl, token, QStringLiteral("getOrgLogo"));
    if (!answer.error.isEmpty())
        fail("Error fetching organization logo: ", answer.error);
    if (!answer.ok || !answer.body)
        co_return std::nullopt;
    const QString logo = textOf(dataOf(answer));
    // Stored only after a usable answer, so a failed request leaves the cached logo alone. A null
    // logo is stored and returned as empty text.
    co_await CacheHelper::saveData(QStringLiteral("organizationLogo"), Json::fromQString(logo));
    co_return std::optional<QString>(logo);
}

QCoro::Task<std::optional<QList<ChartSeries>>> chart(QString baseUrl, QString token, QString model, QString seriesId,
                                                     QColor color)
{
    // The model picks the console prefix as well as the query, so any model other than "Task" is
    // reported as ticket stats.
    const char *prefix =
        model == QLatin1String("Task") ? "Error fetching tasks stats: " : "Error fetching ticket stats: ";
    const Answer answer = co_await load(baseUrl, token, QStringLiteral("getModelBarChart?model=") + model);
    if (!answer.error.isEmpty())
        fail(prefix, answer.error);
    if (!answer.ok || !answer.body)
        co_return std::nullopt;
    std::optional<QList<ChartSeries>> series = chartSeries(dataOf(answer), seriesId, color);
    if (!series)
        fail(prefix, QStringLiteral("\"data\" is not a list of yearly totals"));
    co_return series;
}

QCoro::Task<std::optional<OverviewCounts>> ticketStatusCounts(QString baseUrl, QString token)
{
    const Answer answer = co_await load(baseUrl, token, QStringLiteral("ticketStatusCounts"));
    if (!answer.error.isEmpty())
        fail("Error fetching ticket status: ", answer.error);
    if (!answer.ok || !answer.body)
        co_return std::nullopt;
    const Json::Value data = dataOf(answer);
    // Checked here because counts() would turn a wrong type into zeros, and those would overwrite
    // the numbers on the screen.
    if (!data.is_object()) {
        fail("Error fetching ticket status: ", QStringLiteral("\"data\" is not a map"));
        co_return std::nullopt;
    }
    co_return std::optional<OverviewCounts>(counts(data));
}

QCoro::Task<std::optional<QStringList>> carouselImages(QString baseUrl, QString token)
{
    const Answer answer = co_await load(baseUrl, token, QStringLiteral("getCarouselHomeScreen"));
    if (!answer.error.isEmpty())
        fail("Error fetching images: ", answer.error);
    if (!answer.ok || !answer.body)
        co_return std::nullopt;
    const Json::Value data = dataOf(answer);
    QStringList images;
    if (data.is_array()) {
        for (const Json::Value &path : data.get_array()) {
            // Entries that are not text are skipped and the rest of the list is kept.
            if (path.is_string())
                images.append(Json::toQString(path.get_string()));
        }
    } else if (!data.is_null()) {
        // Null does not come here: it yields an empty list, which makes the dashboard fall back to
        // its default pictures.
        fail("Error fetching images: ", QStringLiteral("\"data\" is not a list"));
        co_return std::nullopt;
    }
    co_return std::optional<QStringList>(images);
}

QCoro::Task<std::optional<QString>> customerId(QString baseUrl, QString token)
{
    const Answer answer = co_await load(baseUrl, token, QStringLiteral("getCustomerId"));
    if (!answer.error.isEmpty())
        fail("Error fetching customer ID: ", answer.error);
    // A body that is null as a whole keeps the stored id, while an object whose "data" is null
    // replaces it with empty text.
    if (!answer.ok || !answer.body || answer.body->is_null())
        co_return std::nullopt;
    const QString id = textOf(dataOf(answer));
    co_await CacheHelper::saveData(QStringLiteral("customer_id"), Json::fromQString(id));
    co_return std::optional<QString>(id);
}

} // namespace HomeLoads
