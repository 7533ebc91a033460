#pragma once

#include "shared/utilities/json.h"
#include "shared/utilities/messenger.h"
#include "shared/utilities/result.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <optional>

class SyncStreamManager;

// Loads one list of server records page by page for one screen: builds the
// page's cache key and list query, reads the page cache-first, keeps the rows
// and paging figures, applies the user's saved filters, and re-reads its page
// when synchronisation reports changed or deleted records of its model.
//
// Owned by its screen (the QObject parent) and released with it. Every step
// that resumes after waiting checks that the loader still lives and is not
// disposed before it touches anything, so nothing reaches a released screen.
class GenericDataFetcher : public QObject {
    Q_OBJECT
public:
    // Which records of the model the list holds.
    struct Scope {
        // "Delivery" only: [{"column_name", "column_value"}, ...].
        std::optional<QList<Json::Object>> columns;
        std::optional<QString> deliveryType;
        // The parent record's field and value; both given make the loader parent-scoped.
        std::optional<QString> fieldId;
        std::optional<QString> valueFieldId;
    };

    // onUpdate redraws the screen; it is called only while mounted. Bars go to
    // the messenger, or the application's when it is null.
    GenericDataFetcher(QObject *screen, QString model, std::function<void()> onUpdate, Scope scope = {},
                       Messenger *messenger = nullptr);

    // The first load: saved filters, then the active one (which loads the
    // page), then the start-up check. Parent- and column-scoped lists load
    // their page without saved filters.
    QCoro::Task<> initialize();
    // How a page load reads its page: the stored page first (opening, paging,
    // re-reads after synchronisation), or from the server first (a reload the
    // person asked for, or after the person's own save).
    enum class PageRead { CacheFirst, Server };
    QCoro::Task<> fetchData(PageRead read = PageRead::CacheFirst);
    // The loader does not bound the page.
    QCoro::Task<> goToPage(qint64 page);
    // Reloads the active filter, the page from the server and the saved
    // filters; forceSync also re-reads the cached page.
    QCoro::Task<> refreshData(bool forceSync = false);
    QCoro::Task<> triggerSync();
    // Empties the rows and saved filters and stops listening; nothing changes afterwards.
    void dispose();
    bool mounted() const { return !_disposed; }
    // Sets the error flag (a screen's own call failed) and redraws; the next
    // page load that succeeds clears it.
    void setError();

    // Applies the lists of a criteria object (none: empty lists) and starts
    // loading page 1 without waiting. Fails, changing nothing, when a list
    // holds an entry that is not a map.
    Status extractAttributes(const std::optional<Json::Object> &criteria);
    // The user picked a saved filter; the one named "all" resets.
    QCoro::Task<> handleFilterClick(Json::Object savedFilter);
    // Back to the unfiltered view (filter id "0").
    QCoro::Task<> resetFilter();
    // Asks the server to delete the saved filter; once it has, the filter
    // leaves the list, and the unfiltered view returns when it was in force.
    // A refusal or failure keeps the saved filters as they were and is the
    // outcome's error.
    QCoro::Task<Status> deleteFilter(Json::Object savedFilter, qsizetype position);
    // Shows a locally searched subset of the rows until the next load.
    void updateSearchResults(Json::Array rows);
    // A change the screen made in place: sets the field of every held row
    // (shown or not) whose "id" has the same text form, then redraws. The
    // next load replaces the rows again.
    void setRowField(const Json::Value &id, std::string_view key, const Json::Value &value);

    const QString &model() const { return _model; }
    const Json::Array &rows() const { return _rows; }
    const Json::Array &visibleRows() const { return _visibleRows; }
    qint64 currentPage() const { return _currentPage; }
    qint64 lastPage() const { return _lastPage; }
    qint64 total() const { return _total; }
    bool loading() const { return _loading; }
    bool error() const { return _error; }
    const Json::Array &savedFilters() const { return _savedFilters; }
    const std::optional<QString> &selectedFilterId() const { return _selectedFilterId; }

private:
    struct Criteria {
        Json::Array filters, search, period, sorting;
    };

    bool _isParentScoped() const { return _scope.fieldId && _scope.valueFieldId; }
    bool _isColumnScoped() const;
    QString _generateCacheVariableName() const;
    Json::Object _generateRequestBody() const;

    void _initializeStreamListeners();
    QCoro::Task<> _onDataUpdate(Json::Object event);
    void _handleDeletedItems(const QStringList &ids);
    Status _updateData(const Json::Object &answer);
    void _updateState(bool loading, std::optional<Json::Array> data = std::nullopt, bool error = false);
    void _notifyUpdateIfMounted();
    QCoro::Task<> _refreshFromCache(bool forceRefresh = false);
    QCoro::Task<> _performInitialSync();

    QCoro::Task<> _loadFilter();
    QCoro::Task<> _loadActiveFilter();
    void _setDefaultAllFilter();
    // Filter id "0", no criteria, page 1; loads it and the saved filters.
    QCoro::Task<> _showUnfiltered();
    void _applyCriteria(Criteria criteria);
    static Result<Criteria> _parseCriteria(const Json::Object &criteria);
    static Result<Criteria> _savedCriteria(const Json::Object &savedFilter);
    static Result<Json::Array> _cleanData(const Json::Array &list);
    // The sort entries: those naming an attribute and a direction, which carry
    // no "value", and those that pass _cleanData.
    static Result<Json::Array> _cleanSorting(const Json::Array &list);
    // Writes "active" 1 into the saved filters that match and 0 into the others.
    void _markActive(const std::function<bool(const Json::Object &)> &isActive);
    void _showError(const QString &what, const QString &why);

    QPointer<Messenger> _messenger;
    const QString _model;
    const std::function<void()> _onUpdate;
    const Scope _scope;
    const QString _token;

    Json::Array _rows;
    Json::Array _visibleRows;
    qint64 _currentPage = 1;
    qint64 _lastPage = 1;
    qint64 _total = 0;
    bool _loading = true;
    bool _error = false;
    Json::Array _savedFilters;
    std::optional<QString> _selectedFilterId;
    Criteria _criteria;

    QPointer<SyncStreamManager> _syncManager;
    QList<QMetaObject::Connection> _subscriptions;
    bool _disposed = false;
    bool _refreshing = false;
    // Counts page loads; an answer is taken only by the latest one.
    quint64 _loadSerial = 0;
};
