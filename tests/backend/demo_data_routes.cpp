// The demo's generic data routes: paged lists, create and edit, the page
// registry refresh and the change feed of synchronisation.
#include "demo_backend.h"

#include <QRegularExpression>

namespace {

constexpr std::int64_t perPage = 10;

QString modelOf(const RecordedRequest &request)
{
    return request.query.queryItemValue(QStringLiteral("model"));
}

Json::Object bodyOf(const RecordedRequest &request)
{
    if (auto body = request.json(); body && body->is_object())
        return body->get_object();
    return {};
}

bool rowMatchesSearch(const Json::Object &row, const QString &search)
{
    for (const auto &field : row) {
        if (field.value().is_string() &&
            Json::toQString(field.value().get_string()).contains(search, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// A filter criterion {"attribute", "value": [..]} keeps rows whose attribute equals one of the values.
bool rowMatchesFilter(const Json::Object &row, const Json::Object &filter)
{
    const QString attribute = Json::text(filter, "attribute");
    const Json::Value *values = filter.if_contains("value");
    if (attribute.isEmpty() || !values)
        return true;
    const Json::Value *field = row.if_contains(Json::toJsonString(attribute));
    if (!field)
        return false;
    const std::string have = Json::mapText(*field);
    if (const Json::Array *list = values->if_array()) {
        for (const Json::Value &wanted : *list) {
            if (Json::mapText(wanted) == have)
                return true;
        }
        return list->empty();
    }
    return Json::mapText(*values) == have;
}

QString nowIso()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

} // namespace

std::optional<QPair<QString, int>> parsePageKey(const QString &key)
{
    static const QRegularExpression pattern(QStringLiteral("^([A-Za-z]+?)F\\d+P(\\d+)$"));
    const auto match = pattern.match(key);
    if (!match.hasMatch())
        return std::nullopt;
    return QPair<QString, int>(match.captured(1), match.captured(2).toInt());
}

Json::Object DemoBackend::page(const QString &model, const Json::Object &query) const
{
    const QString search = Json::text(query, "search");
    const Json::Array *filters = Json::array(query, "filters");
    Json::Array matching;
    for (const Json::Value &row : _models.value(model)) {
        const Json::Object &record = row.get_object();
        if (!search.isEmpty() && !rowMatchesSearch(record, search))
            continue;
        bool keep = true;
        for (const Json::Value &filter : filters ? *filters : Json::Array()) {
            if (filter.is_object() && !rowMatchesFilter(record, filter.get_object()))
                keep = false;
        }
        if (keep)
            matching.push_back(row);
    }

    const auto total = std::int64_t(matching.size());
    const std::int64_t lastPage = std::max<std::int64_t>(1, (total + perPage - 1) / perPage);
    const std::int64_t current = std::clamp<std::int64_t>(Json::integer(query, "page", 1), 1, lastPage);
    Json::Array rows;
    for (std::int64_t i = (current - 1) * perPage; i < std::min(total, current * perPage); ++i)
        rows.push_back(matching[std::size_t(i)]);
    return Json::Object{{"data", std::move(rows)}, {"current_page", current}, {"last_page", lastPage},
                        {"per_page", perPage}, {"total", total}};
}

void DemoBackend::_recordChange(const QString &model, const Json::Value &id, int actionType)
{
    _changes.append({model, id, actionType, QDateTime::currentDateTimeUtc()});
}

QStringList DemoBackend::_changedModels() const
{
    QStringList models;
    for (const ChangeEvent &change : _changes) {
        if (!models.contains(change.model))
            models.append(change.model);
    }
    return models;
}

void DemoBackend::_installDataRoutes()
{
    _server.route("POST", QStringLiteral("/api/fetchData"), [this](const RecordedRequest &request) {
        const Json::Object query = bodyOf(request);
        const QString model = Json::text(query, "model");
        if (!_models.contains(model))
            return ScriptedAnswer::jsonText(422, R"({"message":"Unknown model"})");
        return ScriptedAnswer::json(200, page(model, query));
    });

    _server.route("POST", QStringLiteral("/api/create"), [this](const RecordedRequest &request) {
        Json::Object record = bodyOf(request);
        // Filters are created with the model in the body rather than the query.
        QString model = modelOf(request);
        if (model.isEmpty()) {
            model = Json::text(record, "model");
            record.erase("model");
        }
        Json::Array &rows = _models[model];
        std::int64_t nextId = 1;
        for (const Json::Value &row : rows)
            nextId = std::max<std::int64_t>(nextId, Json::integer(row.get_object(), "id") + 1);
        Json::Object stored{{"id", nextId}};
        for (auto &field : record)
            stored[field.key()] = field.value();
        stored["created_at"] = Json::fromQString(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        rows.push_back(stored);
        _recordChange(model, nextId, 10);
        return ScriptedAnswer::json(200, Json::Object{{"status", true}, {"message", "Created successfully"}, {"data", stored}});
    });

    _server.route("POST", QStringLiteral("/api/edit"), [this](const RecordedRequest &request) {
        const QString model = modelOf(request);
        const QString id = request.query.queryItemValue(QStringLiteral("id"));
        for (Json::Value &row : _models[model]) {
            Json::Object &record = row.get_object();
            if (QString::number(Json::integer(record, "id", -1)) != id && Json::text(record, "id") != id)
                continue;
            for (const auto &field : bodyOf(request))
                record[field.key()] = field.value();
            _recordChange(model, record.at("id"), 10);
            return ScriptedAnswer::json(200, Json::Object{{"status", true}, {"message", "Updated successfully"}, {"data", record}});
        }
        return ScriptedAnswer::jsonText(404, R"({"status":false,"message":"Record not found"})");
    });

    // The registry refresh: every registered page of a model that changed since start.
    _server.route("POST", QStringLiteral("/api/isModulesUpdated"), [this](const RecordedRequest &request) {
        const QStringList changed = _changedModels();
        const Json::Object body = bodyOf(request);
        const Json::Array *entries = Json::array(body, "listModules");
        Json::Array updated;
        for (const Json::Value &entry : entries ? *entries : Json::Array()) {
            if (!entry.is_object())
                continue;
            const auto key = parsePageKey(Json::text(entry.get_object(), "dataKey"));
            if (key && changed.contains(key->first))
                updated.push_back(entry);
        }
        return ScriptedAnswer::json(200, updated);
    });

    _server.route("POST", QStringLiteral("/api/getModulesData"), [this](const RecordedRequest &request) {
        Json::Array pages;
        const Json::Object body = bodyOf(request);
        const Json::Array *entries = Json::array(body, "listUpdatedModules");
        for (const Json::Value &entry : entries ? *entries : Json::Array()) {
            if (!entry.is_object())
                continue;
            const QString dataKey = Json::text(entry.get_object(), "dataKey");
            const auto key = parsePageKey(dataKey);
            if (!key)
                continue;
            pages.push_back(Json::Object{{"dataKey", Json::fromQString(dataKey)},
                                         {"data", page(key->first, Json::Object{{"page", key->second}})},
                                         {"lastUpdated", Json::fromQString(nowIso())},
                                         {"eTag", Json::fromQString(QString::number(_changes.size()))}});
        }
        return ScriptedAnswer::json(200, pages);
    });

    _server.route("POST", QStringLiteral("/api/checkUpdatesSince"), [this](const RecordedRequest &request) {
        const QDateTime since = QDateTime::fromString(Json::text(bodyOf(request), "last_sync_time"), Qt::ISODateWithMs);
        Json::Array events;
        for (const ChangeEvent &change : _changes) {
            if (!since.isValid() || change.at > since)
                events.push_back(Json::Object{{"model", Json::fromQString(change.model)},
                                              {"model_id", change.modelId},
                                              {"action_type", change.actionType}});
        }
        const bool hasChanges = !events.empty();
        return ScriptedAnswer::json(200, Json::Object{{"has_changes", hasChanges},
                                                      {"events", std::move(events)},
                                                      {"last_sync_time", Json::fromQString(nowIso())}});
    });

    _server.route("POST", QStringLiteral("/api/getDataForChangedModels"), [this](const RecordedRequest &request) {
        Json::Array items;
        const Json::Object body = bodyOf(request);
        const Json::Array *models = Json::array(body, "models");
        for (const Json::Value &wanted : models ? *models : Json::Array()) {
            if (!wanted.is_object())
                continue;
            const QString dataKey = Json::text(wanted.get_object(), "dataKey");
            const auto key = parsePageKey(dataKey);
            if (!key)
                continue;
            items.push_back(Json::Object{{"dataKey", Json::fromQString(dataKey)},
                                         {"data", page(key->first, Json::Object{{"page", key->second}})}});
        }
        return ScriptedAnswer::json(200, items);
    });
}
