/*
 * Finds the cached record a notification refers to. linkOf reads a model name and an id out of an
 * address. find loads the module registry from HiveService, lets modulesForModel pick the cache
 * keys of the model, and has _findItemInModules search the page behind each key. If nothing
 * matches, the ids that are present go to the log. The keys found for a model are kept in
 * _modelKeys between calls.
 */
#include "modules/notification/model_details_finder.h"

#include "modules/notification/notification_list.h"
#include "modules/notification/services/notification_logging.h"
#include "shared/local/hive_service.h"

#include <QRegularExpression>
#include <QUrl>

namespace {

// The rows of a cached page: {"data": {"data": rows}}; none for another shape.
const Json::Array *pageRows(const Json::Value &page)
{
    if (!page.is_object())
        return nullptr;
    const Json::Object *data = Json::object(page.get_object(), "data");
    return data ? Json::array(*data, "data") : nullptr;
}

} // namespace

// Only the path counts, without the query. "/admin/tickets/42" splits into an empty part, "admin",
// "tickets" and "42"; the empty one is dropped, leaving the kind at index 1 and the id at index 2.
// Fewer than three parts, or another kind, gives none.
std::optional<ModelLink> ModelDetailsFinder::linkOf(const QString &url)
{
    QStringList segments = QUrl(url).path().split(QLatin1Char('/'));
    if (!segments.isEmpty() && segments.first().isEmpty())
        segments.removeFirst();
    if (segments.size() < 3)
        return std::nullopt;
    if (segments.at(1) == QStringLiteral("tickets"))
        return ModelLink{QStringLiteral("Ticket"), segments.at(2)};
    if (segments.at(1) == QStringLiteral("tasks"))
        return ModelLink{QStringLiteral("Task"), segments.at(2)};
    return std::nullopt;
}

QStringList ModelDetailsFinder::modulesForModel(const Json::Array &registry, const QString &model)
{
    const QString wanted = model.toLower();
    // Keys are stored under the lower-case model name. Once a model has been looked up, even
    // without a match, the answer comes from here and the registry passed in is not read.
    if (const auto cached = _modelKeys.constFind(wanted); cached != _modelKeys.cend())
        return *cached;
    // Cuts a filter and page suffix off a key: "TicketF12P3" gives "Ticket". A key without such a
    // suffix is compared whole.
    static const QRegularExpression filterPage(QStringLiteral("^(.+?)F\\d+P\\d+$"));
    QStringList keys;
    for (const Json::Value &entry : registry) {
        if (!entry.is_object())
            continue;
        const auto dataKey = entry.get_object().find("dataKey");
        if (dataKey == entry.get_object().end())
            continue;
        const QString key = notificationIdText(dataKey->value());
        const QRegularExpressionMatch match = filterPage.match(key);
        const QString modelPart = match.hasMatch() ? match.captured(1) : key;
        if (modelPart.toLower() == wanted)
            keys.append(key);
    }
    _modelKeys.insert(wanted, keys);
    return keys;
}

// The arguments are taken by value because the coroutine can suspend, and references to the
// caller's strings might not outlive that. A stored value that is not an array counts as an empty
// registry.
QCoro::Task<std::optional<Json::Object>> ModelDetailsFinder::find(QString id, QString model)
{
    const Json::Value stored = co_await HiveService::readData(QStringLiteral("listModules"));
    const Json::Array registry = stored.is_array() ? stored.get_array() : Json::Array();
    if (registry.empty()) {
        qCDebug(lcNotifications) << "No modules found";
        co_return std::nullopt;
    }
    const QStringList keys = modulesForModel(registry, model);
    if (keys.isEmpty()) {
        qCDebug(lcNotifications).noquote() << "No modules found for model:" << model;
        co_return std::nullopt;
    }
    qCDebug(lcNotifications).noquote() << "Searching for id" << id << "in" << keys.size()
                                       << "modules:" << keys.join(QStringLiteral(", "));
    std::optional<Json::Object> row = co_await _findItemInModules(id, keys);
    if (!row) {
        qCDebug(lcNotifications).noquote() << "Item with id" << id << "not found in any module for model" << model;
        // Reads the same pages again just for the log, so this cost falls only on a failed search.
        co_await _debugAvailableIds(keys);
    }
    co_return row;
}

// Pages are searched in registry order and the first row with the id wins. Keys whose value is not
// a list page are skipped.
QCoro::Task<std::optional<Json::Object>> ModelDetailsFinder::_findItemInModules(QString id, QStringList keys)
{
    for (const QString &key : keys) {
        // rows points into page, so page has to stay alive for the whole inner loop.
        const Json::Value page = co_await HiveService::readData(key);
        const Json::Array *rows = pageRows(page);
        if (!rows)
            continue;
        for (const Json::Value &row : *rows) {
            if (row.is_object() && NotificationList::idOf(row.get_object()) == id) {
                // Copies the row, because page is destroyed when the function returns.
                std::optional<Json::Object> found = row.get_object();
                co_return found;
            }
        }
    }
    co_return std::nullopt;
}

QCoro::Task<> ModelDetailsFinder::_debugAvailableIds(QStringList keys)
{
    qCDebug(lcNotifications) << "=== DEBUG: Available IDs ===";
    for (const QString &key : keys) {
        const Json::Value page = co_await HiveService::readData(key);
        const Json::Array *rows = pageRows(page);
        if (!rows) {
            qCDebug(lcNotifications).noquote() << "Error reading module" << key << "for debug: not a list page";
            continue;
        }
        QStringList ids;
        // A row that is not an object adds an empty id, so the list stays as long as the count
        // logged beside it.
        for (const Json::Value &row : *rows)
            ids.append(row.is_object() ? NotificationList::idOf(row.get_object()) : QString());
        qCDebug(lcNotifications).noquote()
            << "Module" << key << "has" << rows->size() << "items. IDs:" << ids.join(QStringLiteral(", "));
    }
    qCDebug(lcNotifications) << "=== END DEBUG ===";
}
