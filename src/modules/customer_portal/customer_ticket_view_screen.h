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

// The signed-in customer's own tickets: one page of the model
// "CustomerTicket" whose "Creator_id" is the stored "id", searched in
// memory, as a table on wide windows and as cards on narrow ones. A row or
// card opens the ticket's details, "Edit" its edit form, the add button the
// general new-ticket form and the empty panel the customer's own. While the
// loader is in error (also after a refused priority look-up) only the
// server-busy block shows.
class CustomerTicketViewScreen : public QWidget {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    static inline const QString routeName = QStringLiteral("TicketCustomer");
    static inline const QString icon = QStringLiteral("assets/icons/duotone-icons/communication/clipboard-list.svg");

    // now: the moment the ages count to; empty means the system clock.
    explicit CustomerTicketViewScreen(QWidget *parent = nullptr, Clock now = {});
    ~CustomerTicketViewScreen() override;

    void getToken();
    // A read answer becomes the priority names; a refusal sets the loader's
    // error flag; no answer leaves the names as they are.
    QCoro::Task<> fetchPriorityTicket();
    // Says on the console when the statuses cannot be read; nothing is kept.
    QCoro::Task<> getTicketStatus();
    // The priority's name; "N/A" when the names hold none.
    QString getNameById(const QString &id) const;

    const QString &apiAddress() const { return _apiAddress; }
    const QString &token() const { return _token; }
    const Json::Object &priorityNames() const { return _priorityNames; }
    const QList<SearchFilter> &searchFields() const { return _searchFields; }

    ListPageModel *pages() const { return _pages; }
    GenericDataFetcher &dataFetcher() const;
    CustomScreenBar *appBar() const { return _appBar; }
    SearchFieldWithFilter *searchBox() const { return _search; }
    ListFrame *list() const { return _list; }
    // Whether the server-busy block stands in place of the screen.
    bool showsBusy() const;

private:
    void _redraw();
    void _openDetails(const Json::Object &ticket);
    void _openEdit(const Json::Object &ticket);

    Clock _now;
    QString _apiAddress;
    QString _token;
    Json::Object _priorityNames;
    QList<SearchFilter> _searchFields;

    QStackedLayout *_stack;
    QWidget *_page;
    QWidget *_busy;
    CustomScreenBar *_appBar;
    QWidget *_searchRow;
    SearchFieldWithFilter *_search;
    ListPageModel *_pages;
    ListFrame *_list;
};
