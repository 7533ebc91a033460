/*
 * Builds the SMS conversation list: an app bar, a saved filter bar and a list frame in one column,
 * with the filter bar and list working from the same ListPageModel. Each stateChanged of that
 * model runs build(), which swaps the column for the busy block while the loader reports an error.
 * Editors and conversations opened from here report back through callbacks that make the loader
 * read again.
 */
#include "modules/fax_sms/smschat_view_screen.h"

#include "modules/fax_sms/sms_chat_list_parts.h"
#include "modules/fax_sms/sms_chat_records.h"
#include "modules/fax_sms/smschat_create_screen.h"
#include "modules/fax_sms/smschat_details_screen.h"
#include "modules/filters/smsChat/sms_chat_create_filter_screen.h"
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

#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// The guarded pointer is taken by value, so the coroutine keeps its own copy. A screen destroyed
// before the callback fires turns this into a no-op.
QCoro::Task<> refresh(QPointer<SmschatViewScreen> screen)
{
    if (screen)
        co_await screen->dataFetcher().refreshData();
}

// From the server: a reply just sent is not in the stored page yet.
QCoro::Task<> reloadPage(QPointer<SmschatViewScreen> screen)
{
    if (screen)
        co_await screen->dataFetcher().fetchData(GenericDataFetcher::PageRead::Server);
}

} // namespace

SmschatViewScreen::SmschatViewScreen(QWidget *parent)
    : QWidget(parent), _searchFields({{QStringLiteral("client_phone"), QStringLiteral("Client Phone")}})
{
    setObjectName(QStringLiteral("SmschatViewScreen"));
    setAutoFillBackground(true);

    _stack = new QStackedLayout(this);
    _page = new QWidget(this);
    auto *column = new QVBoxLayout(_page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The callbacks given to the app bar and the filter editor capture this guarded pointer, not
    // the bare one, since they may run once the screen is gone.
    const QPointer<SmschatViewScreen> self(this);
    _appBar = new CustomScreenBar(
        icon, Json::Value(), [] { return new SmschatCreateScreen; }, true, [self] { refresh(self); },
        AppSession::instance().notificationCount(), _page);
    hostDrawers(this, _appBar, routeName);
    column->addWidget(_appBar);

    _pages = new ListPageModel(this, SmsChat::model);

    SavedFilterBar::Options filters;
    filters.editor = [] { return new SmsChatCreateFilterScreen; };
    filters.afterEditor = [self] { refresh(self); };
    _filters = new SavedFilterBar(&_pages->loader(), std::move(filters), _page);
    column->addWidget(_filters);

    ListFrameLayout layout;
    layout.columns = SmsChatListParts::columns();
    layout.cells = [](const Json::Object &record) { return SmsChatListParts::tableCells(record); };
    // Capturing the bare pointer is enough here: the layout moves into the ListFrame, which sits
    // below this screen in the widget tree.
    layout.cardAt = [this](const Json::Object &record, int index) {
        return new SmsChatListParts::SmsChatCard(record, index,
                                                 [this](const Json::Object &card) { _openConversation(card); });
    };
    layout.onTap = [this](const Json::Object &record) { _openConversation(record); };
    layout.tableOptions.allowWidgets = true;
    layout.tableOptions.alternateRowColors = true;
    layout.maxCardColumns = 4;
    layout.emptyPanel = [] {
        // Nothing runs when the screen opened from here closes.
        return new MessageNoDataScreen(
            QStringLiteral(":/") + icon, [] { return new SmschatCreateScreen; }, QStringLiteral("SMS"), true);
    };
    layout.footerAlways = true;
    layout.emptyFromLoader = true;
    layout.footerPageOfLast = true;
    layout.cardHeight = SmsChatListParts::cardHeight;
    layout.cardGap = 8;
    layout.cardColumnsFromWindow = true;
    layout.loadingPanel = [] {
        auto *shimmer = new ShimmerCard(1, SmsChatListParts::cardHeight);
        shimmer->setContentsMargins(16, 16, 16, 16);
        return shimmer;
    };
    _list = new ListFrame(_pages, std::move(layout), _page);
    column->addWidget(_list, 1);

    _stack->addWidget(_page);
    // The busy block is a page of the stack, so it takes the place of the list instead of floating
    // above it.
    _busy = rateLimitDialog(this);
    _busy->setParent(this);
    _stack->addWidget(_busy);

    // Connect before initialize(), or a change reported during that call would be missed. The
    // direct build() gives the stack and search box their first state.
    connect(_pages, &ListPageModel::stateChanged, this, &SmschatViewScreen::build);
    build();
    dataFetcher().initialize();
}

SmschatViewScreen::~SmschatViewScreen()
{
    // The model is a child object, deleted only by the base class destructor, so its loader can
    // still be reached here.
    dataFetcher().dispose();
}

GenericDataFetcher &SmschatViewScreen::dataFetcher() const
{
    return _pages->loader();
}

bool SmschatViewScreen::showsBusy() const
{
    return _stack->currentWidget() == _busy;
}

// Runs on every model change, so a cleared error brings the same page back with its widgets
// intact. _searchFields must not be empty, because front() is read each time.
void SmschatViewScreen::build()
{
    _stack->setCurrentWidget(dataFetcher().error() ? _busy : _page);
    _filters->refresh();
    // The search starts on the first field the rows carry.
    _filters->showSearch(_searchFields, _searchFields.front().key);
}

// Without a Navigator around this widget the tap does nothing.
void SmschatViewScreen::_openConversation(const Json::Object &record)
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    const QPointer<SmschatViewScreen> self(this);
    navigator->open(new SmschatDetailsScreen(record, [self] { reloadPage(self); }));
}

QCoro::Task<> SmschatViewScreen::_showDeleteFilterDialog(Json::Object filter, qsizetype index)
{
    co_await _filters->showDeleteFilterDialog(std::move(filter), index);
}
