#pragma once

#include "shared/components/search_field_with_filter.h"
#include "shared/utilities/json.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>

class CustomScreenBar;
class GenericDataFetcher;
class ListFrame;
class ListPageModel;
class QStackedLayout;
class SavedFilterBar;

// The organisation's leads, one page of the model "Leads" at a time,
// narrowed by the user's saved lead filters shown as chips and searched
// within the page, as a table when the content is wider than 1000 px and as
// cards otherwise. Rows and cards open the read-only details; the add button
// and the empty panel the new-lead form. The lead statuses are read once to
// name each lead's status. While the loader is in error only the
// server-busy block shows.
class LeadsViewScreen : public QWidget {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    static inline const QString routeName = QStringLiteral("leads");
    static inline const QString icon = QStringLiteral("assets/icons/duotone-icons/general/star.svg");

    // now: the moment a missing "updated_at" shows; empty means the system clock.
    explicit LeadsViewScreen(QWidget *parent = nullptr, Clock now = {});
    ~LeadsViewScreen() override;

    // GET "getLeadsStatus": a 200 object becomes the status table; anything else keeps it.
    QCoro::Task<> fetchStatus();
    // The status table's name for the id; "N/A" when it has none.
    QString getNameById(const QString &id) const;
    // The name of the lead's "status"; "N/A" without one.
    QString statusOf(const Json::Object &lead) const;
    const Json::Object &leadStatuses() const { return _leadStatuses; }

    bool isSearchOpen() const;
    const QList<SearchFilter> &searchFields() const { return _searchFields; }

    ListPageModel *pages() const { return _pages; }
    GenericDataFetcher &dataFetcher() const;
    CustomScreenBar *appBar() const { return _appBar; }
    SavedFilterBar *filterBar() const { return _filters; }
    ListFrame *list() const { return _list; }
    // Whether the server-busy block stands in place of the screen.
    bool showsBusy() const;

    QCoro::Task<> _showDeleteFilterDialog(Json::Object filter, qsizetype index);

private:
    // Draws the screen from the loader's state.
    void build();
    QWidget *_newCreateScreen();
    void _openLead(const Json::Object &lead);

    Clock _now;
    QList<SearchFilter> _searchFields;
    Json::Object _leadStatuses;
    QString _apiBase;

    QStackedLayout *_stack;
    QWidget *_page;
    QWidget *_busy;
    CustomScreenBar *_appBar;
    ListPageModel *_pages;
    SavedFilterBar *_filters;
    ListFrame *_list;
};
