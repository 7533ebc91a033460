/*
 * Reads server pages through a local store and sends creates and edits, and turns what the
 * transport reports into a fallback object, a list holding a status entry or a WriteOutcome. A
 * fetched page passes through CacheFormat::normalize into HiveService under its key; getData reads
 * it back from there and flattens it, so a screen gets the stored copy. Writes test for a missing
 * answer, then for a rate limit, then for the status, and that order decides the outcome. An
 * accepted create refreshes the registered pages, an accepted edit starts a sync. The store and
 * the page registry are the shared state, and loadModulesData holds the registry's mutex while it
 * rewrites the list.
 */
#include "Api/crud_api.h"

#include "Api/api_client.h"
#include "Api/page_registry.h"
#include "Api/sync_stream_manager.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "shared/local/log_sink.h"
#include "shared/local/manager_queue.h"
#include "shared/utilities/cache_format.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCrud, "orvane.api.crud")

namespace {

const QString error = QStringLiteral("ERROR");
const QString info = QStringLiteral("INFO");

// A stored value that is not a string gives the empty text, so getChangedModules and
// getDataModules still send their request then, with an empty token.
QString storedText(const QString &key)
{
    const Json::Value value = CacheHelper::getData(key);
    return value.is_string() ? Json::toQString(value.get_string()) : QString();
}

// {"data": page, and each page counter copied to the top, "statusCode": 200}
Json::Object flatPage(const Json::Object &entry)
{
    // get_object does not check the kind itself, so the entry must hold an object under "data".
    // getData passes in only what CacheFormat::normalize accepted.
    const Json::Object &page = entry.at("data").get_object();
    Json::Object flat{{"data", page}};
    // The counters stay in the page as well: a page with "total" 45 gives 45 both at the top and
    // inside "data". A counter missing from the page makes at() throw.
    for (const char *counter : {"last_page", "per_page", "current_page", "total"})
        flat[counter] = page.at(counter);
    flat["statusCode"] = 200;
    return flat;
}

// Dart-style names of a value's type, for the log.
const char *typeName(const Json::Value &value)
{
    // Boost's parser gives uint64 only to whole numbers too large for int64, so both kinds are one
    // "int" here. Without a default the compiler can warn about a kind left out.
    switch (value.kind()) {
    case boost::json::kind::null: return "Null";
    case boost::json::kind::bool_: return "bool";
    case boost::json::kind::int64:
    case boost::json::kind::uint64: return "int";
    case boost::json::kind::double_: return "double";
    case boost::json::kind::string: return "String";
    case boost::json::kind::array: return "List";
    case boost::json::kind::object: return "Map";
    }
    return "Object";
}

QString mapText(const Json::Value &value)
{
    return QString::fromStdString(Json::mapText(value));
}

// A decoded answer that is a list of maps, else nothing.
std::optional<Json::Array> listOfMaps(const std::optional<Json::Value> &decoded)
{
    // One item that is not an object refuses the whole list, because loadModulesData calls
    // get_object on each item without a test. [] passes, [{}, 3] does not.
    if (!decoded || !decoded->is_array())
        return std::nullopt;
    for (const Json::Value &item : decoded->get_array()) {
        if (!item.is_object())
            return std::nullopt;
    }
    return decoded->get_array();
}

// Carries no "Accept" header, unlike ApiHeaders::withToken, which the create and edit calls use.
HttpHeaders tokenAndJson(const QString &token)
{
    return {ApiHeaders::authorization(token), ApiHeaders::json};
}

// Reads, normalises and writes back a cached page; nothing when it is absent.
QCoro::Task<std::optional<Result<Json::Object>>> refreshStoredPage(const QString &key)
{
    // A stored JSON null counts as absent, so a caller has three results to tell apart: nothing,
    // an error from normalising, and the page.
    Json::Value stored = co_await HiveService::readData(key);
    if (stored.is_null())
        co_return std::nullopt;
    Result<Json::Object> entry = CacheFormat::normalize(std::move(stored));
    // A page that cannot be normalised is not written back; it stays in the store as it was and
    // its error goes to the caller.
    if (entry)
        co_await HiveService::writeData(key, entry.value());
    co_return entry;
}

// The edit call's failure path: keep the request and start a replay without
// waiting for it, so that the screen hears at once. Tells whether the outbox
// holds the request now.
QCoro::Task<bool> queueFailedEdit(QPointer<Messenger> screen, QString model, QString id, Json::Object loaded,
                                  Json::Object changes, QString why)
{
    // model is copied while changes and loaded are moved, since the log line at the end still
    // needs the name.
    QueueRequest request{model, std::move(changes), false, Json::fromQString(id), std::move(loaded)};
    const Status queued = co_await QueueSystem::add(std::move(request));
    qCWarning(lcCrud).noquote() << "Edit failed, queued for replay:" << why
                                << (queued ? QString() : QStringLiteral("(not queued: %1)").arg(queued.error()));
    // Called even when add failed; the answer depends on add alone and says nothing about how the
    // replay goes.
    QueueSystem::processQueue(screen);
    LogSink::write(QStringLiteral("❗ Error updating %1: %2").arg(model, why), error);
    co_return queued.ok();
}

// 502, 503 and 504: a gateway or the server says it did not take the create.
bool createNotTaken(int status)
{
    // 500 is left out, since the server may have failed after it stored the record;
    // createWithOutcome answers Uncertain for it.
    return status == 502 || status == 503 || status == 504;
}

// The page fetch: stores the normalised page under the key and registers it.
QCoro::Task<Json::Object> fetchPage(Json::Object query, QString key, QString token)
{
    // query turns into a temporary Json::Value that lives until this whole co_await expression
    // ends. Starting the call in one statement and awaiting it in another would destroy that value
    // before the call is done.
    const ApiResponse response = co_await ApiClient::postJson(ApiClient::endpoint(QStringLiteral("fetchData")),
                                                              tokenAndJson(token), query);
    // 400 stands for a call without a usable answer and 300 for an answer with a status other than
    // 200, so a 404 from the server reaches the caller as 300. Time-outs and lost connections go
    // to the debug output here, while getChangedModules writes them through LogSink.
    switch (response.failure) {
    case ApiResponse::Failure::TimedOut:
        qCDebug(lcCrud) << "Timeout: Server took too long to respond";
        co_return CrudApi::fallback(400);
    case ApiResponse::Failure::ConnectionLost:
        qCDebug(lcCrud) << "No internet connection";
        co_return CrudApi::fallback(400);
    case ApiResponse::Failure::Other:
        LogSink::write(QStringLiteral("🚨 Error Fetching: ") + response.error, error);
        co_return CrudApi::fallback(400);
    case ApiResponse::Failure::None: break;
    }
    qCDebug(lcCrud).noquote() << response.bodyText();

    if (response.status != 200) {
        LogSink::write(QStringLiteral("❗ API Error: ") + response.bodyText(), error);
        co_return CrudApi::fallback(300);
    }
    std::optional<Json::Value> decoded = response.json();
    if (!decoded || !decoded->is_object()) {
        LogSink::write(QStringLiteral("🚨 Error Fetching: the answer is not a JSON object"), error);
        co_return CrudApi::fallback(400);
    }
    Result<Json::Object> entry = CacheFormat::normalize(std::move(*decoded));
    if (!entry) {
        LogSink::write(QStringLiteral("🚨 Error Fetching: ") + entry.error(), error);
        co_return CrudApi::fallback(400);
    }
    // Reached only with a normalised page, so a failed fetch leaves the page stored earlier
    // untouched. reloadPage depends on this when it falls back to the stored page.
    co_await HiveService::writeData(key, entry.value());
    co_await PageRegistry::appendIfMissing(key);

    Json::Object answer = std::move(entry).value();
    // Set after the write, so this "statusCode" is in the answer but not in the stored page.
    answer["statusCode"] = 200;
    co_return answer;
}

} // namespace

Json::Object CrudApi::fallback(int statusCode)
{
    // "data" is an empty list here but an object in a page from flatPage, so a caller has to look
    // at "statusCode" before it reads "data" as an object.
    return Json::Object{{"statusCode", statusCode}, {"data", Json::Array()}};
}

// Goes to the server without looking at the store, and answers the entry as normalised, without
// the counters that flatPage copies to the top.
QCoro::Task<Json::Object> CrudApi::index(Json::Object query, QString key, QString token)
{
    co_return co_await fetchPage(std::move(query), std::move(key), std::move(token));
}

QCoro::Task<Json::Object> CrudApi::reloadPage(QString key, Json::Object query, QString token)
{
    // key, query and token are copied because getData takes them again at the end.
    const Json::Object fetched = co_await fetchPage(query, key, token);
    // Not fetched and never stored: getData would only fetch it once more.
    if (Json::integer(fetched, "statusCode") != 200) {
        // When a page is stored, a failed fetch still goes on to getData: a 400 from the fetch
        // then becomes the older page with "statusCode" 200, and the caller is not told that the
        // reload failed.
        const bool stored = co_await useCache(key);
        if (!stored) {
            LogSink::write(QStringLiteral("⚠️ Unexpected cache format:  null"), error);
            co_return fallback(300);
        }
    }
    // The page as the fetch stored it, or as it was stored before.
    co_return co_await getData(std::move(key), std::move(query), std::move(token));
}

QCoro::Task<bool> CrudApi::useCache(QString key)
{
    co_return co_await HiveService::isKeyFound(key);
}

QCoro::Task<Json::Object> CrudApi::getData(QString key, Json::Object query, QString token)
{
    std::optional<Result<Json::Object>> entry;
    // A key that is present but reads back as null ends in 400 without a fetch; the server is
    // asked only when the key is absent.
    if (co_await useCache(key)) {
        entry = co_await refreshStoredPage(key);
        if (!entry)
            co_return fallback(400);
    } else {
        // The key is registered before the fetch, so it is in the registry even when the fetch
        // then fails.
        co_await PageRegistry::appendIfMissing(key);
        // Other coroutines may run during the awaits above and store this page meanwhile; this
        // second read then spares the fetch.
        entry = co_await refreshStoredPage(key);
        if (!entry) {
            // The answer of index is dropped, as the read that follows shows whether a page was
            // stored. A 400 from index therefore becomes 300 below.
            co_await index(std::move(query), key, std::move(token));
            entry = co_await refreshStoredPage(key);
        }
        if (!entry) {
            LogSink::write(QStringLiteral("⚠️ Unexpected cache format:  null"), error);
            co_return fallback(300);
        }
    }
    // Here an entry was found but could not be normalised. It remains in the store, so the next
    // read fails in the same way until the page is replaced.
    if (!entry->ok()) {
        qCDebug(lcCrud).noquote() << "Error :;;;; " + entry->error();
        LogSink::write(QStringLiteral("🚨 getData error: ") + entry->error(), error);
        co_return fallback(400);
    }
    co_return flatPage(entry->value());
}

std::optional<QString> CrudApi::WriteOutcome::answerText() const
{
    // A text does not mean success: a 422 with {"message": "x"} is Rejected and gives that body.
    // Outcomes without a JSON answer, such as Queued, give nothing.
    if (!answered || kind == Kind::RateLimited)
        return std::nullopt;
    return body;
}

QString CrudApi::WriteOutcome::serverMessage() const
{
    // Parsed again because the outcome keeps the answer as text. With {"message": ""} or a body
    // that is not JSON, the whole body is returned.
    const std::optional<Json::Value> answer = Json::parse(body.toUtf8());
    if (answer && answer->is_object()) {
        const Json::Value *message = answer->get_object().if_contains("message");
        if (message && message->is_string() && !message->get_string().empty())
            return Json::toQString(message->get_string());
    }
    return body;
}

QCoro::Task<std::optional<QString>> CrudApi::create(QPointer<Messenger> screen, QString token, QString model,
                                                    Json::Object record)
{
    // The kind is dropped here, so without a JSON answer a NotDelivered and an Uncertain create
    // look the same to the caller; createWithOutcome tells them apart.
    co_return (co_await createWithOutcome(screen, std::move(token), std::move(model), std::move(record))).answerText();
}

QCoro::Task<std::optional<QString>> CrudApi::edit(QPointer<Messenger> screen, QString token, QString model,
                                                  QString id, Json::Object loaded, Json::Object changes)
{
    // Runs with the defaults Queue and Show, so an edit that got no answer goes to the outbox
    // while the caller receives nothing.
    co_return (co_await editWithOutcome(screen, std::move(token), std::move(model), std::move(id), std::move(loaded),
                                        std::move(changes)))
        .answerText();
}

QCoro::Task<CrudApi::WriteOutcome> CrudApi::createWithOutcome(QPointer<Messenger> screen, QString token, QString model,
                                                              Json::Object record, SuccessBar success)
{
    const QUrl url = ApiClient::endpoint(QStringLiteral("create"), {{QStringLiteral("model"), model}});
    const ApiResponse response = co_await ApiClient::postJson(url, ApiHeaders::withToken(token), record);
    const std::optional<Json::Value> decoded = response.json();
    if (!response.answered()) {
        LogSink::write(QStringLiteral("❗ Error creating %1: %2").arg(model, response.error), error);
        // Once the whole body went out the server may hold the record.
        co_return WriteOutcome{response.requestSent ? WriteOutcome::Kind::Uncertain : WriteOutcome::Kind::NotDelivered,
                               {}, false};
    }
    // A 502 with an HTML page is NotDelivered, while a 200 with one is Uncertain, since the record
    // may be stored although its answer cannot be read.
    if (!decoded) {
        LogSink::write(QStringLiteral("❗ Error creating %1: the answer is not JSON").arg(model), error);
        co_return WriteOutcome{
            createNotTaken(response.status) ? WriteOutcome::Kind::NotDelivered : WriteOutcome::Kind::Uncertain, {},
            false};
    }
    // The refusal can be recognised by its message alone, even with status 200. After the status
    // test such an answer would pass as Accepted.
    if (isRateLimited(response, decoded)) {
        Messenger::show(screen, Bars::rateLimited());
        co_return WriteOutcome{WriteOutcome::Kind::RateLimited, {}, true};
    }
    if (response.status != 200) {
        LogSink::write(QStringLiteral("❌ Failed to create %1: %2").arg(model, mapText(*decoded)), error);
        // 503 gives NotDelivered, 500 gives Uncertain and 422 gives Rejected. createNotTaken has
        // to come first, because 502 to 504 also satisfy the test for 500 and above.
        const WriteOutcome::Kind kind = createNotTaken(response.status) ? WriteOutcome::Kind::NotDelivered
                                        : response.status >= 500        ? WriteOutcome::Kind::Uncertain
                                                                        : WriteOutcome::Kind::Rejected;
        co_return WriteOutcome{kind, response.bodyText(), true};
    }

    // Without a stored registry there are no pages to refresh, and both server calls of
    // loadModulesData are skipped. Items that are not objects are left out of the request.
    const Json::Value registry = co_await HiveService::readData(QStringLiteral("listModules"));
    if (!registry.is_null()) {
        Json::Array entries;
        if (const Json::Array *list = registry.if_array()) {
            for (const Json::Value &item : *list) {
                if (item.is_object())
                    entries.push_back(item);
            }
        }
        // The server holds the record already: a failed refresh is only logged.
        const Status refreshed = co_await loadModulesData(std::move(entries));
        if (!refreshed)
            LogSink::write(
                QStringLiteral("❗ Error refreshing pages after creating %1: %2").arg(model, refreshed.error()), error);
    }
    // The bar and the return wait for the refresh above, which makes two server calls with a
    // time-out of 60 seconds each.
    if (success == SuccessBar::Show)
        Messenger::show(screen, Bars::created());
    co_return WriteOutcome{WriteOutcome::Kind::Accepted, response.bodyText(), true};
}

QCoro::Task<CrudApi::WriteOutcome> CrudApi::editWithOutcome(QPointer<Messenger> screen, QString token, QString model,
                                                            QString id, Json::Object loaded, Json::Object changes,
                                                            FailedEdit failed, SuccessBar success)
{
    const QUrl url =
        ApiClient::endpoint(QStringLiteral("edit"), {{QStringLiteral("model"), model}, {QStringLiteral("id"), id}});
    // Only the changes are sent. loaded is kept for the outbox, whose request holds both.
    const ApiResponse response = co_await ApiClient::postJson(url, ApiHeaders::withToken(token), changes);
    const std::optional<Json::Value> decoded = response.json();
    // An edit has no Uncertain outcome: one that timed out after its body went out is queued as
    // well, and the replay sends the same changes a second time.
    if (!response.answered() || !decoded) {
        const QString why = response.answered() ? QStringLiteral("the answer is not JSON") : response.error;
        if (failed == FailedEdit::Report) {
            LogSink::write(QStringLiteral("❗ Error updating %1: %2").arg(model, why), error);
            // The default outcome is NotDelivered with an empty body and answered false, so the
            // outbox that sent the edit can see that it got no usable answer.
            co_return WriteOutcome{};
        }
        const bool queued = co_await queueFailedEdit(screen, model, id, std::move(loaded), std::move(changes), why);
        co_return WriteOutcome{queued ? WriteOutcome::Kind::Queued : WriteOutcome::Kind::NotDelivered, {}, false};
    }
    if (isRateLimited(response, decoded)) {
        Messenger::show(screen, Bars::rateLimited());
        co_return WriteOutcome{WriteOutcome::Kind::RateLimited, {}, true};
    }
    // A JSON answer with status 500 or 503 ends here as Rejected and is not queued; only a missing
    // or undecodable answer leads to the outbox.
    if (response.status != 200) {
        LogSink::write(QStringLiteral("❌ Failed to update %1: %2").arg(model, mapText(*decoded)), error);
        co_return WriteOutcome{WriteOutcome::Kind::Rejected, response.bodyText(), true};
    }
    // The sync is awaited, so the bar and the caller's answer come after it.
    co_await SyncStreamManager::instance().triggerManualSync();
    if (success == SuccessBar::Show)
        Messenger::show(screen, Bars::updated());
    co_return WriteOutcome{WriteOutcome::Kind::Accepted, response.bodyText(), true};
}

QCoro::Task<Json::Array> CrudApi::getChangedModules(Json::Array entries)
{
    // A failure has the shape of a real answer, a list of objects with a "dataKey", so
    // loadModulesData can hand it on without a test of its own.
    const auto failure = [](int status) { return Json::Array{Json::Object{{"statusCode", status}, {"dataKey", ""}}}; };
    Json::Object body;
    body["listModules"] = std::move(entries);
    const ApiResponse response = co_await ApiClient::postJson(ApiClient::endpoint(QStringLiteral("isModulesUpdated")),
                                                              tokenAndJson(storedText(QStringLiteral("token"))), body);
    switch (response.failure) {
    case ApiResponse::Failure::TimedOut:
        LogSink::write(QStringLiteral("getChangedModules : Timeout: Server took too long to respond"), info);
        co_return failure(400);
    case ApiResponse::Failure::ConnectionLost:
        LogSink::write(QStringLiteral("getChangedModules : No internet connection"), info);
        co_return failure(400);
    case ApiResponse::Failure::Other:
        LogSink::write(QStringLiteral("💥 Exception caught in getChangedModules: ") + response.error, error);
        co_return failure(400);
    case ApiResponse::Failure::None: break;
    }
    if (response.status != 200) {
        LogSink::write(QStringLiteral("❌ Error response body: ") + response.bodyText(), error);
        co_return failure(300);
    }
    const std::optional<Json::Value> decoded = response.json();
    if (auto list = listOfMaps(decoded))
        co_return std::move(*list);
    // A list with an item that is not an object skips this line, as does a body that is not JSON;
    // both get just the general line below.
    if (decoded && !decoded->is_array())
        LogSink::write(QStringLiteral("❌ Error: Expected a list response but got ") + typeName(*decoded), error);
    LogSink::write(QStringLiteral("💥 Exception caught in getChangedModules: Expected a list response"), error);
    co_return failure(400);
}

QCoro::Task<Json::Array> CrudApi::getDataModules(Json::Array changedEntries)
{
    // Comes back in place of the pages. Its empty "dataKey" makes loadModulesData pass over it, so
    // a failed download still ends in an ok Status there.
    const auto failure = [](int status) {
        return Json::Array{Json::Object{{"statusCode", status}, {"dataKey", ""}, {"data", Json::Array()}, {"eTag", ""}}};
    };
    Json::Object body;
    body["listUpdatedModules"] = std::move(changedEntries);
    const ApiResponse response = co_await ApiClient::postJson(ApiClient::endpoint(QStringLiteral("getModulesData")),
                                                              tokenAndJson(storedText(QStringLiteral("token"))), body);
    switch (response.failure) {
    case ApiResponse::Failure::TimedOut:
        LogSink::write(QStringLiteral("getDataModules : Timeout: Server took too long to respond"), info);
        co_return failure(400);
    case ApiResponse::Failure::ConnectionLost:
        LogSink::write(QStringLiteral("getDataModules : No internet connection"), info);
        co_return failure(400);
    case ApiResponse::Failure::Other:
        LogSink::write(QStringLiteral("🚨 Exception in getDataModules: ") + response.error, error);
        co_return failure(400);
    case ApiResponse::Failure::None: break;
    }
    if (response.status != 200) {
        LogSink::write(QStringLiteral("❗ Server Error: ") + response.bodyText(), error);
        co_return failure(300);
    }
    const std::optional<Json::Value> decoded = response.json();
    if (auto list = listOfMaps(decoded))
        co_return std::move(*list);
    if (decoded && !decoded->is_array())
        LogSink::write(QStringLiteral("❌ Expected a list but got: ") + typeName(*decoded), error);
    LogSink::write(QStringLiteral("🚨 Exception in getDataModules: Expected a list response"), error);
    co_return failure(400);
}

QCoro::Task<Status> CrudApi::loadModulesData(Json::Array entries)
{
    Json::Array changed = co_await getChangedModules(std::move(entries));
    const Json::Array pages = co_await getDataModules(std::move(changed));

    // Locked after both server calls, so other users of the registry do not wait for the network.
    // The list is read under the lock, and guard lives until the coroutine ends, so nobody who
    // takes the mutex can change the list between this read and the last write.
    const auto guard = co_await PageRegistry::mutex().lock();
    Json::Array registry = co_await PageRegistry::read();
    for (const Json::Value &item : pages) {
        const Json::Object &page = item.get_object();
        const Json::Value *dataKey = page.if_contains("dataKey");
        if (!dataKey || !dataKey->is_string())
            co_return Error{QStringLiteral("A refreshed page has no text \"dataKey\"")};
        // Absent and null are both accepted and reach normalize as null; a number or an object
        // ends the refresh with an error.
        const Json::Value *lastUpdated = page.if_contains("lastUpdated");
        if (lastUpdated && !lastUpdated->is_string() && !lastUpdated->is_null())
            co_return Error{QStringLiteral("A refreshed page has a \"lastUpdated\" that is not a text")};
        // A failure answer carries an empty key: nothing is stored under it.
        const QString key = Json::toQString(dataKey->get_string());
        if (key.isEmpty())
            continue;
        // Missing "data" goes in as a JSON null, which leaves it to normalize to accept or refuse
        // it.
        const Json::Value *data = page.if_contains("data");
        Result<Json::Object> normalized =
            CacheFormat::normalize(data ? *data : Json::Value(nullptr), lastUpdated ? *lastUpdated : nullptr);
        if (!normalized)
            co_return Error{normalized.error()};

        // The key may be in the list already, hence the removal of repeats after the append. List
        // and page are written in each pass, so an error on the third page leaves the first two
        // registered and stored.
        registry.push_back(PageRegistry::entry(key));
        PageRegistry::removeRepeatedKeys(registry);
        co_await PageRegistry::write(registry);
        co_await HiveService::writeData(key, std::move(normalized).value());
    }
    co_return Status();
}
