/*
 * Shows the fax conversations as a searchable list of table rows or cards, whose state and owner
 * can be changed in place. The loader inside _pages holds the rows; its state changes lead to
 * _redraw, which picks the visible page and feeds the search field. The choices for state and
 * owner arrive separately and make the frame rebuild. A choice made in a field goes to _change,
 * which sends the edit, updates the row and then reloads the list. Coroutines and callbacks hold
 * guarded pointers, since the screen may close while they wait.
 */
#include "modules/fax_sms/fax_view_screen.h"

#include "Api/crud_api.h"
#include "Api/get_list_api.h"
#include "core/translations/app_translations.h"
#include "modules/fax_sms/fax_card.h"
#include "modules/fax_sms/fax_choice_field.h"
#include "modules/fax_sms/fax_create_screen.h"
#include "modules/fax_sms/fax_details_screen.h"
#include "modules/fax_sms/fax_message_create_screen.h"
#include "modules/fax_sms/fax_message_details_screen.h"
#include "modules/fax_sms/fax_records.h"
#include "modules/fax_sms/pdf_viewer_fax_screen.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "platform/app_session.h"
#include "platform/navigator.h"
#include "shared/components/app_bars/custom_screen_bar.h"
#include "shared/components/dialogs.h"
#include "shared/components/list_frame.h"
#include "shared/components/screen_drawers.h"
#include "shared/components/shimmer_card.h"
#include "shared/local/cache_helper.h"
#include "shared/utilities/list_page_model.h"

#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

QString translated(const char *key)
{
    return AppTranslations::tr(QLatin1String(key));
}

// A token that is missing or not a text gives an empty one.
QString storedToken()
{
    const Json::Value token = CacheHelper::getData(QStringLiteral("token"));
    return token.is_string() ? Json::toQString(token.get_string()) : QString();
}

bool hasItem(const Json::Array &items, const QString &id)
{
    // Ids are compared as text, so an item with the number 7 matches "7"; items that are not
    // objects are passed over.
    return std::any_of(items.begin(), items.end(), [&id](const Json::Value &item) {
        return item.is_object() && FaxRecords::text(item.get_object(), "id") == id;
    });
}

// Pushes the conversation's details; with refreshAfter the list reloads once they close.
QCoro::Task<> openDetails(QPointer<QWidget> screen, QPointer<GenericDataFetcher> loader, Json::Object record,
                          bool refreshAfter)
{
    Navigator *navigator = screen ? Navigator::of(screen) : nullptr;
    if (!navigator)
        co_return;
    co_await navigator->push(new FaxDetailsScreen(std::move(record)));
    // The wait lasts as long as the details are open, so the list's screen and loader are checked
    // again before use.
    if (refreshAfter && screen && loader)
        co_await loader->refreshData();
}

} // namespace

FaxViewScreen::FaxViewScreen(QWidget *parent)
    : QWidget(parent), _searchFields({{QStringLiteral("remote"), translated("Models.FaxGroup.contact")}})
{
    setObjectName(QStringLiteral("FaxViewScreen"));
    setAutoFillBackground(true);
    getToken();
    // Must come before any call of dataFetcher(), which reaches the loader through _pages.
    _pages = new ListPageModel(this, _modelName);

    _stack = new QStackedLayout(this);
    _content = new QWidget(this);
    auto *column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The bar and the search field keep this pointer in their callbacks; it turns null with the
    // loader, and the callbacks then do nothing.
    const QPointer<GenericDataFetcher> loader(&dataFetcher());
    _appBar = new CustomScreenBar(
        icon, Json::Value(), [] { return new FaxCreateScreen; }, true,
        [loader] {
            if (loader)
                loader->fetchData();
        },
        AppSession::instance().notificationCount(), _content);
    hostDrawers(this, _appBar, routeName);
    column->addWidget(_appBar);

    // The field gets a row of its own so that _redraw can hide it through parentWidget(), margins
    // included.
    auto *searchRow = new QWidget(_content);
    auto *searchMargins = new QVBoxLayout(searchRow);
    searchMargins->setContentsMargins(16, 8, 16, 0);
    _search = new SearchFieldWithFilter(
        Json::Array(), _searchFields, QStringLiteral("remote"),
        [loader](const Json::Array &rows, bool) {
            if (loader)
                loader->updateSearchResults(rows);
        },
        searchRow);
    searchMargins->addWidget(_search);
    column->addWidget(searchRow);

    ListFrameLayout layout;
    // The order must match the values _cells returns.
    layout.columns = {translated("Models.FaxGroup.contact"), translated("Models.FaxGroup.state"),
                      translated("Models.FaxGroup.owner"), translated("Models.FaxGroup.details")};
    layout.cells = [this](const Json::Object &record) { return _cells(record); };
    layout.card = [this](const Json::Object &record) { return _buildFaxCard(record); };
    // This way of opening leaves the list as it is afterwards; a card's own details action asks
    // for a reload.
    layout.onTap = [this](const Json::Object &record) { _openDetails(record, false); };
    // The state and owner cells are drop-down widgets, not texts.
    layout.tableOptions.allowWidgets = true;
    layout.tableOptions.alternateRowColors = false;
    layout.maxCardColumns = 4;
    layout.emptyPanel = [] {
        return new MessageNoDataScreen(
            QStringLiteral(":/") + icon, [] { return new FaxCreateScreen; }, QStringLiteral("FAX"), true);
    };
    layout.footerAlways = true;
    layout.emptyFromLoader = true;
    layout.footerPageOfLast = true;
    layout.cardHeight = 350;
    layout.cardGap = 8;
    layout.cardColumnsFromWindow = true;
    layout.loadingPanel = [] {
        auto *shimmer = new ShimmerCard(1, 150);
        shimmer->setContentsMargins(16, 16, 16, 16);
        return shimmer;
    };
    _frame = new ListFrame(_pages, std::move(layout), _content);
    column->addWidget(_frame, 1);
    _stack->addWidget(_content);

    _busy = rateLimitDialog(this);
    _busy->setParent(this);
    // The second page of the stack, put in place of the whole content while the loader holds an
    // error.
    _stack->addWidget(_busy);

    connect(_pages, &ListPageModel::stateChanged, this, &FaxViewScreen::_redraw);
    // Sets the first state by hand. The stack's two pages and the search field must exist by now,
    // as _redraw uses them all.
    _redraw();
    // Side by side; none waits for the others.
    dataFetcher().initialize();
    fetchEmployees();
    getFaxState();
}

FaxViewScreen::~FaxViewScreen()
{
    // Reaches the loader through _pages, which must therefore still exist at this point.
    dataFetcher().dispose();
}

GenericDataFetcher &FaxViewScreen::dataFetcher() const
{
    return _pages->loader();
}

void FaxViewScreen::getToken()
{
    // _change sends this copy, so a token stored later counts only after another call.
    _token = storedToken();
}

bool FaxViewScreen::showsServerBusy() const
{
    // Asks the stack itself rather than a separate flag, so the answer cannot differ from the page
    // _redraw chose.
    return _stack->currentWidget() == _busy;
}

QCoro::Task<> FaxViewScreen::getFaxState()
{
    const QPointer<FaxViewScreen> self(this);
    // Held in a local until the screen is known to exist: storing into the member straight away
    // could write to a deleted object.
    Json::Array states =
        co_await GetListApi::getChoices(QStringLiteral("getFaxState"), true, QStringLiteral("Error fetching states: "));
    if (!self)
        co_return;
    _conversationStates = std::move(states);
    // Fields built earlier were made from the former list, so they have to be built anew.
    _frame->rebuild();
}

QCoro::Task<> FaxViewScreen::fetchEmployees()
{
    const QPointer<FaxViewScreen> self(this);
    Json::Array employees = co_await GetListApi::getChoices(QStringLiteral("getEmployees"), false,
                                                            QStringLiteral("Error fetching employees: "));
    if (!self)
        co_return;
    _employees = std::move(employees);
    // An owner is preselected only when found in _employees, so fields made before the list came
    // may lack their owner until this rebuild.
    _frame->rebuild();
}

void FaxViewScreen::_redraw()
{
    AppSession::instance().setCurrentPage(routeName);
    const GenericDataFetcher &loader = dataFetcher();
    // Any loader error brings up the busy page; the content returns with the first state change
    // without one.
    _stack->setCurrentWidget(loader.error() ? _busy : _content);
    _search->setItems(loader.rows());
    // With 12 rows loaded the search shows; with none, or during a reload of those 12, its row is
    // hidden.
    _search->parentWidget()->setVisible(!loader.rows().empty() && !loader.loading());
}

FaxChoiceField *FaxViewScreen::_buildDropdownField(const Json::Object &record, std::string key, const QString &label,
                                                   bool fromTable, int maxWidth)
{
    // Only "assigned_to" uses the employees; any other key gets the conversation states.
    const bool owner = key == "assigned_to";
    const Json::Array &items = owner ? _employees : _conversationStates;
    const QString current = FaxRecords::text(record, key);
    std::optional<QString> selected;
    // An owner the list does not hold is left unselected: id 7 among employees 3 and 5 selects
    // nothing. A status is passed on even when its item is missing, for example before the states
    // have arrived.
    if (!current.isEmpty() && (!owner || hasItem(items, current)))
        selected = current;
    const QPointer<FaxViewScreen> self(this);
    // The callback keeps its own copy of the record, so _change compares against the values the
    // field was built from.
    return new FaxChoiceField(
        label, items, selected,
        [self, record, key, fromTable](const QString &value) {
            if (self)
                self->_change(record, key, value, fromTable);
        },
        maxWidth);
}

QVariantList FaxViewScreen::_cells(const Json::Object &record)
{
    // The widgets travel as QWidget pointers inside the variants, and the message count goes in as
    // text. Both fields pass true for fromTable, which _change hands on to the reload.
    return {
        FaxRecords::text(record, "remote"),
        QVariant::fromValue<QWidget *>(_buildDropdownField(record, "status", QStringLiteral("Status"), true, 100)),
        QVariant::fromValue<QWidget *>(_buildDropdownField(record, "assigned_to", QStringLiteral("Owner"), true, 130)),
        QString::number(FaxRecords::messages(record).size())};
}

QWidget *FaxViewScreen::_buildFaxCard(const Json::Object &record)
{
    // Each action checks this pointer first, so one that runs after the screen has gone does
    // nothing.
    const QPointer<FaxViewScreen> self(this);
    FaxCard::Actions actions;
    actions.openDetails = [self, record] {
        if (self)
            self->_openDetails(record, true);
    };
    actions.preview = [self](const QString &address) {
        if (self)
            PdfViewerFaxScreen::open(self, address);
    };
    actions.furtherFax = [self, record] {
        // A missing screen gives a null navigator, which lets one test cover both cases.
        if (Navigator *navigator = self ? Navigator::of(self) : nullptr)
            navigator->open(new FaxMessageCreateScreen(record));
    };
    actions.openMessage = [self, record](const Json::Object &message) {
        if (Navigator *navigator = self ? Navigator::of(self) : nullptr)
            navigator->open(new FaxMessageDetailsScreen(record, message));
    };
    return new FaxCard(record, _buildDropdownField(record, "status", translated("Models.FaxGroup.state"), false, 0),
                       _buildDropdownField(record, "assigned_to", translated("Models.FaxGroup.owner"), false, 0),
                       std::move(actions));
}

void FaxViewScreen::_openDetails(const Json::Object &record, bool refreshAfter)
{
    // The coroutine takes guarded pointers and its own copy of the record, so it can go on after
    // this reference has ended.
    openDetails(this, &dataFetcher(), record, refreshAfter);
}

QCoro::Task<> FaxViewScreen::_change(Json::Object record, std::string key, QString value, bool fromTable)
{
    const QPointer<FaxViewScreen> self(this);
    const QPointer<Messenger> messenger;
    // The token and model are copied before the first wait, because members must not be read after
    // it until self has been checked.
    const QString token = _token;
    const QString model = _modelName;
    const QString id = FaxRecords::text(record, "id");
    const Json::Value *held = record.if_contains(key);
    // Carries the value held before the change, null when the record had none, next to the new one
    // in changes.
    const Json::Object loaded{{key, held ? *held : Json::Value()}};
    // The choice is sent as text even where the record held a number: 20 becomes "20", which
    // FaxStates::code reads alike.
    const Json::Object changes{{key, Json::fromQString(value)}};
    // Whatever the edit's outcome, the row shows the choice until the list reloads.
    co_await CrudApi::edit(messenger, token, model, id, loaded, changes);
    // If the screen closed during the edit, the row update and both loads are skipped.
    if (!self)
        co_return;
    // The row is found by the id in its original kind, not by the text form used for the edit.
    dataFetcher().setRowField(record.contains("id") ? record.at("id") : Json::Value(), key, Json::fromQString(value));
    const Json::Array firstPage{
        Json::Object{{"dataKey", Json::fromQString(model + QStringLiteral("F0P1"))}, {"lastUpdated", nullptr}}};
    // Awaited so that the list's own refresh starts only after this load has ended.
    co_await CrudApi::loadModulesData(firstPage);
    if (!self)
        co_return;
    co_await dataFetcher().refreshData(fromTable);
}
