/*
 * Shows the leads as a table or cards under an app bar and a saved-filter bar, all fed by one
 * ListPageModel. Each state change of the model runs build(), which swaps the page for the busy
 * dialog on an error and refreshes the filters. The status names load separately and redraw the
 * list when they arrive, so rows can appear before their status is known. Forms and details opened
 * from here get a callback that fetches the current page again, and weak pointers keep late
 * callbacks from reaching a deleted screen.
 */
#include "modules/leads/leads_view_screen.h"

#include "Api/get_list_api.h"
#include "core/translations/app_translations.h"
#include "modules/filters/leads/leads_create_filter_screen.h"
#include "modules/leads/lead_list_parts.h"
#include "modules/leads/lead_record.h"
#include "modules/leads/leads_create_screen.h"
#include "modules/leads/leads_details_screen.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "platform/app_session.h"
#include "platform/navigator.h"
#include "shared/components/app_bars/custom_screen_bar.h"
#include "shared/components/dialogs.h"
#include "shared/components/list_frame.h"
#include "shared/components/saved_filter_bar.h"
#include "shared/components/screen_drawers.h"
#include "shared/components/shimmer_card.h"
#include "shared/utilities/list_page_model.h"

#include <QLoggingCategory>
#include <QStackedLayout>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcLeadList, "orvane.leads.list")

namespace {

// The current page again, for the new-lead form's callback; nothing once the list is gone.
QCoro::Task<> reloadPage(QPointer<LeadsViewScreen> screen)
{
    if (screen)
        co_await screen->dataFetcher().fetchData();
}

// The weak pointer is taken by value, so it lives in the coroutine itself. Callers drop the
// returned task and don't wait for it.
QCoro::Task<> refresh(QPointer<LeadsViewScreen> screen)
{
    if (screen)
        co_await screen->dataFetcher().refreshData();
}

} // namespace

// An empty clock falls back to the system time. The clock is asked again whenever table cells are
// made, so their times are current at each redraw.
LeadsViewScreen::LeadsViewScreen(QWidget *parent, Clock now)
    : QWidget(parent), _now(now ? std::move(now) : Clock(&QDateTime::currentDateTime)),
      _searchFields({{QStringLiteral("name"), AppTranslations::tr(QStringLiteral("Models.Leads.name"))},
                     {QStringLiteral("phone"), AppTranslations::tr(QStringLiteral("Models.Leads.phone"))},
                     {QStringLiteral("email"), AppTranslations::tr(QStringLiteral("Models.Leads.email"))}})
{
    setObjectName(QStringLiteral("LeadsViewScreen"));
    setAutoFillBackground(true);

    _stack = new QStackedLayout(this);
    _page = new QWidget(this);
    auto *column = new QVBoxLayout(_page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    const QPointer<LeadsViewScreen> self(this);
    _appBar = new CustomScreenBar(
        icon, Json::Value(), [this] { return _newCreateScreen(); }, true, [self] { refresh(self); },
        AppSession::instance().notificationCount(), _page);
    hostDrawers(this, _appBar, routeName);
    column->addWidget(_appBar);

    // Must exist before the filter bar and the list, which are both given the model or its loader.
    _pages = new ListPageModel(this, LeadRecord::model);

    SavedFilterBar::Options filters;
    filters.editor = [] { return new LeadsCreateFilterScreen; };
    filters.afterEditor = [self] { refresh(self); };
    _filters = new SavedFilterBar(&_pages->loader(), std::move(filters), _page);
    column->addWidget(_filters);

    ListFrameLayout layout;
    layout.columns = LeadListParts::columns();
    layout.cells = [this](const Json::Object &lead) {
        // Headers follow the translations on every redraw.
        return LeadListParts::tableCells(lead, statusOf(lead), _now());
    };
    // Cards take their status text when they are made, which is why fetchStatus has to rebuild the
    // list.
    layout.cardAt = [this](const Json::Object &lead, int index) {
        return new LeadListParts::LeadCard(lead, index, statusOf(lead),
                                           [this](const Json::Object &card) { _openLead(card); });
    };
    layout.moveCard = [](QWidget *card, int index) { static_cast<LeadListParts::LeadCard *>(card)->setIndex(index); };
    layout.onTap = [this](const Json::Object &lead) { _openLead(lead); };
    layout.tableOptions = LeadListParts::tableOptions();
    layout.maxCardColumns = 4;
    layout.footerSuffix = QStringLiteral(" results");
    layout.emptyPanel = [this] {
        // Nothing runs when the form opened from here closes.
        return new MessageNoDataScreen(
            QStringLiteral(":/") + icon, [this] { return _newCreateScreen(); }, QStringLiteral("Leads"), true);
    };
    layout.footerAlways = true;
    layout.emptyFromLoader = true;
    layout.footerPageOfLast = true;
    layout.cardHeight = LeadListParts::cardHeight;
    layout.cardGap = LeadListParts::cardGap;
    layout.cardColumnsFromWindow = true;
    layout.loadingPanel = [] {
        auto *shimmer = new ShimmerCard(LeadListParts::shimmerCards, LeadListParts::shimmerHeight, 10);
        shimmer->setContentsMargins(16, 16, 16, 16);
        return shimmer;
    };
    // The desktop's pull-to-refresh.
    layout.onRefresh = [self] { refresh(self); };
    _list = new ListFrame(_pages, std::move(layout), _page);
    column->addWidget(_list, 1);

    _stack->addWidget(_page);
    _busy = rateLimitDialog(this);
    _busy->setParent(this);
    _stack->addWidget(_busy);

    // Connected before loading starts, so no state change is missed; the direct call sets up the
    // first view without waiting for a signal.
    connect(_pages, &ListPageModel::stateChanged, this, &LeadsViewScreen::build);
    build();

    // Side by side; whichever ends first redraws first.
    dataFetcher().initialize();
    fetchStatus();
}

// The loader is disposed while it still exists: _pages is a child, and QObject deletes children
// only after this body has run.
LeadsViewScreen::~LeadsViewScreen()
{
    dataFetcher().dispose();
}

GenericDataFetcher &LeadsViewScreen::dataFetcher() const
{
    return _pages->loader();
}

bool LeadsViewScreen::isSearchOpen() const
{
    return _filters->searchOpen();
}

bool LeadsViewScreen::showsBusy() const
{
    return _stack->currentWidget() == _busy;
}

QCoro::Task<> LeadsViewScreen::fetchStatus()
{
    const QPointer<LeadsViewScreen> self(this);
    GetListApi::LookupRequest request{QStringLiteral("getLeadsStatus")};
    const GetListApi::LookupOutcome outcome = co_await GetListApi::lookup(std::move(request));
    // The screen may have been closed during the lookup, so no member may be touched before this
    // check.
    if (!self)
        co_return;
    switch (outcome.kind) {
    case GetListApi::LookupOutcome::Kind::Read:
        // Only a successful read replaces the map. After any other outcome the old one stays,
        // which at first is empty, so statuses read "N/A".
        _leadStatuses = outcome.answer;
        _list->rebuild();
        break;
    case GetListApi::LookupOutcome::Kind::Failed:
    case GetListApi::LookupOutcome::Kind::WrongShape:
        qCDebug(lcLeadList).noquote() << QStringLiteral("Error : ") + outcome.error;
        break;
    case GetListApi::LookupOutcome::Kind::Refused:
    case GetListApi::LookupOutcome::Kind::RateLimited: break;
    }
}

// The map is keyed by the id as text. An unknown id or a null name gives "N/A"; a name that isn't
// a string is shown as its text.
QString LeadsViewScreen::getNameById(const QString &id) const
{
    const Json::Value *name = _leadStatuses.if_contains(Json::toJsonString(id));
    if (!name || name->is_null())
        return QStringLiteral("N/A");
    return name->is_string() ? Json::toQString(name->get_string()) : QString::fromStdString(Json::mapText(*name));
}

// A lead without a status gives "N/A" without a lookup; a status of 3 is looked up as "3".
QString LeadsViewScreen::statusOf(const Json::Object &lead) const
{
    const std::optional<QString> status = LeadRecord::textOf(lead, "status");
    return status ? getNameById(*status) : QStringLiteral("N/A");
}

void LeadsViewScreen::build()
{
    // Any loader error brings up the busy dialog, and the next state change without one brings the
    // page back.
    _stack->setCurrentWidget(dataFetcher().error() ? _busy : _page);
    _filters->refresh();
    _filters->showSearch(_searchFields, QStringLiteral("name"));
}

QWidget *LeadsViewScreen::_newCreateScreen()
{
    const QPointer<LeadsViewScreen> self(this);
    return new LeadsCreateScreen([self] { reloadPage(self); });
}

void LeadsViewScreen::_openLead(const Json::Object &lead)
{
    // Checked before the details screen is made, so none is created without an owner.
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    const QPointer<LeadsViewScreen> self(this);
    navigator->open(new LeadsDetailsScreen(lead, [self] { reloadPage(self); }));
}

QCoro::Task<> LeadsViewScreen::_showDeleteFilterDialog(Json::Object filter, qsizetype index)
{
    co_await _filters->showDeleteFilterDialog(std::move(filter), index);
}
