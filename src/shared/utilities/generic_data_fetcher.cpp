/*
 * Turns a page number, a scope and saved-filter criteria into a cache key and a request body, and
 * turns the answer or a stored page back into rows and paging figures. Page loads meet in
 * fetchData, where a serial number lets only the latest load change the state; _refreshFromCache
 * reads the stored page itself. Filter methods set the selection, criteria and page number first
 * and load afterwards, because key and body are built from those members. Coroutines that go on
 * after waiting hold a QPointer to the loader and test it, and mounted() is false once dispose()
 * has run.
 */
#include "shared/utilities/generic_data_fetcher.h"

#include "Api/crud_api.h"
#include "Api/filter_api.h"
#include "Api/sync_stream_manager.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"

#include <QLoggingCategory>

#include <algorithm>
#include <limits>

Q_LOGGING_CATEGORY(lcLoader, "orvane.loader")

namespace {

const QString applyingFailed = QStringLiteral("Error applying filter: ");
const QString resettingFailed = QStringLiteral("Error resetting filter: ");

QString textOf(const Json::Value &value)
{
    return QString::fromStdString(Json::mapText(value));
}

// A member as text; nothing when it is absent or null.
std::optional<QString> memberText(const Json::Object &object, std::string_view key)
{
    const Json::Value *value = object.if_contains(key);
    if (!value || value->is_null())
        return std::nullopt;
    return textOf(*value);
}

// A filter without an id, or with a null one, counts as "0", the id that also stands for the
// unfiltered view.
QString idText(const Json::Object &savedFilter)
{
    return memberText(savedFilter, "id").value_or(QStringLiteral("0"));
}

bool isNamedAll(const Json::Object &savedFilter)
{
    return memberText(savedFilter, "name").value_or(QString()).toLower() == QStringLiteral("all");
}

// The saved filter named "all", else the first one; null when there is none.
const Json::Object *allOrFirst(const Json::Array &savedFilters)
{
    for (const Json::Value &entry : savedFilters) {
        if (const Json::Object *filter = entry.if_object(); filter && isNamedAll(*filter))
            return filter;
    }
    return savedFilters.empty() ? nullptr : savedFilters.front().if_object();
}

std::optional<QString> storedToken()
{
    const Json::Value token = CacheHelper::getData(QStringLiteral("token"));
    if (!token.is_string())
        return std::nullopt;
    return Json::toQString(token.get_string());
}

// An integer paging figure; the fallback when absent or null.
Result<qint64> figure(const Json::Object &object, std::string_view key, qint64 fallback)
{
    const Json::Value *value = object.if_contains(key);
    if (!value || value->is_null())
        return fallback;
    if (value->is_int64())
        return value->get_int64();
    // Boost.JSON holds an integer above the signed range as unsigned. 9223372036854775808 is one
    // more than qint64 can hold, so it falls through to the error instead of wrapping to a
    // negative figure.
    if (value->is_uint64() && value->get_uint64() <= std::uint64_t(std::numeric_limits<qint64>::max()))
        return qint64(value->get_uint64());
    return Error{QStringLiteral("\"%1\" is not an integer").arg(QLatin1String(key.data(), qsizetype(key.size())))};
}

// The entry's own figure, else that of its metadata, else the fallback.
Result<qint64> entryFigure(const Json::Object &entry, std::string_view key, qint64 fallback)
{
    // A null figure of the entry's own counts as absent, so {"total": null, "metadata": {"total":
    // 42}} gives 42. A figure of the wrong type is an error and does not fall back to the
    // metadata.
    if (const Json::Value *own = entry.if_contains(key); own && !own->is_null())
        return figure(entry, key, fallback);
    const Json::Object *metadata = Json::object(entry, "metadata");
    return metadata ? figure(*metadata, key, fallback) : Result<qint64>(fallback);
}

// One row that is not a map refuses the whole list. Later code relies on this: _handleDeletedItems
// calls get_object() on each held row without testing it first.
Result<Json::Array> rowsOf(const Json::Array &list)
{
    for (const Json::Value &row : list) {
        if (!row.is_object())
            return Error{QStringLiteral("a row is not a map")};
    }
    return list;
}

// What a page answer or a cached page gives; an absent figure stays as it is.
struct PageContent {
    Json::Array rows;
    std::optional<qint64> lastPage, currentPage, total;
};

// Rows and figures from a page answer of the cache-first list call.
Result<PageContent> answerContent(const Json::Object &answer)
{
    const Json::Value *data = answer.if_contains("data");
    const Json::Object *page = data ? data->if_object() : nullptr;
    const Json::Object *source = page && page->contains("data") ? page : nullptr;
    Json::Array list;
    if (source) {
        const Json::Value &inner = source->at("data");
        // An inner "data" that is not a list leaves the rows empty, yet the figures beside it are
        // still read.
        if (inner.is_array())
            list = inner.get_array();
    } else if (data && data->is_array()) {
        source = &answer;
        list = data->get_array();
    } else {
        // Without usable data the rows are empty and the figures unset, so _updateData empties the
        // list but keeps its paging figures. Once a source is found, a missing figure becomes 1, 1
        // or 0 instead.
        return PageContent{};
    }
    Result<Json::Array> rows = rowsOf(list);
    const Result<qint64> lastPage = figure(*source, "last_page", 1);
    const Result<qint64> currentPage = figure(*source, "current_page", 1);
    const Result<qint64> total = figure(*source, "total", 0);
    // A successful result has an empty error text, so the first text that is not empty is the
    // failure to report. The value() calls below depend on this check having passed.
    for (const QString &failure : {rows.error(), lastPage.error(), currentPage.error(), total.error()}) {
        if (!failure.isEmpty())
            return Error{failure};
    }
    return PageContent{std::move(rows).value(), lastPage.value(), currentPage.value(), total.value()};
}

// Rows and figures of a cached page entry; nothing when it holds no rows.
Result<std::optional<PageContent>> cachedContent(const Json::Value &entry)
{
    if (const Json::Array *list = entry.if_array()) {
        Result<Json::Array> rows = rowsOf(*list);
        if (!rows)
            return Error{rows.error()};
        // A bare list carries no figures, so they stay unset and the loader keeps the ones it has.
        return std::optional<PageContent>(PageContent{std::move(rows).value(), {}, {}, {}});
    }
    const Json::Object *object = entry.if_object();
    const Json::Value *data = object ? object->if_contains("data") : nullptr;
    if (!data)
        return std::optional<PageContent>();

    const Json::Array *list = nullptr;
    Result<qint64> lastPage = 1;
    Result<qint64> total = 0;
    if (const Json::Object *page = data->if_object()) {
        const Json::Value *inner = page->if_contains("data");
        list = inner ? inner->if_array() : nullptr;
        lastPage = figure(*page, "last_page", 1);
        total = figure(*page, "total", 0);
    } else if ((list = data->if_array())) {
        // With the list directly under "data", the figures may stand in the entry or in its
        // metadata, so both are searched. The nested page above holds its own figures.
        lastPage = entryFigure(*object, "last_page", 1);
        total = entryFigure(*object, "total", 0);
    }
    if (!list)
        return std::optional<PageContent>();
    Result<Json::Array> rows = rowsOf(*list);
    for (const QString &failure : {rows.error(), lastPage.error(), total.error()}) {
        if (!failure.isEmpty())
            return Error{failure};
    }
    // The current page is left unset, so a read from the cache cannot move the loader to another
    // page.
    return std::optional<PageContent>(PageContent{std::move(rows).value(), lastPage.value(), {}, total.value()});
}

} // namespace

// Listening starts here, before initialize(), so synchronisation events can arrive before the
// first page load. The token is read once into a const member; the methods that call storedToken()
// read the store again each time.
GenericDataFetcher::GenericDataFetcher(QObject *screen, QString model, std::function<void()> onUpdate, Scope scope,
                                       Messenger *messenger)
    : QObject(screen), _messenger(messenger), _model(std::move(model)), _onUpdate(std::move(onUpdate)),
      _scope(std::move(scope)), _token(storedToken().value_or(QString())), _syncManager(&SyncStreamManager::instance())
{
    _initializeStreamListeners();
}

bool GenericDataFetcher::_isColumnScoped() const
{
    return _model == QStringLiteral("Delivery") && _scope.columns && !_scope.columns->isEmpty();
}

// The key must differ wherever the stored pages differ, and must come out the same each time for
// the same view. For a model "Order" on page 2: filter "7" gives "OrderF7P2", with delivery type
// "pickup" also "OrderF7P2Dpickup"; no selection gives "OrderF0P2"; the parent field "order_id"
// with value "5" gives "OrderModelIdorder_id5P2". A parent-scoped loader never sets a selection,
// so it passes the filter branches and reaches its own.
QString GenericDataFetcher::_generateCacheVariableName() const
{
    const QString page = QString::number(_currentPage);
    if (_isColumnScoped()) {
        const auto firstKey = [](const Json::Object &column) {
            return column.empty()
                       ? QString()
                       : QString::fromUtf8(column.begin()->key().data(), qsizetype(column.begin()->key().size()));
        };
        QList<Json::Object> columns = *_scope.columns;
        // Columns are ordered by their first key as stored, and the stable sort keeps the given
        // order among those that share it. Sorting a copy leaves the scope as it is.
        std::stable_sort(columns.begin(), columns.end(), [&firstKey](const Json::Object &a, const Json::Object &b) {
            return firstKey(a) < firstKey(b);
        });
        QString key = QStringLiteral("Delivery");
        for (const Json::Object &column : columns) {
            QList<QPair<QString, QString>> entries;
            for (const auto &entry : column)
                entries.append(
                    {QString::fromUtf8(entry.key().data(), qsizetype(entry.key().size())), textOf(entry.value())});
            // Sorting the members by name makes the key independent of their order in the map. On
            // page 2, {"column_value": "3", "column_name": "status"} gives
            // "Deliverycolumn_namestatuscolumn_value3P2".
            std::sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
            for (const auto &[name, value] : entries)
                key += name + value;
        }
        return key + QStringLiteral("P") + page;
    }
    if (_selectedFilterId && _scope.deliveryType)
        return _model + QStringLiteral("F") + *_selectedFilterId + QStringLiteral("P") + page + QStringLiteral("D") +
               *_scope.deliveryType;
    if (_selectedFilterId)
        return _model + QStringLiteral("F") + *_selectedFilterId + QStringLiteral("P") + page;
    if (_isParentScoped())
        return _model + QStringLiteral("ModelId") + *_scope.fieldId + *_scope.valueFieldId + QStringLiteral("P") + page;
    return _model + QStringLiteral("F0P") + page;
}

Json::Object GenericDataFetcher::_generateRequestBody() const
{
    Json::Object body{{"model", Json::fromQString(_model)}, {"page", _currentPage}};
    if (_scope.deliveryType && !_scope.deliveryType->isEmpty())
        body["delivery_type"] = Json::fromQString(*_scope.deliveryType);
    if (_isColumnScoped()) {
        Json::Array columns;
        for (const Json::Object &column : *_scope.columns) {
            const std::optional<QString> name = memberText(column, "column_name");
            const std::optional<QString> value = memberText(column, "column_value");
            // Both parts are needed for a pair: {"column_name": "status", "column_value": "3"} is
            // sent as {"status": "3"}, and a column that lacks either part, or has it null, is
            // left out.
            if (!name || !value)
                continue;
            Json::Object single;
            single[Json::toJsonString(*name)] = Json::fromQString(*value);
            columns.push_back(std::move(single));
        }
        if (!columns.empty())
            body["columns"] = std::move(columns);
    }
    // The parent condition takes the place of the criteria: field "order_id" and value "5" send
    // the filters [{"value": ["5"], "attribute": "order_id"}], and nothing from _criteria is
    // added. Column-scoped lists leave _criteria out as well.
    if (_isParentScoped()) {
        body["filters"] = Json::Array{Json::Object{{"value", Json::Array{Json::fromQString(*_scope.valueFieldId)}},
                                                   {"attribute", Json::fromQString(*_scope.fieldId)}}};
        return body;
    }
    if (_isColumnScoped())
        return body;
    const std::pair<const char *, const Json::Array *> lists[] = {{"filters", &_criteria.filters},
                                                                  {"sorting", &_criteria.sorting},
                                                                  {"search", &_criteria.search},
                                                                  {"period", &_criteria.period}};
    for (const auto &[name, list] : lists) {
        if (!list->empty())
            body[name] = *list;
    }
    return body;
}

void GenericDataFetcher::_initializeStreamListeners()
{
    if (!_syncManager)
        return;
    // Passing this as the context object makes Qt drop the connections when the loader is
    // destroyed. They are also stored, so that dispose() can end them while the object still
    // exists.
    _subscriptions.append(connect(_syncManager.data(), &SyncStreamManager::dataUpdates, this,
                                  [this](const Json::Object &event) { _onDataUpdate(event); }));
    _subscriptions.append(
        connect(_syncManager.data(), &SyncStreamManager::deletedItems, this, [this](const QStringList &items) {
            if (!mounted())
                return;
            // Deleted items arrive as model and id joined by a dash. For the model "Order",
            // "Order-15" yields "15", while "OrderLine-3" does not match because the dash belongs
            // to the prefix.
            const QString prefix = _model + QStringLiteral("-");
            QStringList ids;
            for (const QString &item : items) {
                if (item.startsWith(prefix))
                    ids.append(item.mid(prefix.size()));
            }
            if (!ids.isEmpty())
                _handleDeletedItems(ids);
        }));
    _subscriptions.append(connect(_syncManager.data(), &SyncStreamManager::syncingStatus, this,
                                  [this](bool) { _notifyUpdateIfMounted(); }));
}

// The event is taken by value because the coroutine goes on after the signal handler has returned;
// the frame must own what it reads.
QCoro::Task<> GenericDataFetcher::_onDataUpdate(Json::Object event)
{
    if (!mounted())
        co_return;
    // An event that names no model passes this test and is treated as concerning this list too.
    if (const std::optional<QString> model = memberText(event, "model"); model && *model != _model)
        co_return;
    const QString type = Json::text(event, "type");
    if (type != QStringLiteral("model_update") && type != QStringLiteral("full_sync"))
        co_return;
    const QPointer<GenericDataFetcher> self(this);
    co_await _refreshFromCache();
    if (self)
        _notifyUpdateIfMounted();
}

// Rows without an id are kept, since nothing can match them. The visible rows are set to the
// remaining rows, which ends a local search, and the paging figures stay as they were until the
// next read.
void GenericDataFetcher::_handleDeletedItems(const QStringList &ids)
{
    Json::Array kept;
    for (const Json::Value &row : _rows) {
        const std::optional<QString> id = memberText(row.get_object(), "id");
        if (!id || !ids.contains(*id))
            kept.push_back(row);
    }
    _rows = std::move(kept);
    _visibleRows = _rows;
    _notifyUpdateIfMounted();
}

void GenericDataFetcher::dispose()
{
    // The flag is set first, so a coroutine that resumes later finds mounted() false and leaves
    // the emptied members alone.
    _disposed = true;
    _rows.clear();
    _visibleRows.clear();
    _savedFilters.clear();
    for (const QMetaObject::Connection &subscription : std::as_const(_subscriptions))
        disconnect(subscription);
    _subscriptions.clear();
}

void GenericDataFetcher::setError()
{
    if (!mounted())
        return;
    _error = true;
    _notifyUpdateIfMounted();
}

// All redraws pass through here. The test of _onUpdate matters because calling an empty
// std::function throws.
void GenericDataFetcher::_notifyUpdateIfMounted()
{
    if (mounted() && _onUpdate)
        _onUpdate();
}

// The error flag can only be raised here: passing false leaves an earlier error standing, and
// _updateData clears it when a page has been taken.
void GenericDataFetcher::_updateState(bool loading, std::optional<Json::Array> data, bool error)
{
    if (!mounted())
        return;
    _loading = loading;
    if (data)
        _rows = std::move(*data);
    if (error)
        _error = true;
    _notifyUpdateIfMounted();
}

QCoro::Task<> GenericDataFetcher::initialize()
{
    if (!mounted())
        co_return;
    const QPointer<GenericDataFetcher> self(this);
    if (_isParentScoped() || _scope.columns) {
        _criteria = {};
        co_await fetchData();
    } else {
        // The saved filters must be there before the active one is looked up: _markActive writes
        // into that list, and _setDefaultAllFilter searches it for the filter named "all".
        co_await _loadFilter();
        if (!self)
            co_return;
        co_await _loadActiveFilter();
    }
    if (self)
        co_await _performInitialSync();
}

QCoro::Task<> GenericDataFetcher::fetchData(PageRead read)
{
    if (!mounted())
        co_return;
    // Each load takes the next number and compares it after waiting. If load 4 for page 2 is still
    // waiting when load 5 for page 3 starts, the answer to 4 finds _loadSerial at 5 and is
    // dropped, whichever arrives first. The loading flag then stays set until load 5 ends.
    const quint64 serial = ++_loadSerial;
    _updateState(true);
    // Key and body are built together before the wait, so both describe the same page and filter
    // even if the members change meanwhile.
    const QString key = _generateCacheVariableName();
    Json::Object body = _generateRequestBody();
    const QString token = _token;
    const QPointer<GenericDataFetcher> self(this);
    Json::Object answer;
    if (read == PageRead::Server)
        answer = co_await CrudApi::reloadPage(key, std::move(body), token);
    else
        answer = co_await CrudApi::getData(key, std::move(body), token);
    // A later load owns the screen now; this answer is stale.
    if (!self || !mounted() || serial != _loadSerial)
        co_return;
    if (const Status taken = _updateData(answer); !taken) {
        qCWarning(lcLoader).noquote() << "Loading" << key << "failed:" << taken.error();
        _updateState(false, Json::Array(), true);
    }
}

Status GenericDataFetcher::_updateData(const Json::Object &answer)
{
    // The fallback answers of the list call mean the page could not be had.
    if (const qint64 status = Json::integer(answer, "statusCode", 200); status != 200)
        return Error{QStringLiteral("the page could not be loaded (%1)").arg(status)};
    // The answer is checked in full before a member is assigned, so a refused one cannot leave new
    // rows beside old figures.
    Result<PageContent> content = answerContent(answer);
    if (!content)
        return Error{content.error()};
    PageContent &page = content.value();
    _rows = std::move(page.rows);
    _lastPage = page.lastPage.value_or(_lastPage);
    // The page number the server reports wins over the one asked for: after a request for page 9
    // answered with "current_page" 4, the loader stands on page 4.
    _currentPage = page.currentPage.value_or(_currentPage);
    _total = page.total.value_or(_total);
    _visibleRows = _rows;
    _loading = false;
    _error = false;
    _notifyUpdateIfMounted();
    return Status();
}

QCoro::Task<> GenericDataFetcher::goToPage(qint64 page)
{
    if (!mounted())
        co_return;
    _currentPage = page;
    co_await fetchData();
}

// Puts the stored page for the current key in place without raising the loading flag or redrawing;
// _onDataUpdate redraws afterwards. With forceRefresh a cache-first fetchData follows, which does
// both. A call made while another is under way returns at once.
QCoro::Task<> GenericDataFetcher::_refreshFromCache(bool forceRefresh)
{
    if (!mounted() || _refreshing)
        co_return;
    _refreshing = true;
    const QString key = _generateCacheVariableName();
    const QPointer<GenericDataFetcher> self(this);
    const Json::Value entry = co_await HiveService::readData(key);
    if (!self)
        co_return;
    // An entry that is malformed or holds no list leaves the rows as they are.
    Result<std::optional<PageContent>> content = cachedContent(entry);
    if (content && content.value() && mounted()) {
        PageContent &page = *content.value();
        _rows = std::move(page.rows);
        _visibleRows = _rows;
        _lastPage = page.lastPage.value_or(_lastPage);
        _total = page.total.value_or(_total);
    }
    if (forceRefresh && mounted()) {
        co_await fetchData();
        if (!self)
            co_return;
    }
    // Each path that still has a living loader must reach this line, or later refreshes would be
    // turned away by the check at the top.
    _refreshing = false;
}

QCoro::Task<> GenericDataFetcher::_performInitialSync()
{
    if (!mounted() || !_syncManager)
        co_return;
    const QPointer<GenericDataFetcher> self(this);
    const bool changed = co_await _syncManager->hasModelChanges(_model);
    if (self && changed)
        co_await _refreshFromCache(true);
}

// With filters, _loadActiveFilter has already put the list back on page 1 and started a
// cache-first load. The server load below takes a later serial number, so its answer is the one
// kept. A parent-scoped list skips this and reloads the page it is on.
QCoro::Task<> GenericDataFetcher::refreshData(bool forceSync)
{
    if (!mounted())
        co_return;
    const bool withFilters = !_isParentScoped();
    const QPointer<GenericDataFetcher> self(this);
    if (withFilters) {
        co_await _loadActiveFilter();
        if (!self)
            co_return;
    }
    co_await fetchData(PageRead::Server);
    if (!self)
        co_return;
    if (withFilters) {
        co_await _loadFilter();
        if (!self)
            co_return;
    }
    if (forceSync)
        co_await triggerSync();
}

QCoro::Task<> GenericDataFetcher::triggerSync()
{
    co_await _refreshFromCache(true);
}

// Saved filters.

QCoro::Task<> GenericDataFetcher::_loadFilter()
{
    if (!mounted())
        co_return;
    const std::optional<QString> token = storedToken();
    if (!token) {
        _notifyUpdateIfMounted();
        co_return;
    }
    const QPointer<GenericDataFetcher> self(this);
    Json::Array savedFilters = co_await Filter::getFilter(*token, _model);
    if (!self || !mounted())
        co_return;
    _savedFilters = std::move(savedFilters);
    _notifyUpdateIfMounted();
}

QCoro::Task<> GenericDataFetcher::_loadActiveFilter()
{
    if (!mounted())
        co_return;
    const std::optional<QString> token = storedToken();
    if (!token) {
        _setDefaultAllFilter();
        co_return;
    }
    const QPointer<GenericDataFetcher> self(this);
    const Json::Object active = co_await Filter::getActiveFilter(*token, _model);
    if (!self || !mounted())
        co_return;
    if (active.empty()) {
        _setDefaultAllFilter();
        co_return;
    }
    const QString id = idText(active);
    _selectedFilterId = id;
    // A saved filter without an id never matches, not even when id is "0", because an empty
    // optional differs from every string.
    _markActive([&id](const Json::Object &savedFilter) { return memberText(savedFilter, "id") == id; });
    Result<Criteria> criteria = _savedCriteria(active);
    if (!criteria) {
        qCDebug(lcLoader).noquote() << "The active filter cannot be applied:" << criteria.error();
        _setDefaultAllFilter();
        co_return;
    }
    _applyCriteria(std::move(criteria).value());
}

// With saved filters {"id": 7, "name": "Late"} and {"id": 3, "name": "All"} the selection becomes
// "3"; with the first one alone it becomes "0". In both cases the criteria are emptied and page 1
// is loaded.
void GenericDataFetcher::_setDefaultAllFilter()
{
    if (_savedFilters.empty()) {
        _selectedFilterId = QStringLiteral("0");
        _applyCriteria({});
        return;
    }
    const Json::Object *chosen = allOrFirst(_savedFilters);
    // The rows shown are unfiltered: only the filter named "all" may keep them
    // under its own key, or picking the first one later would show them as its own.
    _selectedFilterId = chosen && isNamedAll(*chosen) ? idText(*chosen) : QStringLiteral("0");
    _markActive(isNamedAll);
    _applyCriteria({});
    _notifyUpdateIfMounted();
}

Status GenericDataFetcher::extractAttributes(const std::optional<Json::Object> &criteria)
{
    if (!criteria) {
        _applyCriteria({});
        return Status();
    }
    Result<Criteria> parsed = _parseCriteria(*criteria);
    if (!parsed)
        return Error{parsed.error()};
    _applyCriteria(std::move(parsed).value());
    return Status();
}

// The page goes back to 1 because a page number counts within the former result. fetchData runs up
// to its first wait before this returns, so the new serial number is already taken and an older
// load can no longer deliver.
void GenericDataFetcher::_applyCriteria(Criteria criteria)
{
    if (!mounted())
        return;
    _criteria = std::move(criteria);
    _currentPage = 1;
    fetchData(); // not awaited: the page loads while the caller goes on
}

// Absent and null lists stay empty. The lists are gathered in a local object, so an error in the
// last one hands out none of the earlier ones.
Result<GenericDataFetcher::Criteria> GenericDataFetcher::_parseCriteria(const Json::Object &criteria)
{
    Criteria parsed;
    const std::pair<const char *, Json::Array *> lists[] = {{"filters", &parsed.filters},
                                                            {"search", &parsed.search},
                                                            {"period", &parsed.period},
                                                            {"sorting", &parsed.sorting}};
    for (const auto &[name, target] : lists) {
        const Json::Value *list = criteria.if_contains(name);
        if (!list || list->is_null())
            continue;
        if (!list->is_array())
            return Error{QStringLiteral("\"%1\" is not a list").arg(QLatin1String(name))};
        Result<Json::Array> cleaned =
            target == &parsed.sorting ? _cleanSorting(list->get_array()) : _cleanData(list->get_array());
        if (!cleaned)
            return Error{cleaned.error()};
        *target = std::move(cleaned).value();
    }
    return parsed;
}

// The "filter" member may be a map or a map written as JSON text. Text that cannot be used gives
// empty criteria, hence an unfiltered list, whereas a faulty map returns its error to the caller.
Result<GenericDataFetcher::Criteria> GenericDataFetcher::_savedCriteria(const Json::Object &savedFilter)
{
    const Json::Value *filter = savedFilter.if_contains("filter");
    if (filter && filter->is_string()) {
        const boost::json::string &text = filter->get_string();
        const std::optional<Json::Value> decoded = Json::parse(std::string_view(text.data(), text.size()));
        if (!decoded || !decoded->is_object())
            return Criteria{};
        Result<Criteria> parsed = _parseCriteria(decoded->get_object());
        return parsed ? std::move(parsed) : Criteria{};
    }
    if (filter && filter->is_object())
        return _parseCriteria(filter->get_object());
    return Criteria{};
}

// Drops the entries that set no condition: a "value" that is absent, null, "" or []. Values such
// as 0 and false are kept, since they are real conditions.
Result<Json::Array> GenericDataFetcher::_cleanData(const Json::Array &list)
{
    Json::Array kept;
    for (const Json::Value &entry : list) {
        const Json::Object *object = entry.if_object();
        if (!object)
            return Error{QStringLiteral("a criteria entry is not a map")};
        const Json::Value *value = object->if_contains("value");
        if (!value || value->is_null())
            continue;
        if ((value->is_string() && value->get_string().empty()) || (value->is_array() && value->get_array().empty()))
            continue;
        kept.push_back(entry);
    }
    return kept;
}

Result<Json::Array> GenericDataFetcher::_cleanSorting(const Json::Array &list)
{
    const auto named = [](const Json::Object &entry, const char *key) {
        const Json::Value *text = entry.if_contains(key);
        return text && text->is_string() && !text->get_string().empty();
    };
    Json::Array kept;
    for (const Json::Value &entry : list) {
        const Json::Object *object = entry.if_object();
        // {"attribute": "date", "direction": "desc"} is kept here; _cleanData would drop it for
        // having no "value". Other entries go through _cleanData one at a time, which keeps the
        // order of the list.
        if (object && named(*object, "attribute") && named(*object, "direction")) {
            kept.push_back(entry);
            continue;
        }
        Result<Json::Array> valued = _cleanData(Json::Array{entry});
        if (!valued)
            return valued;
        for (Json::Value &one : valued.value())
            kept.push_back(std::move(one));
    }
    return kept;
}

void GenericDataFetcher::_markActive(const std::function<bool(const Json::Object &)> &isActive)
{
    for (Json::Value &entry : _savedFilters) {
        if (Json::Object *savedFilter = entry.if_object())
            (*savedFilter)["active"] = isActive(*savedFilter) ? 1 : 0;
    }
}

void GenericDataFetcher::_showError(const QString &what, const QString &why)
{
    if (!mounted())
        return;
    SnackBar bar;
    bar.text = what + why;
    Messenger::show(_messenger, bar);
}

// The filter is taken by value, since it is read again after the server has answered and the
// caller's copy may be gone by then.
QCoro::Task<> GenericDataFetcher::handleFilterClick(Json::Object savedFilter)
{
    if (!mounted() || _isParentScoped())
        co_return;
    if (isNamedAll(savedFilter)) {
        co_await resetFilter();
        co_return;
    }
    const std::optional<QString> token = storedToken();
    if (!token) {
        _showError(applyingFailed, QStringLiteral("no token is stored"));
        co_return;
    }
    const QString id = idText(savedFilter);
    const QPointer<GenericDataFetcher> self(this);
    // The selection changes only once the server has taken it.
    const Status accepted = co_await Filter::setActiveFilter(*token, _model, id);
    if (!self || !mounted())
        co_return;
    if (!accepted) {
        _showError(applyingFailed, accepted.error());
        co_return;
    }
    _selectedFilterId = id;
    _markActive([&id](const Json::Object &other) { return memberText(other, "id") == id; });
    Result<Criteria> criteria = _savedCriteria(savedFilter);
    if (!criteria) {
        _showError(applyingFailed, criteria.error());
        co_return;
    }
    _applyCriteria(std::move(criteria).value());
    co_await _loadFilter();
}

QCoro::Task<> GenericDataFetcher::resetFilter()
{
    if (!mounted() || _isParentScoped())
        co_return;
    const Json::Object *chosen = allOrFirst(_savedFilters);
    if (_savedFilters.empty()) {
        _showError(resettingFailed, QStringLiteral("there are no saved filters"));
        co_return;
    }
    // The id is copied out before the wait, because chosen points into _savedFilters and a reload
    // may replace that array meanwhile. A first entry that is not a map gives "0".
    const QString id = chosen ? idText(*chosen) : QStringLiteral("0");
    const QString token = _token;
    const QPointer<GenericDataFetcher> self(this);
    const Status accepted = co_await Filter::setActiveFilter(token, _model, id);
    if (!self || !mounted())
        co_return;
    if (!accepted) {
        _showError(resettingFailed, accepted.error());
        co_return;
    }
    co_await _showUnfiltered();
}

// The selection becomes "0" even when the server was given the id of a real filter, so page 1 is
// stored under the unfiltered key, such as "OrderF0P1".
QCoro::Task<> GenericDataFetcher::_showUnfiltered()
{
    _selectedFilterId = QStringLiteral("0");
    _criteria = {};
    _markActive(isNamedAll);
    _currentPage = 1;
    const QPointer<GenericDataFetcher> self(this);
    co_await fetchData();
    if (self)
        co_await _loadFilter();
}

// The position is the filter's index in savedFilters(). The outcome tells of the deletion alone:
// if the reset that follows is refused, resetFilter shows that in its own bar.
QCoro::Task<Status> GenericDataFetcher::deleteFilter(Json::Object savedFilter, qsizetype position)
{
    if (!mounted())
        co_return Error{QStringLiteral("the list is closed")};
    if (_isParentScoped())
        co_return Error{QStringLiteral("this list has no saved filters")};
    const QString id = idText(savedFilter);
    const QString token = _token;
    const QPointer<GenericDataFetcher> self(this);
    const Status deleted = co_await Filter::deleteFilter(token, id);
    if (!self || !mounted())
        co_return deleted;
    if (!deleted) {
        qCDebug(lcLoader).noquote() << "The saved filter" << id << "stays:" << deleted.error();
        co_return deleted;
    }
    // A position outside the list, such as -1, erases nothing, although the server has already
    // deleted the filter.
    if (position >= 0 && position < qsizetype(_savedFilters.size()))
        _savedFilters.erase(_savedFilters.begin() + position);
    if (_selectedFilterId != id) {
        _notifyUpdateIfMounted();
        co_return deleted;
    }
    // The deleted filter was in force: back to the unfiltered view; with no
    // saved filter left there is none to make active on the server.
    if (_savedFilters.empty())
        co_await _showUnfiltered();
    else
        co_await resetFilter();
    co_return deleted;
}

void GenericDataFetcher::updateSearchResults(Json::Array rows)
{
    if (!mounted())
        return;
    // _rows stays whole, so the next search can again start from the full page.
    _visibleRows = std::move(rows);
    _notifyUpdateIfMounted();
}

void GenericDataFetcher::setRowField(const Json::Value &id, std::string_view key, const Json::Value &value)
{
    if (!mounted())
        return;
    // Comparing text lets the number 15 match the string "15". The text is taken before the loop,
    // so writing to "id" itself cannot change what is compared.
    const std::string wanted = Json::mapText(id);
    // The two lists hold separate copies of the rows, so a change made in one alone would be
    // missing from the other.
    for (Json::Array *list : {&_rows, &_visibleRows}) {
        for (Json::Value &row : *list) {
            Json::Object *record = row.if_object();
            const Json::Value *rowId = record ? record->if_contains("id") : nullptr;
            if (rowId && Json::mapText(*rowId) == wanted)
                (*record)[key] = value;
        }
    }
    _notifyUpdateIfMounted();
}
