/*
 * Builds the customer's ticket list around a paged loader and keeps the screen in step with it.
 * The constructor lays out the bar, search row and list, connects the model's stateChanged to
 * _redraw, and then starts the page load and the two look-ups. From then on refreshes and search
 * results go into the loader, and its state comes back through _redraw, which picks between the
 * page and the busy block. Callbacks handed to forms hold a QPointer, because a form can call back
 * after this screen is gone.
 */
#include "modules/customer_portal/customer_ticket_view_screen.h"

#include "Api/get_list_api.h"
#include "layout/cubit/cubit_app.h"
#include "modules/customer_portal/customer_ticket_create_screen.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "modules/tickets/ticket_create_screen.h"
#include "modules/tickets/ticket_details_screen.h"
#include "modules/tickets/ticket_edit_screen.h"
#include "modules/tickets/ticket_list_parts.h"
#include "modules/tickets/ticket_lookups.h"
#include "platform/app_session.h"
#include "platform/navigator.h"
#include "shared/components/app_bars/custom_screen_bar.h"
#include "shared/components/dialogs.h"
#include "shared/components/list_frame.h"
#include "shared/components/screen_drawers.h"
#include "shared/local/cache_helper.h"
#include "shared/utilities/list_page_model.h"

#include <QLoggingCategory>
#include <QStackedLayout>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcCustomerTickets, "orvane.customer_portal.tickets")

namespace {

// A missing entry and one that is not a string both give an empty text, so callers need no check
// of their own.
QString storedText(const QString &key)
{
    const Json::Value value = CacheHelper::getData(key);
    return value.is_string() ? Json::toQString(value.get_string()) : QString();
}

// The stored user id as text; "null" when none is stored.
QString storedUserId()
{
    const Json::Value id = CacheHelper::getData(QStringLiteral("id"));
    // A string id is taken as it is, without quotes; anything else goes through mapText, so a
    // stored number 7 and a stored text "7" should filter alike.
    return id.is_string() ? Json::toQString(id.get_string()) : QString::fromStdString(Json::mapText(id));
}

// The current page again, for the forms' callbacks; nothing once the list is gone.
QCoro::Task<> reloadPage(QPointer<CustomerTicketViewScreen> screen)
{
    // The pointer is a by-value parameter and so lives in the coroutine's own frame; the lambda
    // that started the reload may be destroyed before it ends.
    if (screen)
        co_await screen->dataFetcher().fetchData();
}

} // namespace

// An empty clock is replaced by the system one here, so _now can be called without a test. The
// address is put together once: with no "link" stored it is just "api/".
CustomerTicketViewScreen::CustomerTicketViewScreen(QWidget *parent, Clock now)
    : QWidget(parent), _now(now ? std::move(now) : Clock(&QDateTime::currentDateTime)),
      _apiAddress(storedText(QStringLiteral("link")) + QStringLiteral("api/")),
      _searchFields{{QStringLiteral("subject"), QStringLiteral("Title")},
                    {QStringLiteral("ticket_number"), QStringLiteral("Ticket Number")},
                    {QStringLiteral("list_status"), QStringLiteral("State")},
                    {QStringLiteral("list_ticket_types"), QStringLiteral("Type")}}
{
    setObjectName(QStringLiteral("CustomerTicketViewScreen"));
    setAutoFillBackground(true);
    getToken();

    _stack = new QStackedLayout(this);
    _page = new QWidget(this);
    auto *column = new QVBoxLayout(_page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    const QPointer<CustomerTicketViewScreen> self(this);
    _appBar = new CustomScreenBar(
        icon, Json::Value(), [self] { return new TicketCreateScreen([self] { reloadPage(self); }); }, true,
        [self] {
            if (self)
                self->dataFetcher().refreshData();
        },
        AppSession::instance().notificationCount(), _page);
    hostDrawers(this, _appBar, routeName);
    column->addWidget(_appBar);
    column->addSpacing(8);

    GenericDataFetcher::Scope scope;
    scope.fieldId = QStringLiteral("Creator_id");
    // The filter value is read once, while the screen is built; a user id stored later does not
    // change which tickets this screen asks for.
    scope.valueFieldId = storedUserId();
    _pages = new ListPageModel(this, QStringLiteral("CustomerTicket"), scope);

    _searchRow = new QWidget(_page);
    auto *searchMargins = new QHBoxLayout(_searchRow);
    searchMargins->setContentsMargins(16, 0, 16, 0);
    // The box starts without rows and gets them from _redraw. Its matches go to the loader instead
    // of straight to the list, so the list keeps a single source of rows.
    _search = new SearchFieldWithFilter(
        Json::Array(), _searchFields, QStringLiteral("ticket_number"),
        [self](const Json::Array &rows, bool) {
            if (self)
                self->dataFetcher().updateSearchResults(rows);
        },
        _searchRow);
    searchMargins->addWidget(_search);
    searchMargins->addStretch();
    column->addWidget(_searchRow);

    TicketListParts::ListActions actions;
    // The list parts get the address of the map, not a copy, because the names arrive only after
    // fetchPriorityTicket has its answer. The map must therefore stay a member that lives as long
    // as the list.
    actions.priorities = &_priorityNames;
    actions.now = _now;
    actions.onOpen = [this](const Json::Object &ticket) { _openDetails(ticket); };
    actions.onEdit = [this](const Json::Object &ticket) { _openEdit(ticket); };
    actions.emptyPanel = [self] {
        return new MessageNoDataScreen(
            QStringLiteral(":/") + icon,
            [self] { return new CustomerTicketCreateScreen([self] { reloadPage(self); }); }, QStringLiteral("Tickets"),
            true);
    };
    actions.onRefresh = [self] {
        if (self)
            self->dataFetcher().refreshData();
    };
    ListFrameLayout layout = TicketListParts::listLayout(TicketListParts::Look::Customer, std::move(actions));
    _list = new ListFrame(_pages, std::move(layout), _page);
    column->addWidget(_list, 1);

    _stack->addWidget(_page);
    // The block is made once and kept as the second page of the stack, so an error only switches
    // pages and the list behind it keeps its widgets.
    _busy = rateLimitDialog(this);
    _busy->setParent(this);
    _stack->addWidget(_busy);

    // Connected before the first load starts, so no state change is missed; the direct call after
    // it sets the search row and stack for the state before loading.
    connect(_pages, &ListPageModel::stateChanged, this, &CustomerTicketViewScreen::_redraw);
    _redraw();

    // None of the three is awaited.
    dataFetcher().initialize();
    fetchPriorityTicket();
    getTicketStatus();
}

CustomerTicketViewScreen::~CustomerTicketViewScreen()
{
    // The body of the destructor runs before the base class deletes the child objects, so the
    // loader can still be reached through _pages here.
    dataFetcher().dispose();
}

GenericDataFetcher &CustomerTicketViewScreen::dataFetcher() const
{
    return _pages->loader();
}

bool CustomerTicketViewScreen::showsBusy() const
{
    return _stack->currentWidget() == _busy;
}

void CustomerTicketViewScreen::getToken()
{
    _token = storedText(QStringLiteral("token"));
}

QCoro::Task<> CustomerTicketViewScreen::fetchPriorityTicket()
{
    // The screen can be closed while the answer is awaited. After the co_await no member may be
    // touched until this pointer has been tested.
    const QPointer<CustomerTicketViewScreen> self(this);
    const TicketLookups::Outcome outcome = co_await TicketLookups::priorities();
    if (!self)
        co_return;
    TicketListParts::applyPriorities(outcome, _priorityNames, _list, dataFetcher(), lcCustomerTickets);
}

QCoro::Task<> CustomerTicketViewScreen::getTicketStatus()
{
    // Unlike fetchPriorityTicket this needs no QPointer: after the wait it uses only the local
    // outcome and the logging category, nothing of the screen.
    GetListApi::LookupRequest request;
    request.endpoint = QStringLiteral("getTicketStatus");
    request.sendsContentType = true;
    request.inData = true;
    const GetListApi::LookupOutcome outcome = co_await GetListApi::lookup(std::move(request));
    switch (outcome.kind) {
    case GetListApi::LookupOutcome::Kind::Read: break;
    case GetListApi::LookupOutcome::Kind::Refused:
    case GetListApi::LookupOutcome::Kind::RateLimited:
        // These two kinds carry a status worth printing, so a 429 answer gives "Error 429"; the
        // two below are explained in words instead.
        qCDebug(lcCustomerTickets).noquote() << QStringLiteral("Error %1").arg(outcome.status);
        break;
    case GetListApi::LookupOutcome::Kind::Failed:
    case GetListApi::LookupOutcome::Kind::WrongShape:
        qCDebug(lcCustomerTickets).noquote() << QStringLiteral("Error: ") + TicketLookups::whyNotRead(outcome);
        break;
    }
}

QString CustomerTicketViewScreen::getNameById(const QString &id) const
{
    // if_contains looks up without inserting and gives null for an unknown id. With {"3": "High"},
    // "3" gives "High" and "4" gives "N/A", as does a name that is not a string.
    const Json::Value *name = _priorityNames.if_contains(Json::toJsonString(id));
    return name && name->is_string() ? Json::toQString(name->get_string()) : QStringLiteral("N/A");
}

void CustomerTicketViewScreen::_redraw()
{
    const GenericDataFetcher &pages = dataFetcher();
    _stack->setCurrentWidget(pages.error() ? _busy : _page);
    // The search row is hidden while loading and when there are no rows. The box still gets the
    // current rows each time, so it never searches an older page once it is shown again.
    const bool searchable = !pages.loading() && !pages.rows().empty();
    _search->setItems(pages.rows());
    _searchRow->setVisible(searchable);
}

void CustomerTicketViewScreen::_openDetails(const Json::Object &ticket)
{
    // Created without a parent, so until a navigator takes it this method owns it; with no
    // navigator found it is deleted, and its CubitApp child with it.
    auto *details = new TicketDetailsScreen(ticket);
    // The page's own notes holder, released with it.
    new CubitApp(details);
    if (Navigator *navigator = Navigator::of(this))
        navigator->open(details);
    else
        delete details;
}

void CustomerTicketViewScreen::_openEdit(const Json::Object &ticket)
{
    const QPointer<CustomerTicketViewScreen> self(this);
    // The callback returns the reload's task, so the form is able to wait for the list, while the
    // callbacks of the new-ticket forms start the reload and drop the task.
    auto *form = new TicketEditScreen(ticket, [self] { return reloadPage(self); });
    new CubitApp(form);
    if (Navigator *navigator = Navigator::of(this))
        navigator->open(form);
    else
        delete form;
}
