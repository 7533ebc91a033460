/*
 * Shows one customer record as a page of six tabs and fills it in as server answers arrive. The
 * record is constant; what changes are the look-up lists, the invoice totals and the rows of four
 * list models filtered to this customer. The constructor starts the look-ups, connects the models,
 * builds the tabs, draws them once and then initializes the loaders, so a state change finds its
 * slots and icons in place. The coroutines here store their answer in a member and redraw from it,
 * after checking that the screen still exists.
 */
#include "modules/customers/customer_details_screen.h"

#include "Api/crud_api.h"
#include "Api/get_list_api.h"
#include "core/translations/app_translations.h"
#include "modules/customers/customer_details_views.h"
#include "modules/customers/customer_edit_screen.h"
#include "modules/customers/customer_view_screen.h"
#include "platform/leading_edge.h"
#include "shared/components/app_bars/details_app_bar.h"
#include "shared/components/scroll_column.h"
#include "shared/local/cache_helper.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/list_page_model.h"
#include "widgets/actions/send_fax_using_number_widget.h"
#include "widgets/actions/send_sms_using_number_widget.h"
#include "widgets/address/province_lookup.h"
#include "widgets/container/custom_container_border.h"
#include "widgets/text/plain_label.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QPropertyAnimation>

Q_LOGGING_CATEGORY(lcCustomerDetails, "orvane.customers.details")

using CustomerDetailsView::box;
using CustomerDetailsView::text;
using CustomerDetailsView::translated;

namespace {

// Read once, while the screen is built, and kept in _token; a token cached later does not reach an
// open screen. A cached value that is not a string counts as no token and gives an empty text.
QString storedToken()
{
    const Json::Value token = CacheHelper::getData(QStringLiteral("token"));
    return token.is_string() ? Json::toQString(token.get_string()) : QString();
}

// A JSON null counts as missing, but an empty string counts as present. That differs from textOr,
// which falls back for an empty string too, so the two are not interchangeable.
bool present(const Json::Object &record, std::string_view key)
{
    const Json::Value *value = record.if_contains(key);
    return value && !value->is_null();
}

// The value as text, or the fallback when it is missing or empty.
QString textOr(const Json::Object &record, std::string_view key, const QString &fallback)
{
    const QString value = text(record, key);
    return value.isEmpty() ? fallback : value;
}

// Labels made here share the object name "heading"; a caller that needs to find one by itself must
// rename it, as _buildBilling does.
QLabel *heading(const char *key)
{
    return CustomerDetailsView::label(translated(key), 14, QFont::Bold, "heading", ColorManager::mainColorDark);
}

QLabel *emptyText()
{
    return CustomerDetailsView::label(translated("Resources.Sections.empty"), 12, QFont::Normal, "empty",
                                      QColor(0x9E, 0x9E, 0x9E));
}

// A read-only tick box.
QCheckBox *tick(bool ticked, const char *name)
{
    // The box ignores the mouse and takes no keyboard focus instead of being disabled, so it
    // cannot be changed by the user yet is not drawn greyed out.
    auto *box = new QCheckBox;
    box->setObjectName(QLatin1String(name));
    box->setChecked(ticked);
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

// The {"id", "name"} items of a look-up that read; nothing for any other outcome.
std::optional<Json::Array> itemsRead(const GetListApi::LookupOutcome &outcome, const char *what)
{
    if (outcome.kind == GetListApi::LookupOutcome::Kind::Read)
        return outcome.items;
    // A refusal is passed over silently, while other failures are logged at debug level. Both end
    // in nullopt, which tells the caller to keep the list it has; a look-up that read an empty
    // list still replaces it.
    if (outcome.kind != GetListApi::LookupOutcome::Kind::Refused)
        qCDebug(lcCustomerDetails).noquote() << what << outcome.error;
    return std::nullopt;
}

// Ids are compared as text and the first match wins. Items that are not objects are skipped. While
// the list is still empty any id gives "Unknown", so callers have to ask again once the look-up
// has been stored.
QString nameOf(const Json::Array &items, const QString &id)
{
    for (const Json::Value &item : items) {
        if (item.is_object() && text(item.get_object(), "id") == id)
            return text(item.get_object(), "name");
    }
    return QStringLiteral("Unknown");
}

// A code outside the three known ones is shown as it stands, so "de" gives "de". Only a missing or
// null language gives "N/A"; an empty string stays empty.
QString languageName(const Json::Object &record)
{
    if (!present(record, "language"))
        return QStringLiteral("N/A");
    const QString code = text(record, "language");
    if (code == QLatin1String("en"))
        return QStringLiteral("English");
    if (code == QLatin1String("ar"))
        return QStringLiteral("Arabic");
    if (code == QLatin1String("fr"))
        return QStringLiteral("French");
    return code;
}

} // namespace

// The icon is placed at (4, 4) and the 16-pixel badge covers its upper corner, spanning x from 18
// to 34 in a left-to-right layout. The badge radius of 8 is half its size, which makes it round.
// Both are positioned by hand, without a layout.
CustomerTabIcon::CustomerTabIcon(MaterialIcon::Glyph glyph, int count, QWidget *parent) : QWidget(parent)
{
    setFixedSize(34, 28);
    auto *icon = MaterialIcon::label(glyph, 22, ColorManager::mainColorDark, this);
    icon->move(4, 4);
    _badge = new PlainLabel(this);
    _badge->setObjectName(QStringLiteral("badge"));
    _badge->setAlignment(Qt::AlignCenter);
    _badge->setFixedSize(16, 16);
    _badge->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; border-radius: 8px;"
                                         " font-size: 9px; font-weight: bold; }")
                              .arg(ColorManager::mainColor.name()));
    // Without an explicit hide the badge would appear together with the icon, and badge() would
    // report it although the count is 0.
    _badge->hide();
    setCount(count);
}

// The previous count decides between sliding and plain placing. From 0 to 3 the badge is shown and
// slides up; from 3 to 5 only its text and position are set; from 5 to 0 it is hidden, so the next
// rise slides again.
void CustomerTabIcon::setCount(int count)
{
    const int before = _count;
    _count = count;
    if (count < 1) {
        _badge->hide();
        return;
    }
    _badge->setText(QString::number(count));
    // No layout mirrors the badge, so the corner is worked out here: x is 34 - 16 = 18 from left
    // to right, and 0 from right to left.
    const bool mirrored = layoutDirection() == Qt::RightToLeft;
    const QPoint corner(mirrored ? 0 : width() - _badge->width(), 0);
    if (before >= 1) {
        _badge->move(corner);
        return;
    }
    _badge->show();
    // The slide starts half the icon's height lower, at y = 28 / 2 = 14, and ends at y = 0. The
    // animation is a child of the badge and deletes itself when it stops, so nobody has to keep a
    // pointer to it.
    auto *slide = new QPropertyAnimation(_badge, "pos", _badge);
    slide->setDuration(250);
    slide->setStartValue(corner + QPoint(0, height() / 2));
    slide->setEndValue(corner);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

// The parameter is moved into _customer, so the body has to read the member. The invoice totals
// start with zeros and an empty due date, which gives the first draw of the summary something to
// read before the totals arrive. The province look-up is created here because the address blocks
// built in _buildDetails share it.
CustomerDetailsScreen::CustomerDetailsScreen(Json::Object customer, QWidget *parent)
    : QWidget(parent), _customer(std::move(customer)),
      _token(storedToken()), _invoiceTotals{{"total_due", 0},
                                            {"total_due_this_invoice", 0},
                                            {"total_due_from_previous_invoice", 0},
                                            {"invoice_due_date", ""}},
      _provinceLookup(new ProvinceLookup(this))
{
    setObjectName(QStringLiteral("CustomerDetailsScreen"));
    setAutoFillBackground(true);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    // The edit page's factory captures its own copy of the record, so it does not depend on the
    // lifetime of this screen.
    const Json::Object record = _customer;
    page->addWidget(new DetailsAppBar([record] { return new CustomerEditScreen(record); },
                                      [] { return new CustomerViewScreen; }, titleOf(_customer), std::nullopt, this));

    _tabs = new QTabWidget(this);
    _tabs->setObjectName(QStringLiteral("tabs"));
    _tabs->setUsesScrollButtons(true);
    _tabs->tabBar()->setExpanding(false);
    _tabs->setStyleSheet(QStringLiteral("QTabWidget::pane { border: none; } QTabWidget::tab-bar { alignment: center; }"
                                        "QTabBar::tab { padding: 10px 16px; border: none; color: #757575; }"
                                        "QTabBar::tab:selected { color: %1; border-bottom: 3px solid %1; }")
                             .arg(ColorManager::mainColor.name()));
    page->addWidget(_tabs, 1);

    // The look-ups, the loaders and the totals start together; none is awaited.
    getServices();
    // Neither this call nor getServices() is awaited, so a slow or failing look-up does not hold
    // up the building of the page.
    fetchCountries();
    const QString id = text(_customer, "id");
    // Makes a list model whose rows are limited to those where the given field equals the given
    // value. The badge update is connected here for all four models; the redraw of each tab body
    // is connected separately below.
    const auto bound = [this](const char *model, const char *field, const QString &value) {
        GenericDataFetcher::Scope scope;
        scope.fieldId = QLatin1String(field);
        scope.valueFieldId = value;
        auto *pages = new ListPageModel(this, QLatin1String(model), scope);
        connect(pages, &ListPageModel::stateChanged, this, &CustomerDetailsScreen::_showBadges);
        return pages;
    };
    _notes = bound("CustomerNote", "customer_id", id);
    _invoices = bound("CustomerInvoice", "Customer_id", id);
    _services = bound("CustomerService", "Customer_id", id);
    // Tickets are matched by their creator, so this model is bound to the record's "user_id" and
    // not to its "id" like the other three.
    _tickets = bound("CustomerTicket", "Creator_id", text(_customer, "user_id"));
    connect(_invoices, &ListPageModel::stateChanged, this, &CustomerDetailsScreen::_showInvoices);
    connect(_notes, &ListPageModel::stateChanged, this, &CustomerDetailsScreen::_showNotes);
    connect(_tickets, &ListPageModel::stateChanged, this, &CustomerDetailsScreen::_showTickets);
    connect(_services, &ListPageModel::stateChanged, this, &CustomerDetailsScreen::_showServices);

    // This order has to agree with bodies[] below and with the tab numbers in _showBadges: 1
    // notes, 3 tickets, 4 services, 5 invoices. Moving a tab means changing all three places.
    const struct {
        const char *label;
        MaterialIcon::Glyph icon;
    } tabs[] = {{"Models.FaxGroup.details", MaterialIcon::info},
                {"Models.CustomerNote.notes", MaterialIcon::note},
                {"Models.Customer.account_summary", MaterialIcon::accountBalance},
                {"Resources.Labels.tickets", MaterialIcon::confirmationNumber},
                {"Resources.Labels.customerServices", MaterialIcon::miscellaneousServices},
                {"Resources.Labels.customerInvoices", MaterialIcon::receipt}};
    const auto scrolling = [](const char *name) {
        const ScrollColumn tab = scrollColumn(nullptr, 16, 10);
        tab.area->setObjectName(QLatin1String(name));
        tab.area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        return tab;
    };
    const ScrollColumn details = scrolling("detailsTab");
    _detailsTab = details.area;
    _buildDetails(details.column);
    const ScrollColumn summary = scrolling("summaryTab");
    _summaryTab = summary.area;
    _summarySlot = summary.column;
    const ScrollColumn invoices = scrolling("invoicesTab");
    _invoicesTab = invoices.area;
    _invoicesSlot = invoices.column;
    // _buildRecordTab returns the tab page and writes the layout for its rows through the second
    // argument. The _show methods called further down need that slot.
    _notesTab = _buildRecordTab("notesTab", &_notesSlot);
    _ticketsTab = _buildRecordTab("ticketsTab", &_ticketsSlot);
    _servicesTab = _buildRecordTab("servicesTab", &_servicesSlot);
    QWidget *bodies[] = {_detailsTab, _notesTab, _summaryTab, _ticketsTab, _servicesTab, _invoicesTab};
    for (int tab = 0; tab < 6; ++tab) {
        _tabs->addTab(bodies[tab], translated(tabs[tab].label));
        CustomerTabIcon *icon = _buildBadgeIcon(0, tabs[tab].icon);
        // The icon is created without a parent; the tab bar becomes its parent here and owns it
        // from then on. _tabIcons only keeps pointers for later count updates.
        _tabs->tabBar()->setTabButton(tab, QTabBar::LeftSide, icon);
        _tabIcons.append(icon);
    }
    _tabs->setCurrentIndex(0);
    // This first draw happens before any loader is initialized, and it needs the slots assigned
    // above.
    _showSummary();
    _showInvoices();
    _showNotes();
    _showTickets();
    _showServices();

    // Initialized last, after the stateChanged connections and the tab icons exist, so that no
    // change of state is missed by the badges or the tab bodies.
    for (ListPageModel *pages : {_notes, _invoices, _services})
        pages->loader().initialize();
    // A customer without a portal user has created no tickets.
    if (present(_customer, "user_id"))
        _tickets->loader().initialize();
    // The province list belongs to a country, so the country's code is what gets sent. Without a
    // province on the record there is no name to look up and the request is skipped.
    if (present(_customer, "prov"))
        fetchProvinces(text(_customer, "country"));
    _fetchInvoiceTotalDue();
}

// Disposes the loaders while the members are still intact; child objects are deleted only later,
// in the base class destructor. The tickets loader is disposed even when it was never initialized,
// as for a customer without a "user_id".
CustomerDetailsScreen::~CustomerDetailsScreen()
{
    for (ListPageModel *pages : {_services, _tickets, _notes, _invoices})
        pages->loader().dispose();
}

GenericDataFetcher &CustomerDetailsScreen::dataFetcherNotes() const
{
    return _notes->loader();
}

GenericDataFetcher &CustomerDetailsScreen::dataFetcherInvoices() const
{
    return _invoices->loader();
}

GenericDataFetcher &CustomerDetailsScreen::dataFetcherServices() const
{
    return _services->loader();
}

GenericDataFetcher &CustomerDetailsScreen::dataFetcherTickets() const
{
    return _tickets->loader();
}

// ---- start-up calls ----

QCoro::Task<> CustomerDetailsScreen::getServices()
{
    QPointer<CustomerDetailsScreen> self(this);
    const QString key = QStringLiteral("ServiceF0P1");
    const Json::Object query{{"page", 1}, {"model", "Service"}};
    // The token is copied into the coroutine's frame, so the request does not reach into the
    // screen if that is closed while waiting.
    const QString token = _token;
    const Json::Object answer = co_await CrudApi::getData(key, query, token);
    if (!self)
        co_return;
    // Two shapes of answer are accepted: a page object, {"data": {"data": [...]}}, and a plain
    // list, {"data": [...]}. Anything else leaves the rows empty, and unlike the country and
    // province look-ups, this empty result replaces what was stored before.
    const Json::Value *data = answer.if_contains("data");
    Json::Array rows;
    if (const Json::Object *page = data ? data->if_object() : nullptr) {
        if (const Json::Array *list = Json::array(*page, "data"))
            rows = *list;
    } else if (const Json::Array *list = data ? data->if_array() : nullptr) {
        rows = *list;
    }
    _serviceRows = std::move(rows);
    _showServices();
}

QCoro::Task<> CustomerDetailsScreen::fetchCountries()
{
    // Once the await returns, members may be touched only if this pointer is still set; it becomes
    // null when the screen is destroyed.
    QPointer<CustomerDetailsScreen> self(this);
    GetListApi::LookupRequest request;
    request.endpoint = QStringLiteral("getCountries");
    request.sendsContentType = true;
    const GetListApi::LookupOutcome outcome = co_await GetListApi::lookup(std::move(request));
    if (!self)
        co_return;
    // Without a list that read, the countries stay as they were and the shown place names are not
    // redrawn.
    if (std::optional<Json::Array> items = itemsRead(outcome, "Error fetching countries:")) {
        _countries = std::move(*items);
        _showPlaces();
    }
}

// The country is taken by value because the constructor passes a temporary. A reference parameter
// would dangle as soon as the coroutine suspends.
QCoro::Task<> CustomerDetailsScreen::fetchProvinces(QString country)
{
    QPointer<CustomerDetailsScreen> self(this);
    GetListApi::LookupRequest request;
    request.endpoint = QStringLiteral("getProvinces");
    request.body = Json::Object{{"countryCode", Json::fromQString(country)}};
    request.sendsContentType = true;
    const GetListApi::LookupOutcome outcome = co_await GetListApi::lookup(std::move(request));
    if (!self)
        co_return;
    if (std::optional<Json::Array> items = itemsRead(outcome, "Error fetching provinces:")) {
        _provinces = std::move(*items);
        _showPlaces();
    }
}

QString CustomerDetailsScreen::getCountryName(const QString &id) const
{
    return nameOf(_countries, id);
}

QString CustomerDetailsScreen::getProvName(const QString &id) const
{
    return nameOf(_provinces, id);
}

// ---- record rules ----

QString CustomerDetailsScreen::titleOf(const Json::Object &record)
{
    if (present(record, "organization_name"))
        return text(record, "organization_name");
    if (present(record, "name"))
        return text(record, "name");
    return translated("Models.FaxGroup.details");
}

// The separator ends in a blank and the account id brings its own, so organisation "Org" with
// account "4000" gives "Org -  4000" with two blanks. Without an organisation the result is "
// 4000", and without an account id the dash stays at the end.
QString CustomerDetailsScreen::headerOf(const Json::Object &record)
{
    const QString organisation = text(record, "organization_name");
    QString header = organisation.isEmpty() ? QString() : organisation + QStringLiteral(" - ");
    if (present(record, "account_id"))
        header += QLatin1Char(' ') + text(record, "account_id");
    return header;
}

// ---- the details tab ----

void CustomerDetailsScreen::_buildDetails(QVBoxLayout *column)
{

    QLabel *header = CustomerDetailsView::label(headerOf(_customer), 20, QFont::Bold, "header");
    column->addWidget(new CustomContainerBorder(ColorManager::primaryBTNColorYellow, CrossAxisAlignment::stretch,
                                                std::nullopt, header));

    column->addWidget(heading("Models.Customer.is_business"));
    auto *business = new QHBoxLayout;
    business->addWidget(
        box(translated("Models.Customer.organization_name"), textOr(_customer, "organization_name", "N/A")), 1);
    business->addWidget(box(translated("Models.Customer.department"), textOr(_customer, "department", "N/A")), 1);
    business->addWidget(tick(Json::isOn(_customer, "is_business"), "isBusiness"));
    column->addLayout(business);

    column->addWidget(heading("Resources.Sections.contact_information"));
    column->addWidget(box(translated("Models.Customer.name"), text(_customer, "name")));
    column->addWidget(box(translated("Models.Customer.email"), text(_customer, "email")));
    const QString phone = text(_customer, "phone");
    // The send button is built only for a non-empty number; otherwise box() gets a null end widget
    // and shows the value alone. The fax box follows the same rule.
    column->addWidget(box(translated("Models.Customer.phone"), phone,
                          phone.isEmpty() ? nullptr : new SendSmsUsingNumberWidget(phone, QStringLiteral("customer"))));
    const QString fax = text(_customer, "fax_number");
    column->addWidget(box(translated("Models.Customer.fax_number"), fax,
                          fax.isEmpty() ? nullptr : new SendFaxUsingNumberWidget(fax, QStringLiteral("customers"))));

    column->addWidget(heading("Models.Customer.other_contacts"));
    column->addWidget(_buildEntries("otherContacts", "other_contacts", [](const Json::Object &contact) {
        return new CustomerDetailsView::ContactPersonWidget(contact);
    }));

    column->addWidget(heading("Resources.Sections.address_information"));
    column->addWidget(box(translated("Models.Customer.unit"), text(_customer, "unit")));
    column->addWidget(box(translated("Models.Customer.city"), text(_customer, "city")));
    column->addWidget(box(translated("Models.Customer.address"), text(_customer, "address")));
    QWidget *country = box(translated("Models.Customer.country"), QString());
    country->setObjectName(QStringLiteral("countryBox"));
    // box() names its value label "value", and this search depends on that name. The label is kept
    // because the country's name may arrive long after the box is built; the province box works
    // the same way.
    _countryValue = country->findChild<QLabel *>(QStringLiteral("value"));
    column->addWidget(country);
    QWidget *province = box(translated("Models.Customer.prov"), QString());
    province->setObjectName(QStringLiteral("provinceBox"));
    _provinceValue = province->findChild<QLabel *>(QStringLiteral("value"));
    column->addWidget(province);
    column->addWidget(box(translated("Models.Customer.postal"), text(_customer, "postal")));
    // Fills both boxes from whatever has been loaded so far. The look-ups call _showPlaces again
    // when their lists arrive.
    _showPlaces();

    column->addWidget(heading("Models.Customer.other_addresses"));
    // The address blocks share one province look-up owned by the screen, where each block would
    // otherwise need its own.
    column->addWidget(_buildEntries("otherAddresses", "other_addresses", [this](const Json::Object &address) {
        return new CustomerDetailsView::AddressWidget(address, _provinceLookup);
    }));

    column->addWidget(heading("Resources.Sections.advanced_information"));
    auto *language = new QHBoxLayout;
    language->addWidget(MaterialIcon::label(MaterialIcon::language, 22, ColorManager::mainColorDark));
    QWidget *languageBox = box(std::nullopt, languageName(_customer));
    languageBox->setObjectName(QStringLiteral("languageBox"));
    language->addWidget(languageBox, 1);
    column->addLayout(language);
    column->addWidget(_buildBilling());
    column->addWidget(_buildOnlineAccess());
    column->addStretch();
}

// Draws one block per object in the list and skips entries of other types. The empty text depends
// on the length of the list alone, not on how many entries could be drawn.
QWidget *CustomerDetailsScreen::_buildEntries(const char *name, std::string_view key,
                                              const std::function<QWidget *(const Json::Object &)> &block)
{
    auto *entries = new QWidget;
    entries->setObjectName(QLatin1String(name));
    auto *column = new QVBoxLayout(entries);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // A missing list is shown as an empty one.
    const Json::Array *list = Json::array(_customer, key);
    if (!list || list->empty())
        column->addWidget(emptyText());
    // The conditional yields a copy of the list that lives only as long as the loop. A block must
    // therefore copy what it keeps of its map: ContactPersonWidget copies the texts and
    // AddressWidget takes the map by value.
    for (const Json::Value &entry : list ? *list : Json::Array()) {
        if (const Json::Object *map = entry.if_object())
            column->addWidget(block(*map));
    }
    return entries;
}

// The value becomes the last part of a translation key, so "monthly" looks up
// "Resources.Selects.monthly". It has to be the raw value of the record, not a text already
// translated.
QLabel *CustomerDetailsScreen::_buildBillingFrequency(const QString &value)
{
    return CustomerDetailsView::label(AppTranslations::tr(QStringLiteral("Resources.Selects.") + value), 14,
                                      QFont::Bold, "billingFrequency");
}

QWidget *CustomerDetailsScreen::_buildBilling()
{
    auto *block = new QWidget;
    block->setObjectName(QStringLiteral("billing"));
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // One non-empty value among the four is enough to show the section. Billing that is switched
    // off is therefore still shown if, for instance, a start date is stored.
    bool billing = false;
    for (const char *key : {"billing_frequency", "billing_start_date", "billing_end_date", "activate"})
        billing = billing || !text(_customer, key).isEmpty();
    if (!billing) {
        QLabel *none = heading("Resources.Sections.empty");
        none->setObjectName(QStringLiteral("noBilling"));
        column->addWidget(none);
        return block;
    }
    column->addWidget(heading("Resources.Sections.billing"));
    const bool active = Json::isOn(_customer, "activate");
    const QString start = textOr(_customer, "billing_start_date", QStringLiteral("N/A"));
    // Active billing shows both ends of the period, with "N/A" for a missing one. Inactive billing
    // shows just the start date, and nothing at all when there is none.
    const QString subtitle = active ? QStringLiteral("From    ") + start + QStringLiteral("   to    ") +
                                          textOr(_customer, "billing_end_date", QStringLiteral("N/A"))
                                    : text(_customer, "billing_start_date");
    auto *inner = new QWidget;
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(tick(active, "activate"), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->addWidget(_buildBillingFrequency(textOr(_customer, "billing_frequency", QStringLiteral("N/A"))));
    texts->addWidget(CustomerDetailsView::label(subtitle, 13, QFont::Normal, "billingPeriod"));
    row->addLayout(texts, 1);
    column->addWidget(new CustomContainerBorder(ColorManager::primaryBTNColorYellow, CrossAxisAlignment::stretch,
                                                std::nullopt, inner));
    return block;
}

// Without remote access one line of text replaces the whole section, which is why the tick further
// down can be set to true outright. The password mask is 21 asterisks whatever is stored, so its
// length does not follow the password's.
QWidget *CustomerDetailsScreen::_buildOnlineAccess()
{
    auto *block = new QWidget;
    block->setObjectName(QStringLiteral("onlineAccess"));
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (!Json::isOn(_customer, "remote_access")) {
        column->addWidget(
            CustomerDetailsView::label(QStringLiteral("No Online Access"), 14, QFont::Bold, "noOnlineAccess"));
        return block;
    }
    column->addWidget(heading("Resources.Sections.onlineAccess"));
    auto *inner = new QWidget;
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(tick(true, "remoteAccess"));
    QWidget *username = box(translated("Models.Customer.username"), textOr(_customer, "username", "N/A"));
    username->setObjectName(QStringLiteral("usernameBox"));
    // The password is never shown, only whether there is one.
    QWidget *password =
        box(translated("Models.Customer.password"),
            text(_customer, "password").isEmpty() ? QStringLiteral("N/A") : QString(21, QLatin1Char('*')));
    password->setObjectName(QStringLiteral("passwordBox"));
    // With an ignored width hint the boxes are sized by stretch alone, 2 : 2 : 1 with the trailing
    // space. Of 500 free pixels they get about 200 each, and a long username cannot squeeze the
    // password box.
    for (QWidget *half : {username, password}) {
        half->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(half, 2);
    }
    row->addStretch(1);
    column->addWidget(new CustomContainerBorder(ColorManager::primaryBTNColorYellow, CrossAxisAlignment::stretch,
                                                std::nullopt, inner));
    return block;
}

// Safe to call at any stage of building, since a label that has not been made yet is skipped. A
// place id on the record reads "Unknown" until its list is loaded; a record without one shows an
// empty box.
void CustomerDetailsScreen::_showPlaces()
{
    if (_countryValue)
        _countryValue->setText(present(_customer, "country") ? getCountryName(text(_customer, "country")) : QString());
    if (_provinceValue)
        _provinceValue->setText(present(_customer, "prov") ? getProvName(text(_customer, "prov")) : QString());
}

// ---- the tab bar ----

CustomerTabIcon *CustomerDetailsScreen::_buildBadgeIcon(int count, MaterialIcon::Glyph icon)
{
    return new CustomerTabIcon(icon, count);
}

// Runs on a state change of any of the four models and refreshes all four badges. Repeating an
// unchanged count is harmless, because setCount slides the badge only when it rises from below 1.
void CustomerDetailsScreen::_showBadges()
{
    // A state change may come before the constructor has added all the icons, and at() below
    // requires the index to exist.
    if (_tabIcons.size() < 6)
        return;
    // The numbers are tab positions. Details and account summary, tabs 0 and 2, have no list
    // behind them and keep a count of 0. The count is the number of rows the loader holds at that
    // moment.
    const std::pair<int, ListPageModel *> counted[] = {{1, _notes}, {3, _tickets}, {4, _services}, {5, _invoices}};
    for (const auto &[tab, pages] : counted)
        _tabIcons.at(tab)->setCount(int(pages->loader().rows().size()));
}
