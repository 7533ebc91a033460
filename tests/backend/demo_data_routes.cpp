// The demo's generic data routes: paged lists, create and edit, the page
// registry refresh and the change feed of synchronisation.
#include "demo_backend.h"

#include <QRegularExpression>

namespace {

// Answers the demo's generic data requests from the rows held in _models. A list request goes
// through page(), which filters, sorts and cuts out one page, while create and edit change the
// rows and log the write in _changes. The refresh and sync handlers read that log or turn a page's
// text key back into a query with pageQueryOfKey(), then build the page again from the current
// rows. Page sizes, row completers, write hooks and edit rules are looked up by model during the
// request, so they also take effect when set after the routes are installed.
constexpr std::int64_t defaultPageSize = 10;

// A query without a "model" item gives an empty string, which create and edit take as the sign to
// look in the body instead.
QString modelOf(const RecordedRequest &request)
{
    return request.query.queryItemValue(QStringLiteral("model"));
}

// A body that is not JSON, or is JSON but not an object, becomes an empty object, so the handlers
// treat it like a request with no fields instead of failing.
Json::Object bodyOf(const RecordedRequest &request)
{
    if (auto body = request.json(); body && body->is_object())
        return body->get_object();
    return {};
}

// The row's field whose key equals name without regard to case, as the server looks them up.
const Json::Value *fieldOf(const Json::Object &row, const QString &name)
{
    // The exact key is tried first, so it wins when a row also holds the same name in another
    // case.
    if (const Json::Value *exact = row.if_contains(Json::toJsonString(name)))
        return exact;
    for (const auto &field : row) {
        if (QString::fromUtf8(field.key().data(), qsizetype(field.key().size())).compare(name, Qt::CaseInsensitive) ==
            0)
            return &field.value();
    }
    return nullptr;
}

// The row's field as text; nothing when the row has no such field.
std::optional<std::string> fieldText(const Json::Object &row, const QString &name)
{
    const Json::Value *field = fieldOf(row, name);
    if (!field)
        return std::nullopt;
    return Json::mapText(*field);
}

// Looks only at the row's own string fields, not at numbers or nested values. A search for "5101"
// finds a row by its delivery_code "DLV-5101" but not by its numeric id 5101.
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
    // A criterion that lacks an attribute or a value restricts nothing, so the row stays.
    if (attribute.isEmpty() || !values)
        return true;
    const std::optional<std::string> have = fieldText(row, attribute);
    // This comes before the look at the values, so a row without the attribute is dropped even
    // when the list of wanted values is empty.
    if (!have)
        return false;
    if (const Json::Array *list = values->if_array()) {
        for (const Json::Value &wanted : *list) {
            if (Json::mapText(wanted) == *have)
                return true;
        }
        // Reached when no value matched: an empty list keeps the row, a list with values rejects
        // it.
        return list->empty();
    }
    // A value that is not a list is compared as a single wanted value.
    return Json::mapText(*values) == *have;
}

// "columns" [{"Created_by": "12"}, ...] keeps rows matching any one column.
bool rowMatchesColumns(const Json::Object &row, const Json::Array &columns)
{
    // One hit in any column is enough, unlike the filters in page(), which must all hold. An empty
    // array matches no row, which is why page() skips this test when there are no columns.
    for (const Json::Value &column : columns) {
        const Json::Object *pair = column.if_object();
        if (!pair)
            continue;
        for (const auto &entry : *pair) {
            const QString name = QString::fromUtf8(entry.key().data(), qsizetype(entry.key().size()));
            // A row without the field gives nullopt, which never equals a text, so a missing field
            // cannot count as a match.
            if (fieldText(row, name) == Json::mapText(entry.value()))
                return true;
        }
    }
    return false;
}

// A criterion's value as one text: the text itself, or the first of a list.
QString criterionText(const Json::Object &filter)
{
    // Lets page() read sort_by and sort_type in either form: "desc" and ["desc"] both give "desc".
    // A missing value or an empty list gives an empty string.
    const Json::Value *value = filter.if_contains("value");
    if (!value)
        return {};
    if (const Json::Array *list = value->if_array())
        return list->empty() ? QString() : QString::fromStdString(Json::mapText(list->front()));
    return QString::fromStdString(Json::mapText(*value));
}

// Orders by a field: numbers by value, anything else by its text; rows without the field last.
bool fieldBefore(const Json::Object &a, const Json::Object &b, const QString &field)
{
    const Json::Value *x = fieldOf(a, field);
    const Json::Value *y = fieldOf(b, field);
    // Only a row that has the field comes before one that has not. Two rows that both lack it
    // compare as equal, which the sort needs for a consistent order.
    if (!x || !y)
        return x && !y;
    // Two numbers compare by size, so 9 comes before 10; as texts "10" would come before "9".
    if (x->is_number() && y->is_number())
        return x->to_number<double>() < y->to_number<double>();
    return QString::fromStdString(Json::mapText(*x))
               .compare(QString::fromStdString(Json::mapText(*y)), Qt::CaseInsensitive) < 0;
}

// Uses the same format that checkUpdatesSince parses, so a time handed out here can be sent back
// as last_sync_time.
QString nowIso()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

} // namespace

// Tries the three key shapes in turn and builds the query that page() understands from the parts
// captured. A key that fits none of them gives nullopt, and the callers then skip that entry.
std::optional<DemoBackend::PageQuery> DemoBackend::pageQueryOfKey(const QString &key) const
{
    // Column-scoped: "Delivery", then "column_name" N "column_value" V per column, then "P" and the page.
    static const QRegularExpression columnsKey(
        QStringLiteral("^(Delivery)((?:column_name.*?column_value.*?)+)P(\\d+)$"));
    // The lookahead ends a value at the next "column_name" or at the end of the text, so the
    // captured run splits into its pairs without swallowing the following one.
    static const QRegularExpression column(QStringLiteral("column_name(.*?)column_value(.*?)(?=column_name|$)"));
    // Parent-scoped: model, "ModelId", the field and its value, "P" and the page.
    static const QRegularExpression parentKey(QStringLiteral("^([A-Za-z]+?)ModelId(.+)P(\\d+)$"));
    // Filter-keyed: model, "F", the saved filter's id, "P", the page and maybe "D" and a delivery type.
    static const QRegularExpression filterKey(QStringLiteral("^([A-Za-z]+?)F(\\d+)P(\\d+)(?:D(.*))?$"));

    // For example "Deliverycolumn_nameCreated_bycolumn_value12P1" gives model "Delivery", page 1
    // and columns [{"Created_by": "12"}].
    if (const auto match = columnsKey.match(key); match.hasMatch()) {
        Json::Array columns;
        auto found = column.globalMatch(match.captured(2));
        while (found.hasNext()) {
            const auto pair = found.next();
            columns.push_back(
                Json::Object{{Json::toJsonString(pair.captured(1)), Json::fromQString(pair.captured(2))}});
        }
        return PageQuery{match.captured(1), Json::Object{{"model", Json::fromQString(match.captured(1))},
                                                         {"page", match.captured(3).toInt()},
                                                         {"columns", std::move(columns)}}};
    }
    // Must be tried before the filter shape: "DeliveryModelIdF12P3" would also fit that one, with
    // "DeliveryModelId" as its model.
    if (const auto match = parentKey.match(key); match.hasMatch()) {
        const QString model = match.captured(1);
        const QString scope = match.captured(2);
        // The field is the longest key of the model's rows that starts the text, else all up to the
        // last "_id", else the text before its digits.
        QString field;
        // Nothing in the key separates the field from its value, so the model's own rows decide.
        // With scope "parent_delivery_id5103" and rows that have the key "parent_delivery_id", the
        // value left over is "5103".
        for (const Json::Value &row : _models.value(model)) {
            for (const auto &entry : row.get_object()) {
                const QString name = QString::fromUtf8(entry.key().data(), qsizetype(entry.key().size()));
                // The name must be shorter than the scope so that at least one character remains
                // for the value. Taking the longest match keeps a short key from cutting a longer
                // one in two.
                if (name.size() > field.size() && name.size() < scope.size() &&
                    scope.startsWith(name, Qt::CaseInsensitive))
                    field = scope.left(name.size());
            }
        }
        // No row has a fitting key, for instance because the model has no rows yet, so the split
        // is made by pattern. "order_id77" splits into "order_id" and "77", and "Room12" into
        // "Room" and "12".
        if (field.isEmpty()) {
            static const QRegularExpression idField(QStringLiteral("^(.+_id)(.+)$"),
                                                    QRegularExpression::CaseInsensitiveOption);
            static const QRegularExpression beforeDigits(QStringLiteral("^(\\D+)(.+)$"));
            if (const auto id = idField.match(scope); id.hasMatch())
                field = id.captured(1);
            else if (const auto digits = beforeDigits.match(scope); digits.hasMatch())
                field = digits.captured(1);
            else
                return std::nullopt;
        }
        // The parent becomes an ordinary filter criterion, so page() needs no special case. The
        // field keeps the spelling of the key, which is enough because fieldOf() ignores case.
        const Json::Array filters{Json::Object{{"value", Json::Array{Json::fromQString(scope.mid(field.size()))}},
                                               {"attribute", Json::fromQString(field)}}};
        return PageQuery{model, Json::Object{{"model", Json::fromQString(model)},
                                             {"page", match.captured(3).toInt()},
                                             {"filters", filters}}};
    }
    // For example "DeliveryF7P2Dparcel" means model "Delivery", saved filter 7, page 2 and
    // delivery type "parcel". Without the "D" part, or with nothing after it, no delivery type is
    // set.
    if (const auto match = filterKey.match(key); match.hasMatch()) {
        const QString model = match.captured(1);
        Json::Object query{{"model", Json::fromQString(model)}, {"page", match.captured(3).toInt()}};
        if (!match.captured(4).isEmpty())
            query["delivery_type"] = Json::fromQString(match.captured(4));
        // A saved filter's criteria, whether kept as an object or as JSON text.
        for (const Json::Value &saved : _models.value(QStringLiteral("Filter"))) {
            const Json::Object *record = saved.if_object();
            // Ids are compared as text because the key yields only text. If no saved filter has
            // the id, the query keeps just its model, page and delivery type.
            if (!record || QString::fromStdString(Json::mapText(record->contains("id") ? record->at("id") : nullptr)) !=
                               match.captured(2))
                continue;
            std::optional<Json::Value> criteria;
            if (const Json::Value *filter = record->if_contains("filter"))
                criteria = filter->is_string() ? Json::parse(std::string_view(filter->get_string())) : *filter;
            // Criteria that are not an object add nothing to the query, and the page is then
            // listed without them.
            if (criteria && criteria->is_object()) {
                for (const char *name : {"filters", "search", "sorting", "period"}) {
                    const Json::Value *value = criteria->get_object().if_contains(name);
                    if (value && !value->is_null())
                        query[name] = *value;
                }
            }
        }
        return PageQuery{model, std::move(query)};
    }
    return std::nullopt;
}

// The size must be above zero because page() divides by it. A model without an entry here uses
// defaultPageSize.
void DemoBackend::setPageSize(const QString &model, int size)
{
    _pageSizes.insert(model, size);
}

// The function is applied to the rows of the finished page, not to the stored ones, so searching,
// filtering and sorting do not see what it adds.
void DemoBackend::setListedRow(const QString &model, std::function<Json::Object(const Json::Object &row)> complete)
{
    _listedRows.insert(model, std::move(complete));
}

// Takes the sort order out of the criteria, collects the matching rows, sorts them and then cuts
// the page. The total and the last page are counted after filtering, so they describe the matches
// rather than the whole model.
Json::Object DemoBackend::page(const QString &model, const Json::Object &query) const
{
    const QString search = Json::text(query, "search");
    const Json::Array *filters = Json::array(query, "filters");
    const Json::Array *columns = Json::array(query, "columns");
    const QString deliveryType = Json::text(query, "delivery_type");
    QString sortBy;
    bool descending = false;
    Json::Array matching;
    // sort_by and sort_type travel in the same list as the real filters, so this first pass picks
    // them out. If one is repeated, the last one counts.
    for (const Json::Value &filter : filters ? *filters : Json::Array()) {
        const Json::Object *criterion = filter.if_object();
        if (!criterion)
            continue;
        const QString attribute = Json::text(*criterion, "attribute");
        if (attribute == QLatin1String("sort_by"))
            sortBy = criterionText(*criterion);
        else if (attribute == QLatin1String("sort_type"))
            descending = criterionText(*criterion).compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0;
    }
    // A saved filter's sorting: the first entry that names an attribute.
    if (const Json::Array *sorting = Json::array(query, "sorting"); sortBy.isEmpty() && sorting) {
        for (const Json::Value &entry : *sorting) {
            const Json::Object *order = entry.if_object();
            if (!order || Json::text(*order, "attribute").isEmpty())
                continue;
            sortBy = Json::text(*order, "attribute");
            descending = Json::text(*order, "direction").compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0;
            break;
        }
    }
    for (const Json::Value &row : _models.value(model)) {
        const Json::Object &record = row.get_object();
        if (!search.isEmpty() && !rowMatchesSearch(record, search))
            continue;
        // A row without a delivery_type gives nullopt here and is dropped as soon as a type is
        // asked for.
        if (!deliveryType.isEmpty() && fieldText(record, QStringLiteral("delivery_type")) != deliveryType.toStdString())
            continue;
        if (columns && !columns->empty() && !rowMatchesColumns(record, *columns))
            continue;
        bool keep = true;
        for (const Json::Value &filter : filters ? *filters : Json::Array()) {
            if (!filter.is_object())
                continue;
            const QString attribute = Json::text(filter.get_object(), "attribute");
            // These two describe the order, not a field of the row. Tested as filters they would
            // drop each row that has no such field.
            if (attribute == QLatin1String("sort_by") || attribute == QLatin1String("sort_type"))
                continue;
            if (!rowMatchesFilter(record, filter.get_object()))
                keep = false;
        }
        if (keep)
            matching.push_back(row);
    }
    if (!sortBy.isEmpty()) {
        // Stable, so rows that compare equal keep their stored order from page to page. Descending
        // swaps the arguments, which reverses the whole order and puts rows without the field
        // first.
        std::stable_sort(matching.begin(), matching.end(), [&](const Json::Value &a, const Json::Value &b) {
            return descending ? fieldBefore(b.get_object(), a.get_object(), sortBy)
                              : fieldBefore(a.get_object(), b.get_object(), sortBy);
        });
    }

    const auto total = std::int64_t(matching.size());
    // Without a page the server answers every row at once.
    const std::int64_t perPage = query.contains("page") ? std::int64_t(_pageSizes.value(model, int(defaultPageSize)))
                                                        : std::max<std::int64_t>(1, total);
    // Rounds up: 23 rows at 10 a page give (23 + 9) / 10 = 3 pages. An empty result still counts
    // as one page.
    const std::int64_t lastPage = std::max<std::int64_t>(1, (total + perPage - 1) / perPage);
    // A page out of range is moved to the nearest one that exists. With 3 pages, page 5 becomes 3
    // and page 0 becomes 1.
    const std::int64_t current = std::clamp<std::int64_t>(Json::integer(query, "page", 1), 1, lastPage);
    const auto complete = _listedRows.value(model);
    Json::Array rows;
    // The end is cut at the total for a last page that is not full: page 3 of 23 rows at 10 a page
    // covers indexes 20 to 22.
    for (std::int64_t i = (current - 1) * perPage; i < std::min(total, current * perPage); ++i) {
        const Json::Value &row = matching[std::size_t(i)];
        rows.push_back(complete ? Json::Value(complete(row.get_object())) : row);
    }
    return Json::Object{{"data", std::move(rows)},
                        {"current_page", current},
                        {"last_page", lastPage},
                        {"per_page", perPage},
                        {"total", total}};
}

// Must be called once for each successful write, since the sync handlers learn of changes only
// through this log.
void DemoBackend::_recordChange(const QString &model, const Json::Value &id, int actionType)
{
    _changes.append({model, id, actionType, QDateTime::currentDateTimeUtc()});
}

// Lists each model once, in the order of its first change, however often it was written.
QStringList DemoBackend::_changedModels() const
{
    QStringList models;
    for (const ChangeEvent &change : _changes) {
        if (!models.contains(change.model))
            models.append(change.model);
    }
    return models;
}

// The handlers capture this and work on the live rows and log, so the DemoBackend must exist for
// as long as they can be called.
void DemoBackend::_installDataRoutes()
{
    _server.route("POST", QStringLiteral("/api/fetchData"), [this](const RecordedRequest &request) {
        const Json::Object query = bodyOf(request);
        const QString model = Json::text(query, "model");
        // Checked here because page() would answer an unknown model with an ordinary empty page.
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
            // Removed so that the model's name is not stored as a field of the new row.
            record.erase("model");
        }
        // A model not seen before gets its list here, so fetchData knows it from then on.
        Json::Array &rows = _models[model];
        // One more than the highest id in use: rows 3 and 7 give 8, and an empty model starts at
        // 1.
        std::int64_t nextId = 1;
        for (const Json::Value &row : rows)
            nextId = std::max<std::int64_t>(nextId, Json::integer(row.get_object(), "id") + 1);
        Json::Object stored{{"id", nextId}};
        for (auto &field : record)
            stored[field.key()] = field.value();
        // ISO-8601 in UTC, as the server writes its times.
        stored["created_at"] = Json::fromQString(
            QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'000Z'")));
        // Runs before the row is stored, so what the hook changes reaches both the list and the
        // answer. A new row has no earlier state, hence the empty object.
        if (const WriteHook hook = _writeHooks.value(model))
            hook(stored, Write{record, request, true, Json::Object()});
        rows.push_back(stored);
        _recordChange(model, nextId, 10);
        return ScriptedAnswer::json(
            200, Json::Object{{"status", true}, {"message", "Created successfully"}, {"data", stored}});
    });

    _server.route("POST", QStringLiteral("/api/edit"), [this](const RecordedRequest &request) {
        Json::Object changes = bodyOf(request);
        // The model and the id may come in the body instead of the query.
        QString model = modelOf(request);
        if (model.isEmpty())
            model = Json::text(changes, "model");
        QString id = request.query.queryItemValue(QStringLiteral("id"));
        if (id.isEmpty() && changes.contains("id"))
            id = QString::fromStdString(Json::mapText(changes.at("id")));
        // The model and the id only address the row. Left in, they would be written into it with
        // the other changes.
        changes.erase("model");
        changes.erase("id");
        for (Json::Value &row : _models[model]) {
            Json::Object &record = row.get_object();
            // The id is compared both as a number and as text, because a row may hold it in either
            // form.
            if (QString::number(Json::integer(record, "id", -1)) != id && Json::text(record, "id") != id)
                continue;
            // The rule is asked before the fields are merged. If it gives an answer of its own,
            // the request ends there, with no merge, no hook and no logged change.
            if (const EditRule rule = _editRules.value(model)) {
                if (std::optional<ScriptedAnswer> own = rule(record, changes))
                    return *own;
            }
            // Copied before the merge so that the hook can compare the old values with the new
            // ones.
            const Json::Object before = record;
            // Only the fields that were sent are replaced, the others keep their values. The hook
            // runs after this and can therefore override what was just written.
            for (const auto &field : changes)
                record[field.key()] = field.value();
            if (const WriteHook hook = _writeHooks.value(model))
                hook(record, Write{changes, request, false, before});
            _recordChange(model, record.at("id"), 10);
            return ScriptedAnswer::json(
                200, Json::Object{{"status", true}, {"message", "Updated successfully"}, {"data", record}});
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
            // The key is needed only to learn the model. The entry goes back just as it came, and
            // one whose key cannot be read is left out.
            const auto key = pageQueryOfKey(Json::text(entry.get_object(), "dataKey"));
            if (key && changed.contains(key->model))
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
            const auto key = pageQueryOfKey(dataKey);
            if (!key)
                continue;
            // The page is built anew from the current rows. The eTag is the number of writes
            // logged so far, so it changes with a write to any model, not just this one.
            pages.push_back(Json::Object{{"dataKey", Json::fromQString(dataKey)},
                                         {"data", page(key->model, key->query)},
                                         {"lastUpdated", Json::fromQString(nowIso())},
                                         {"eTag", Json::fromQString(QString::number(_changes.size()))}});
        }
        return ScriptedAnswer::json(200, pages);
    });

    _server.route("POST", QStringLiteral("/api/checkUpdatesSince"), [this](const RecordedRequest &request) {
        const QDateTime since = QDateTime::fromString(Json::text(bodyOf(request), "last_sync_time"), Qt::ISODateWithMs);
        Json::Array events;
        for (const ChangeEvent &change : _changes) {
            // A missing or unreadable time returns the whole log. Otherwise only later changes
            // count, and one made at exactly the given time is left out.
            if (!since.isValid() || change.at > since)
                events.push_back(Json::Object{{"model", Json::fromQString(change.model)},
                                              {"model_id", change.modelId},
                                              {"action_type", change.actionType}});
        }
        // Taken before the answer is built, because the events are moved into it and could no
        // longer be asked.
        const bool hasChanges = !events.empty();
        return ScriptedAnswer::json(200, Json::Object{{"has_changes", hasChanges},
                                                      {"events", std::move(events)},
                                                      {"last_sync_time", Json::fromQString(nowIso())}});
    });

    // Works like getModulesData but answers with just the key and its page. It does not check
    // whether the model really changed, so each readable key gets its data.
    _server.route("POST", QStringLiteral("/api/getDataForChangedModels"), [this](const RecordedRequest &request) {
        Json::Array items;
        const Json::Object body = bodyOf(request);
        const Json::Array *models = Json::array(body, "models");
        for (const Json::Value &wanted : models ? *models : Json::Array()) {
            if (!wanted.is_object())
                continue;
            const QString dataKey = Json::text(wanted.get_object(), "dataKey");
            const auto key = pageQueryOfKey(dataKey);
            if (!key)
                continue;
            items.push_back(
                Json::Object{{"dataKey", Json::fromQString(dataKey)}, {"data", page(key->model, key->query)}});
        }
        return ScriptedAnswer::json(200, items);
    });
}
