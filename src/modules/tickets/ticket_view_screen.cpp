/*
 * Assembles the ticket list from an app bar, a saved filter bar and a list frame, which share the
 * loader of one ListPageModel. Loader changes come back through stateChanged to build(), which
 * shows either the page or the server-busy block. The priority names arrive separately through a
 * coroutine and land in a map that the list reaches by pointer. Forms opened from here get a
 * callback that fetches the current page again.
 */
#include "modules/tickets/ticket_view_screen.h"

#include "core/translations/app_translations.h"
#include "modules/filters/Ticket/ticket_create_filter_screen.h"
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
#include "shared/components/saved_filter_bar.h"
#include "shared/components/screen_drawers.h"
#include "shared/utilities/list_page_model.h"

#include <QLoggingCategory>
#include <QStackedLayout>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcTicketList, "orvane.tickets.list")

namespace {

// The current page again, for the forms' callbacks; nothing once the list is gone.
QCoro::Task<> reloadPage(QPointer<TicketViewScreen> screen)
{
    // The pointer is checked before the fetch starts, and nothing touches the screen after the
    // await.
    if (screen)
        co_await screen->loader().fetchData();
}

} // namespace

TicketViewScreen::TicketViewScreen(QWidget *parent, Clock now)
    : QWidget(parent), _now(now ? std::move(now) : Clock(&QDateTime::currentDateTime))
{
    setObjectName(QStringLiteral("TicketViewScreen"));
    setAutoFillBackground(true);
    _searchOptions = {
        {QStringLiteral("subject"), AppTranslations::tr(QStringLiteral("Models.Ticket.subject"))},
        {QStringLiteral("ticket_number"), AppTranslations::tr(QStringLiteral("Models.Ticket.ticket_number"))},
        {QStringLiteral("list_status"), AppTranslations::tr(QStringLiteral("Models.Ticket.status"))},
        {QStringLiteral("list_ticket_types"), AppTranslations::tr(QStringLiteral("Models.Ticket.type"))},
    };

    _stack = new QStackedLayout(this);
    _page = new QWidget(this);
    auto *column = new QVBoxLayout(_page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Callbacks that capture self check it and do nothing once the screen is gone; those that
    // capture this need the screen to be alive when they run.
    const QPointer<TicketViewScreen> self(this);
    _appBar = new CustomScreenBar(
        icon, Json::Value(), [this] { return _newCreateScreen(); }, true,
        [self] {
            if (self)
                self->loader().refreshData();
        },
        AppSession::instance().notificationCount(), _page);
    hostDrawers(this, _appBar, routeName);
    column->addWidget(_appBar);

    // Must exist before the filter bar and the list frame, which are both built on it, and before
    // the first call of loader().
    _pages = new ListPageModel(this, routeName);

    SavedFilterBar::Options filters;
    filters.editor = [] { return new TicketCreateFilterScreen; };
    filters.afterEditor = [self] {
        if (self)
            self->loader().refreshData();
    };
    _filters = new SavedFilterBar(&_pages->loader(), std::move(filters), _page);
    column->addWidget(_filters);

    TicketListParts::ListActions actions;
    // The list gets the map's address, not a copy, so the names that fetchPriorityTicket brings
    // later are found through the same pointer.
    actions.priorities = &_priorityMap;
    actions.now = _now;
    actions.onOpen = [this](const Json::Object &ticket) { _openDetails(ticket); };
    actions.onEdit = [this](const Json::Object &ticket) { _openEdit(ticket); };
    actions.emptyPanel = [this] {
        return new MessageNoDataScreen(
            QStringLiteral(":/") + icon, [this] { return _newCreateScreen(); }, QStringLiteral("Tickets"), true);
    };
    actions.onRefresh = [self] {
        if (self)
            self->loader().refreshData();
    };
    ListFrameLayout layout = TicketListParts::listLayout(TicketListParts::Look::Staff, std::move(actions));
    _list = new ListFrame(_pages, std::move(layout), _page);
    column->addWidget(_list, 1);

    _stack->addWidget(_page);
    _busy = rateLimitDialog(this);
    // setParent() resets the window flags, so the block becomes a plain child that the stack can
    // lay out, even if it was made as a window.
    _busy->setParent(this);
    _stack->addWidget(_busy);

    // Connected before loading starts so that no state change is missed; the build() that follows
    // draws the state before any fetch.
    connect(_pages, &ListPageModel::stateChanged, this, &TicketViewScreen::build);
    build();

    // Started side by side; whichever ends first redraws first.
    loader().initialize();
    // The returned task is dropped. A QCoro coroutine starts at once and runs on without it, which
    // is why fetchPriorityTicket guards itself against the screen's end.
    fetchPriorityTicket();
}

TicketViewScreen::~TicketViewScreen()
{
    // The destructor body runs before members and child objects are torn down, so _pages can still
    // be reached here.
    loader().dispose();
}

GenericDataFetcher &TicketViewScreen::loader() const
{
    return _pages->loader();
}

bool TicketViewScreen::isSearchOpen() const
{
    return _filters->searchOpen();
}

bool TicketViewScreen::showsBusy() const
{
    return _stack->currentWidget() == _busy;
}

QCoro::Task<> TicketViewScreen::fetchPriorityTicket()
{
    const QPointer<TicketViewScreen> self(this);
    const TicketLookups::Outcome outcome = co_await TicketLookups::priorities();
    // The screen may have been destroyed during the await; from here on members are touched only
    // if it still exists.
    if (!self)
        co_return;
    TicketListParts::applyPriorities(outcome, _priorityMap, _list, loader(), lcTicketList);
}

// Empty both for an unknown id and for an entry that is not a string, so the caller cannot tell
// the two apart.
QString TicketViewScreen::getNameById(const QString &id) const
{
    const Json::Value *name = _priorityMap.if_contains(Json::toJsonString(id));
    return name && name->is_string() ? Json::toQString(name->get_string()) : QString();
}

void TicketViewScreen::build()
{
    const GenericDataFetcher &pages = loader();
    // Decided afresh on each state change, so the page comes back by itself once the error flag is
    // cleared. The filter bar is refreshed even while the busy block covers it.
    _stack->setCurrentWidget(pages.error() ? _busy : _page);
    _filters->refresh();
    _filters->showSearch(_searchOptions, QStringLiteral("ticket_number"));
}

QWidget *TicketViewScreen::_newCreateScreen()
{
    const QPointer<TicketViewScreen> self(this);
    // This callback returns nothing: the reload is started and runs on its own, so the create form
    // cannot wait for it. The edit form's callback returns the task instead.
    return new TicketCreateScreen([self] { reloadPage(self); });
}

void TicketViewScreen::_openDetails(const Json::Object &ticket)
{
    // The details screen is created only when a navigator was found; otherwise the tap does
    // nothing and no widget is left without an owner.
    if (Navigator *navigator = Navigator::of(this))
        navigator->open(new TicketDetailsScreen(ticket));
}

void TicketViewScreen::_openEdit(const Json::Object &ticket)
{
    const QPointer<TicketViewScreen> self(this);
    // Returning the task lets the edit form await the reload.
    if (Navigator *navigator = Navigator::of(this))
        navigator->open(new TicketEditScreen(ticket, [self] { return reloadPage(self); }));
}

QCoro::Task<> TicketViewScreen::_showDeleteFilterDialog(Json::Object filter, qsizetype position)
{
    co_await _filters->showDeleteFilterDialog(std::move(filter), position);
}
