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

// The staff's list of tickets: one page of the model "Ticket" at a time,
// narrowed by the user's saved ticket filters shown as chips, searched in
// memory, as a table on wide windows and as cards on narrow ones. A row or
// card opens the ticket's details, "Edit" its edit form, the add button and
// the empty panel the new-ticket form. While the loader is in error (also
// after a refused priority look-up) only the server-busy block shows.
class TicketViewScreen : public QWidget {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    static inline const QString routeName = QStringLiteral("Ticket");
    static inline const QString icon = QStringLiteral("assets/icons/duotone-icons/communication/clipboard-list.svg");

    // now: the moment the days open count to; empty means the system clock.
    explicit TicketViewScreen(QWidget *parent = nullptr, Clock now = {});
    ~TicketViewScreen() override;

    // The priority look-up: a read answer becomes the priority map; a refusal
    // sets the loader's error flag; a failure leaves the names empty.
    QCoro::Task<> fetchPriorityTicket();
    // The priority map's name for the id; empty when it has none.
    QString getNameById(const QString &id) const;
    const Json::Object &priorityMap() const { return _priorityMap; }

    bool isSearchOpen() const;
    const QList<SearchFilter> &searchOptions() const { return _searchOptions; }

    ListPageModel *pages() const { return _pages; }
    GenericDataFetcher &loader() const;
    CustomScreenBar *appBar() const { return _appBar; }
    SavedFilterBar *filterBar() const { return _filters; }
    ListFrame *list() const { return _list; }
    // Whether the server-busy block stands in place of the screen.
    bool showsBusy() const;

    QCoro::Task<> _showDeleteFilterDialog(Json::Object filter, qsizetype position);

private:
    // Draws the screen from the loader's state.
    void build();
    QWidget *_newCreateScreen();
    void _openDetails(const Json::Object &ticket);
    void _openEdit(const Json::Object &ticket);

    Clock _now;
    Json::Object _priorityMap;
    QList<SearchFilter> _searchOptions;

    QStackedLayout *_stack;
    QWidget *_page;
    QWidget *_busy;
    CustomScreenBar *_appBar;
    ListPageModel *_pages;
    SavedFilterBar *_filters;
    ListFrame *_list;
};
