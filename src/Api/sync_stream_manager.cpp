/*
 * Runs a synchronisation as a chain of awaited coroutines. _performSync guards the start,
 * _runSteps gets the changes from checkUpdatesSince, and prepareModels splits them into deletions
 * and changed models; then cached rows are removed and registered pages refetched. The box behind
 * HiveService holds the pages, the list of registered pages and the sync time between runs. Failed
 * requests turn into empty results, while a page that cannot be stored ends the run with an error.
 */
#include "Api/sync_stream_manager.h"

#include "Api/api_client.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "shared/local/log_sink.h"
#include "shared/utilities/cache_format.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

Q_LOGGING_CATEGORY(lcSync, "orvane.api.sync")

namespace {

const QString error = QStringLiteral("ERROR");
const QString syncTimeKey = QStringLiteral("last_sync_time");

std::unique_ptr<SyncStreamManager> &holder()
{
    // Shared by instance() and setInstance(). It may hold null, which instance() fills on its next
    // call.
    static std::unique_ptr<SyncStreamManager> manager;
    return manager;
}

// A value as text: texts as they are, null as the empty text, anything else in its map text form.
QString asText(const Json::Value &value)
{
    if (value.is_null())
        return {};
    if (value.is_string())
        return Json::toQString(value.get_string());
    return QString::fromStdString(Json::mapText(value));
}

QString memberText(const Json::Object &object, std::string_view key)
{
    // A missing member and a null one both give the empty text, so callers test a single
    // condition.
    const Json::Value *value = object.if_contains(key);
    return value ? asText(*value) : QString();
}

QString storedToken()
{
    const Json::Value token = CacheHelper::getData(QStringLiteral("token"));
    // A stored token that is not a text counts as no token.
    return token.is_string() ? Json::toQString(token.get_string()) : QString();
}

HttpHeaders tokenAndJson(const QString &token)
{
    return {ApiHeaders::authorization(token), ApiHeaders::json};
}

// An empty text means no sync time, as a missing one does.
bool isSyncTime(const Json::Value &value)
{
    return !value.is_null() && !(value.is_string() && value.get_string().empty());
}

Json::Object noChanges()
{
    // A false "has_changes" makes both _runSteps and hasModelChanges stop without an error.
    return Json::Object{{"has_changes", false}, {"updated_models", Json::Array()}};
}

qint64 timestamp()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// The rows of a cached entry: the page object's "data", an entry's own "data"
// list, or the entry itself when it is a list; null when it holds none.
Json::Array *rowsOf(Json::Value &entry)
{
    if (Json::Array *list = entry.if_array())
        return list;
    Json::Object *object = entry.if_object();
    Json::Value *data = object ? object->if_contains("data") : nullptr;
    if (!data)
        return nullptr;
    if (Json::Array *list = data->if_array())
        return list;
    Json::Object *page = data->if_object();
    Json::Value *rows = page ? page->if_contains("data") : nullptr;
    return rows ? rows->if_array() : nullptr;
}

// The page keys of one model: model name, then "F" and filter id, "P" and page
// (and "D" with a delivery type); "ModelId", the parent field and its value,
// "P" and page; for deliveries also the column keys.
QRegularExpression cacheKeyPattern(const QString &model)
{
    // For the model Ticket, TicketF3P12 and TicketF3P12D4 fit the first form, while TicketF3 has
    // no page part and fits none.
    QString forms = QStringLiteral("F[0-9]+P[0-9]+(D.*)?|ModelId.+P[0-9]+");
    if (model == QLatin1String("Delivery"))
        forms += QStringLiteral("|column_name.*P[0-9]+");
    // The anchors keep Task from taking SubTaskF1P1, and the forms keep it from taking
    // TaskTypeF1P1. Both places are filled by one arg call, so the inserted model name is not
    // itself searched for place markers.
    return QRegularExpression(QStringLiteral("^%1(%2)$").arg(QRegularExpression::escape(model), forms));
}

// Registered pages that a run refreshes; the model name goes in as it is.
QRegularExpression refreshedKeyPattern(const QString &model)
{
    return QRegularExpression(QStringLiteral("^") + model +
                              QStringLiteral("(F[0-9]+|ModelId[0-9]+[0-9]+)(D.*)?P[0-9]+$"));
}

qint64 pageNumber(const QString &pageKey)
{
    static const QRegularExpression digits(QStringLiteral("P([0-9]+)$"));
    const QRegularExpressionMatch match = digits.match(pageKey);
    bool parsed = false;
    // TicketF3P12 gives 12. A key without that ending, or with a number too large for qint64,
    // gives page 1.
    const qint64 page = match.hasMatch() ? match.captured(1).toLongLong(&parsed) : 0;
    return parsed ? page : 1;
}

} // namespace

SyncStreamManager &SyncStreamManager::instance()
{
    std::unique_ptr<SyncStreamManager> &manager = holder();
    if (!manager)
        manager = std::make_unique<SyncStreamManager>();
    return *manager;
}

void SyncStreamManager::setInstance(std::unique_ptr<SyncStreamManager> manager)
{
    // The former manager is destroyed here, so a run still suspended in it would resume on a dead
    // object.
    holder() = std::move(manager);
}

// The clock serves only the run spacing. The default one is monotonic, so a changed system time
// can neither block a run nor bring it forward.
SyncStreamManager::SyncStreamManager(Clock clock, QObject *parent)
    : QObject(parent), _clock(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); }))
{
    // For listeners that connect queued.
    qRegisterMetaType<Json::Object>("Json::Object");
}

template <typename Emit> void SyncStreamManager::_publish(Emit emitSignal)
{
    // With this object as the context, Qt drops a queued call if the object is destroyed before
    // its turn, so the captured pointer is not used after that.
    QMetaObject::invokeMethod(this, std::move(emitSignal), Qt::QueuedConnection);
}

QCoro::Task<> SyncStreamManager::triggerManualSync()
{
    co_await _performSync();
}

QCoro::Task<> SyncStreamManager::_performSync()
{
    // No await lies between this test and setting the flag, so a second request on the same event
    // loop cannot slip in before the flag is up.
    if (_running)
        co_return;
    // If the last run ended at second 100, a request at second 219 is dropped and one at second
    // 220 starts. Before the first run there is no end time and no wait.
    if (_lastRunEnd && _clock() - *_lastRunEnd < runSpacing)
        co_return;

    _running = true;
    _publish([this] { emit syncingStatus(true); });
    const Status outcome = co_await _runSteps();
    // An error is only logged. The lines below still run, so the flag is lowered and listeners get
    // their closing false.
    if (!outcome)
        LogSink::write(QStringLiteral("Sync error: ") + outcome.error(), error);
    _running = false;
    // Set after a failed run as well, so the spacing also holds back retries. It counts from the
    // end of the run, not from its start.
    _lastRunEnd = _clock();
    _publish([this] { emit syncingStatus(false); });
}

QCoro::Task<Status> SyncStreamManager::_runSteps()
{
    const Json::Object answer = co_await checkUpdatesSince();
    if (!Json::flag(answer, "has_changes"))
        co_return Status();
    const Json::Object prepared = prepareModels(answer);
    if (!Json::flag(prepared, "status"))
        co_return Status();

    // Deletions go first: the pages refetched below are then written last, and their content is
    // what stays in the box.
    if (const Json::Object *deleted = Json::object(prepared, "deletedEventModels"); deleted && !deleted->empty())
        co_await _handleDeletions(*deleted);

    // Stays empty when the events hold nothing but deletions. The closing event is then still
    // sent, with an empty "models" list.
    Json::Array changed;
    if (const Json::Array *models = Json::array(prepared, "notDeletedEventModels"))
        changed = *models;
    if (!changed.empty()) {
        QStringList models;
        for (const Json::Value &model : changed)
            models << asText(model);
        // An error here skips the closing "full_sync" event, though events already queued for
        // single pages still go out.
        if (const Status updated = co_await _handleUpdates(std::move(models), answer); !updated)
            co_return updated;
    }

    // The list is moved away here, so it must not be read after this line.
    Json::Object event{{"type", "full_sync"}, {"timestamp", timestamp()}, {"models", std::move(changed)}};
    _publish([this, event = std::move(event)] { emit dataUpdates(event); });
    co_return Status();
}

QCoro::Task<Json::Object> SyncStreamManager::checkUpdatesSince(SyncTime syncTime)
{
    // Without a stored time the check asks for changes from the present moment on. That moment is
    // not stored, so each check uses its own until an answer brings a sync time.
    Json::Value since = co_await HiveService::readData(syncTimeKey);
    if (!isSyncTime(since))
        since = Json::fromQString(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));

    const Json::Object body{{"last_sync_time", std::move(since)}};
    const ApiResponse response = co_await ApiClient::postJson(ApiClient::endpoint(QStringLiteral("checkUpdatesSince")),
                                                              tokenAndJson(storedToken()), body, checkTimeout);
    const auto failed = [](const QString &why) {
        LogSink::write(QStringLiteral("Check updates error: ") + why, error);
        return noChanges();
    };
    if (!response.answered())
        co_return failed(response.error);
    // Another status ends quietly, whereas a missing answer, broken JSON or a wrong type is
    // logged.
    if (response.status != 200)
        co_return noChanges();
    std::optional<Json::Value> decoded = response.json();
    if (!decoded)
        co_return failed(QStringLiteral("the answer is not JSON"));
    if (!decoded->is_object())
        co_return failed(QStringLiteral("the answer is not a JSON object"));

    Json::Object answer = std::move(decoded->get_object());
    if (syncTime == SyncTime::Store) {
        // An answer without a sync time keeps the stored one, so no change is skipped.
        if (const Json::Value *next = answer.if_contains("last_sync_time"); next && isSyncTime(*next))
            co_await HiveService::writeData(syncTimeKey, *next);
    }
    co_return answer;
}

Json::Object SyncStreamManager::prepareModels(const Json::Object &answer)
{
    const Json::Value *events = answer.if_contains("events");
    const Json::Array none;
    // A missing or null "events" counts as an empty list and succeeds; any other value that is not
    // a list leaves the pointer null and fails below.
    const Json::Array *list = !events || events->is_null() ? &none : events->if_array();
    const auto failed = [](const char *why) {
        qCDebug(lcSync) << "prepareModels error:" << why;
        return Json::Object{{"status", false}};
    };
    if (!list)
        return failed("\"events\" is not a list");

    Json::Object deleted;
    Json::Array changed;
    QSet<QString> seen;
    for (const Json::Value &item : *list) {
        const Json::Object *event = item.if_object();
        if (!event)
            return failed("an event is not a map");
        const QString model = memberText(*event, "model");
        // Deletions are gathered per model with their ids, other events only by model name. Ticket
        // with action 20 and id 42, then Ticket twice with another action, gives {"Ticket":
        // ["42"]} and ["Ticket"]: one model can stand in both results.
        if (memberText(*event, "action_type") == QLatin1String("20")) {
            // The index operator adds a null value for a new model, which the next step turns into
            // a list before the id is appended.
            Json::Value &ids = deleted[Json::toJsonString(model)];
            if (!ids.is_array())
                ids = Json::Array();
            ids.get_array().push_back(Json::fromQString(memberText(*event, "model_id")));
        } else if (!seen.contains(model)) {
            seen.insert(model);
            changed.push_back(Json::fromQString(model));
        }
    }
    return Json::Object{
        {"deletedEventModels", std::move(deleted)}, {"notDeletedEventModels", std::move(changed)}, {"status", true}};
}

QCoro::Task<> SyncStreamManager::_handleDeletions(Json::Object deleted)
{
    // The map is a by-value parameter and so lives in the coroutine's frame; the iteration stays
    // valid across the await in the loop.
    for (const auto &entry : deleted) {
        const QString model = QString::fromUtf8(entry.key().data(), qsizetype(entry.key().size()));
        QStringList ids;
        QStringList items;
        for (const Json::Value &id : entry.value().get_array()) {
            ids << asText(id);
            items << model + QLatin1Char('-') + ids.last();
        }
        // The lambda holds its own copy of the items, since it runs after this loop turn may have
        // ended.
        _publish([this, items] { emit deletedItems(items); });
        co_await _removeFromCache(model, std::move(ids));
    }
}

QCoro::Task<std::optional<QStringList>> SyncStreamManager::_getCacheKeysForModel(QString model)
{
    std::optional<QStringList> keys = co_await HiveService::getAllKeys();
    // An unreadable box is reported as no value, which the caller can tell from a box without
    // pages of the model.
    if (!keys)
        co_return std::nullopt;
    const QRegularExpression pattern = cacheKeyPattern(model);
    keys->removeIf([&pattern](const QString &key) { return !pattern.match(key).hasMatch(); });
    co_return keys;
}

QCoro::Task<> SyncStreamManager::_removeFromCache(QString model, QStringList ids)
{
    const std::optional<QStringList> keys = co_await _getCacheKeysForModel(model);
    if (!keys) {
        qCDebug(lcSync) << "Error removing from cache: the keys of the box could not be read";
        co_return;
    }
    // A set, because each row of every page is looked up in it.
    const QSet<QString> removed(ids.cbegin(), ids.cend());
    for (const QString &key : *keys) {
        Json::Value entry = co_await HiveService::readData(key);
        if (entry.is_null())
            continue;
        // The pointer leads into entry, so the rows must be erased before entry is moved from
        // further down.
        Json::Array *rows = rowsOf(entry);
        if (!rows)
            continue;
        const auto kept = std::remove_if(rows->begin(), rows->end(), [&removed](const Json::Value &row) {
            const Json::Object *record = row.if_object();
            const Json::Value *id = record ? record->if_contains("id") : nullptr;
            // Both sides are compared in their asText form. A null id would read as the empty text
            // and match a deletion event that has no "model_id", so such rows are kept, as are
            // rows without an id.
            return id && !id->is_null() && removed.contains(asText(*id));
        });
        rows->erase(kept, rows->end());

        Json::Object metadata{
            {"last_updated", Json::fromQString(QDateTime::currentDateTime().toString(Qt::ISODateWithMs))},
            {"version", "1.0"}};
        Json::Object written;
        // A bare list has no place for metadata, so it is wrapped as {"data": list}, a form rowsOf
        // also reads. Otherwise entry must be an object, because rowsOf found rows in it.
        if (entry.is_array())
            written = Json::Object{{"data", std::move(entry)}};
        else
            written = std::move(entry.get_object());
        // Replaces the former metadata whole and leaves the other members of the entry as they
        // were. This happens even when no row was dropped from the page.
        written["metadata"] = std::move(metadata);
        co_await HiveService::writeData(key, std::move(written));
    }
}

QCoro::Task<Status> SyncStreamManager::_handleUpdates(QStringList models, Json::Object answer)
{
    const Json::Value registry = co_await HiveService::readData(QStringLiteral("listModules"));
    const Json::Array *entries = registry.if_array();
    // Without a registered list there is nothing to refetch; this is a success, and the run goes
    // on to its closing event.
    if (!entries)
        co_return Status();

    // Shared by all models of the run, so a key that is registered twice or fits several models'
    // patterns is fetched once.
    QSet<QString> handled;
    for (const QString &model : models) {
        const QRegularExpression pattern = refreshedKeyPattern(model);
        // The model name enters the pattern unescaped, so a name with an open bracket, for
        // example, can make it invalid. That ends the whole run, not just this model.
        if (!pattern.isValid())
            co_return Error{
                QStringLiteral("the model name %1 gives no valid pattern: %2").arg(model, pattern.errorString())};
        QStringList keys;
        for (const Json::Value &item : *entries) {
            const Json::Object *entry = item.if_object();
            const QString key = entry ? memberText(*entry, "dataKey").trimmed() : QString();
            if (!key.isEmpty() && pattern.match(key).hasMatch())
                keys << key;
        }

        for (const QString &key : keys) {
            if (handled.contains(key))
                continue;
            // Marked before the fetch, so a page whose fetch fails is not tried again in this run.
            handled.insert(key);
            Json::Array items = co_await _fetchModelData(model, key);
            // Empty stands for a failed fetch as well as for no data. In both cases the cached
            // page stays as it is and no event is sent.
            if (items.empty())
                continue;
            // Looked at only once there is something to store, so an answer without a sync time
            // does no harm when no page brings items.
            const Json::Value *lastSyncTime = answer.if_contains("last_sync_time");
            if (!lastSyncTime || !lastSyncTime->is_string())
                co_return Error{QStringLiteral("the change check answer has no text \"last_sync_time\"")};
            // The items are passed as a copy, because the event below still needs them; only there
            // are they moved. On an error the pages written earlier stay written.
            if (const Status written = co_await _updateCache(items, Json::toQString(lastSyncTime->get_string()), key);
                !written)
                co_return written;

            Json::Object event{
                {"type", "model_update"},   {"model", Json::fromQString(model)}, {"dataKey", Json::fromQString(key)},
                {"data", std::move(items)}, {"page", pageNumber(key)},           {"timestamp", timestamp()}};
            _publish([this, event = std::move(event)] { emit dataUpdates(event); });
        }
    }
    co_return Status();
}

QCoro::Task<Json::Array> SyncStreamManager::_fetchModelData(QString model, QString pageKey)
{
    const QString token = storedToken();
    if (token.isEmpty()) {
        LogSink::write(QStringLiteral("No token available for fetch"), error);
        co_return Json::Array();
    }
    // Each request asks for one page: a "models" list with a single pair of model and page key.
    const Json::Object body{{"models", Json::Array{Json::Object{{"model", Json::fromQString(model)},
                                                                {"dataKey", Json::fromQString(pageKey)}}}}};
    const ApiResponse response = co_await ApiClient::postJson(
        ApiClient::endpoint(QStringLiteral("getDataForChangedModels")), tokenAndJson(token), body, fetchTimeout);
    const auto failed = [](const QString &why) {
        LogSink::write(QStringLiteral("Error fetching model data: ") + why, error);
        return Json::Array();
    };
    // Each way of getting no answer returns an empty list; a time-out differs only in its log
    // text. Past the switch the response has a status to test.
    switch (response.failure) {
    case ApiResponse::Failure::TimedOut:
        LogSink::write(QStringLiteral("Timeout fetching model data: ") + response.error, error);
        co_return Json::Array();
    case ApiResponse::Failure::ConnectionLost:
    case ApiResponse::Failure::Other: co_return failed(response.error);
    case ApiResponse::Failure::None: break;
    }
    if (response.status != 200) {
        LogSink::write(QStringLiteral("Fetch failed with status: ") + QString::number(response.status), error);
        co_return Json::Array();
    }

    std::optional<Json::Value> decoded = response.json();
    if (!decoded)
        co_return failed(QStringLiteral("the answer is not JSON"));
    // The items may be the answer itself or the list under its "data". An answer with neither
    // gives an empty list without a log line.
    Json::Array *items = decoded->if_array();
    if (Json::Object *wrapper = decoded->if_object()) {
        Json::Value *data = wrapper->if_contains("data");
        items = data ? data->if_array() : nullptr;
    }
    if (!items)
        co_return Json::Array();
    // One item of the wrong type rejects the whole answer, so no page is updated from part of it.
    for (const Json::Value &item : *items) {
        if (!item.is_object())
            co_return failed(QStringLiteral("an item of the answer is not a map"));
    }
    co_return std::move(*items);
}

QCoro::Task<Status> SyncStreamManager::_updateCache(Json::Array items, QString lastSyncTime, QString pageKey)
{
    const std::string key = pageKey.toStdString();
    for (Json::Value &item : items) {
        Json::Object *object = item.if_object();
        const Json::Value *dataKey = object ? object->if_contains("dataKey") : nullptr;
        // Only items that name exactly this page are stored. If none does, nothing is written and
        // the call still succeeds; if several do, the last one stays.
        if (!dataKey || !dataKey->is_string() || dataKey->get_string() != key)
            continue;

        Json::Value data = nullptr;
        if (Json::Value *given = object->if_contains("data"))
            data = std::move(*given);
        // Only an inner page object is unwrapped; a bare inner list keeps the
        // paging figures that stand beside it.
        if (Json::Object *outer = data.if_object()) {
            // For {"data": {"data": [rows], "total": 5}} the inner object becomes the page; for
            // {"data": [rows], "total": 5} nothing is unwrapped. The temporary takes the inner
            // object out before the assignment frees the outer one that holds it.
            if (Json::Value *inner = outer->if_contains("data"); inner && inner->is_object())
                data = Json::Value(std::move(*inner));
        }
        // An error travels through _handleUpdates and _runSteps to _performSync, which logs it.
        Result<Json::Object> entry = CacheFormat::normalize(std::move(data));
        if (!entry)
            co_return Error{QStringLiteral("the page %1 cannot be stored: %2").arg(pageKey, entry.error())};

        // Only "data" is taken from the normalised entry; the metadata is built anew. Its
        // "last_updated" is the server's sync time, whereas _removeFromCache writes the local
        // time.
        Json::Object page{{"data", std::move(entry.value()["data"])},
                          {"metadata", Json::Object{{"last_updated", Json::fromQString(lastSyncTime)},
                                                    {"dataKey", Json::fromQString(pageKey)},
                                                    {"version", "1.0"}}}};
        co_await HiveService::writeData(pageKey, std::move(page));
    }
    co_return Status();
}

QCoro::Task<bool> SyncStreamManager::hasModelChanges(QString model)
{
    // Keep matters here: storing the new time would move the start of the next run's check past
    // the changes this call only looks at.
    const Json::Object answer = co_await checkUpdatesSince(SyncTime::Keep);
    if (!Json::flag(answer, "has_changes"))
        co_return false;
    const auto failed = [this](const QString &why) {
        LogSink::write(_logTag + QStringLiteral(" Error checking model changes: ") + why, error);
        return false;
    };
    const Json::Array *events = Json::array(answer, "events");
    if (!events)
        co_return failed(QStringLiteral("\"events\" is not a list"));
    const std::string wanted = model.toStdString();
    for (const Json::Value &item : *events) {
        const Json::Object *event = item.if_object();
        if (!event)
            co_return failed(QStringLiteral("an event is not a map"));
        const Json::Value *name = event->if_contains("model");
        // The action is not looked at, so a deletion counts as a change too. The name must match
        // exactly, including case, and the search stops at the first hit, so events after it are
        // not checked for their shape.
        if (name && name->is_string() && name->get_string() == wanted)
            co_return true;
    }
    co_return false;
}
