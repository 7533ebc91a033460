/*
 * Builds the customer list and keeps it in step with a page loader. The constructor makes the page
 * model first, then the app bar, search row and list frame, whose callbacks reach back to the
 * model's loader. Each stateChanged signal runs _redraw, which chooses between that column and the
 * server-busy panel and hands the loaded rows to the search field; search results travel back to
 * the loader. Payment accounts load on their own and go to the payment sheet, which can ask for a
 * list refresh in return.
 */
#include "modules/customers/customer_view_screen.h"

#include "core/translations/app_translations.h"
#include "layout/cubit/cubit_app.h"
#include "modules/customers/add_payment_sheet.h"
#include "modules/customers/customer_card.h"
#include "modules/customers/customer_create_screen.h"
#include "modules/customers/customer_details_screen.h"
#include "modules/customers/customer_fields.h"
#include "modules/customers/customer_payment_api.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "platform/app_session.h"
#include "platform/navigator.h"
#include "shared/components/app_bars/custom_screen_bar.h"
#include "shared/components/dialogs.h"
#include "shared/components/list_frame.h"
#include "shared/components/navigation.h"
#include "shared/components/screen_drawers.h"
#include "shared/components/shimmer_card.h"
#include "shared/local/cache_helper.h"
#include "shared/utilities/list_page_model.h"

#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

const QString routeName = QStringLiteral("customer");
const QString customerIcon = QStringLiteral("assets/icons/duotone-icons/general/user.svg");

QString storedToken()
{
    // A missing or non-string entry gives the empty text, so callers need no check of the stored
    // type.
    const Json::Value token = CacheHelper::getData(QStringLiteral("token"));
    return token.is_string() ? Json::toQString(token.get_string()) : QString();
}

QList<SearchFilter> translatedSearchFields()
{
    QList<SearchFilter> fields;
    // Each key serves twice: as the field to search and as the tail of its label's translation
    // key, so "email" is labelled by "Models.Customer.email".
    for (const char *key : {"account_id", "organization_name", "name", "email", "phone"})
        fields.append(
            {QString::fromLatin1(key), AppTranslations::tr(QStringLiteral("Models.Customer.") + QLatin1String(key))});
    return fields;
}

} // namespace

CustomerViewScreen::CustomerViewScreen(QWidget *parent)
    : QWidget(parent), _token(storedToken()), _searchFields(translatedSearchFields())
{
    setObjectName(QStringLiteral("customerViewScreen"));
    // Runs on beside the first page load; neither waits for the other.
    getListOfPaymentAccounts();

    _pages = new ListPageModel(this, QStringLiteral("Customer"));
    // Holds the normal column and, once it is needed, the server-busy panel; only one of them
    // shows at a time.
    _stack = new QStackedLayout(this);
    _content = new QWidget(this);
    auto *column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _appBar = new CustomScreenBar(
        customerIcon, Json::Value(), [] { return new CustomerCreateScreen; }, true,
        [this] { _pages->loader().refreshData(true); }, AppSession::instance().notificationCount(), _content);
    hostDrawers(this, _appBar, routeName);
    column->addWidget(_appBar);

    auto *searchRow = new QWidget(_content);
    auto *searchMargins = new QVBoxLayout(searchRow);
    searchMargins->setContentsMargins(16, 8, 16, 0);
    _search = new SearchFieldWithFilter(
        Json::Array(), _searchFields, QStringLiteral("name"),
        [this](const Json::Array &rows, bool) { _pages->loader().updateSearchResults(rows); }, searchRow);
    searchMargins->addWidget(_search);
    column->addWidget(searchRow);

    // Translated once here and captured by value below, so building a card does not look the
    // labels up again.
    const CustomerCard::Labels labels = CustomerCard::Labels::translated();
    ListFrameLayout layout;
    // Headings and cells are matched by position, so this order has to agree with the order of the
    // texts from CustomerFields::tableCells.
    layout.columns = {AppTranslations::tr(QStringLiteral("Models.Customer.account_id")),
                      AppTranslations::tr(QStringLiteral("Models.Customer.name")),
                      AppTranslations::tr(QStringLiteral("Models.Customer.email")),
                      AppTranslations::tr(QStringLiteral("Models.Customer.phone")),
                      AppTranslations::tr(QStringLiteral("Models.FaxGroup.last_updated"))};
    layout.cells = [](const Json::Object &customer) {
        QVariantList cells;
        for (const QString &cell : CustomerFields::tableCells(customer))
            cells.append(cell);
        return cells;
    };
    // The callbacks keep their own copy of the customer, so they don't depend on the loader's
    // rows, which a refresh may replace. The token is read from the cache when a payment is
    // started, not when the card is built.
    layout.cardAt = [this, labels](const Json::Object &customer, int index) -> QWidget * {
        return new CustomerCard(
            customer, index, labels, [this, customer] { _openDetails(customer); },
            [this, customer](double amount) { showAddPaymentBottomSheet(customer, amount, storedToken()); });
    };
    layout.onTap = [this](const Json::Object &customer) { _openDetails(customer); };
    layout.emptyPanel = [] {
        return new MessageNoDataScreen(
            customerIcon, [] { return new CustomerCreateScreen; }, QStringLiteral("Customers"), true);
    };
    layout.footerAlways = true;
    layout.emptyFromLoader = true;
    layout.footerPageOfLast = true;
    layout.cardHeight = 320;
    layout.cardGap = 8;
    layout.cardColumnsFromWindow = true;
    layout.loadingPanel = [] {
        auto *shimmer = new ShimmerCard(1, 100);
        shimmer->setContentsMargins(16, 16, 16, 16);
        return shimmer;
    };
    // The desktop's pull-to-refresh.
    layout.onRefresh = [this] { _pages->loader().refreshData(true); };
    _frame = new ListFrame(_pages, std::move(layout), _content);
    column->addWidget(_frame, 1);
    _stack->addWidget(_content);

    // Connected before initialize() so that no state change of the first load is missed. The
    // direct _redraw call shows the starting state, and it needs _search, _content and _stack to
    // exist already.
    connect(_pages, &ListPageModel::stateChanged, this, &CustomerViewScreen::_redraw);
    _redraw();
    _pages->loader().initialize();
    getToken();
}

CustomerViewScreen::~CustomerViewScreen()
{
    // This body runs before the QWidget base deletes the child objects, so the loader can still be
    // reached through _pages here.
    _pages->loader().dispose();
}

GenericDataFetcher &CustomerViewScreen::dataFetcher() const
{
    return _pages->loader();
}

// Works on the first UTF-16 unit only: "anna LEE" becomes "Anna LEE", and an empty text comes back
// as it is.
QString CustomerViewScreen::capitalizeFirstLetter(const QString &text)
{
    if (text.isEmpty())
        return text;
    return text.left(1).toUpper() + text.mid(1);
}

void CustomerViewScreen::getToken()
{
    _token = storedToken();
}

bool CustomerViewScreen::showsServerBusy() const
{
    // Having a panel is not enough, because _busy is kept after the loader recovers; it must also
    // be the page on show.
    return _busy && _stack->currentWidget() == _busy;
}

void CustomerViewScreen::_redraw()
{
    const GenericDataFetcher &loader = _pages->loader();
    if (loader.error()) {
        // The panel is made at the first error and reused for later ones. As _busy is a QPointer,
        // it turns null if the panel is deleted, and the next error then builds a new one.
        if (!_busy) {
            _busy = rateLimitDialog(this);
            _stack->addWidget(_busy);
        }
        _stack->setCurrentWidget(_busy);
        // Leaves early, so the search field keeps its earlier items while the error lasts.
        return;
    }
    _stack->setCurrentWidget(_content);
    _search->setItems(loader.rows());
    // The parent is the row with the margins; hiding it rather than the field alone also removes
    // the padding. It shows only when rows exist and no load is running.
    _search->parentWidget()->setVisible(!loader.rows().empty() && !loader.loading());
}

void CustomerViewScreen::_openDetails(const Json::Object &customer)
{
    auto *details = new CustomerDetailsScreen(customer);
    // The notes holder of that screen, released with it.
    new CubitApp(details);
    navigateTo(this, details);
}

QCoro::Task<> CustomerViewScreen::getListOfPaymentAccounts()
{
    // The screen may be destroyed while the request is pending. The guarded pointer is tested
    // after the await, before any member is touched.
    const QPointer<CustomerViewScreen> self(this);
    Json::Array accounts = co_await CustomerPaymentApi::getListOfPaymentAccounts();
    if (!self)
        co_return;
    _paymentAccounts = std::move(accounts);
    emit paymentAccountsChanged();
}

void CustomerViewScreen::showAddPaymentBottomSheet(Json::Object customer, double amount, QString token)
{
    Navigator *navigator = Navigator::of(this);
    // Checked before the sheet is created, so nothing is left without an owner when there is no
    // navigator.
    if (!navigator)
        return;
    RouteOptions options;
    options.kind = RouteKind::BottomSheet;
    options.scrollControlled = true;
    // Until the accounts request has finished, _paymentAccounts is still empty, and a sheet opened
    // that early starts with no accounts.
    auto *sheet = new AddPaymentSheet(_paymentAccounts, std::move(customer), amount, std::move(token));
    const QPointer<CustomerViewScreen> self(this);
    // The sheet may call this after the screen has gone, hence the guarded pointer instead of a
    // bare this.
    sheet->setBalanceReader([self] {
        if (self)
            self->_pages->loader().refreshData(true);
    });
    navigator->open(sheet, options);
}
