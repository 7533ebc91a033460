/*
 * Shows one vendor record as a scrolling page: contact, further contacts, addresses and, at the
 * end, the vendor's invoices. All but the invoices are drawn once from the record held by the
 * screen. The invoices come from a page model limited to this vendor, and each change of its state
 * rebuilds their block inside a slot that stays in place. Creating or editing an invoice gets a
 * callback that reads the list from the server again, and that read leads back to the same
 * rebuilding. The helpers at the top give the sections their common look.
 */
#include "modules/vendors/vendor_details_screen.h"

#include "core/translations/app_translations.h"
#include "modules/vendors/invoice_card.h"
#include "modules/vendors/vendor_edit_screen.h"
#include "modules/vendors/vendor_invoice_body.h"
#include "modules/vendors/vendor_invoice_create_screen.h"
#include "modules/vendors/vendor_view_screen.h"
#include "platform/leading_edge.h"
#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "shared/components/app_bars/details_app_bar.h"
#include "shared/components/dialogs.h"
#include "shared/components/form_page.h"
#include "shared/components/navigation.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/list_page_model.h"
#include "widgets/actions/send_fax_using_number_widget.h"
#include "widgets/actions/send_sms_using_number_widget.h"
#include "widgets/address/province_lookup.h"
#include "widgets/container/custom_container_border.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>

namespace {

QString translated(const char *key)
{
    return AppTranslations::tr(QLatin1String(key));
}

QString text(const Json::Object &record, std::string_view key)
{
    return VendorInvoiceBody::storedText(record, key);
}

QLabel *plain(const QString &content, int size, int weight, const char *name)
{
    auto *label = new QLabel(content);
    label->setObjectName(QLatin1String(name));
    // Record values go through here, so markup in them is shown as typed; by default a QLabel
    // would guess the format and could render it.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(FormPage::dmSans(size, weight));
    alignToLeadingEdge(label);
    return label;
}

QLabel *heading(const QString &content)
{
    return plain(content, 16, QFont::Bold, "heading");
}

// A bordered box titled with the label over the value, with an action at the far end.
QWidget *box(const QString &label, const QString &value, bool bold = false, QWidget *end = nullptr)
{
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    QLabel *shown = plain(value, 14, bold ? QFont::Bold : QFont::Normal, "value");
    // Lets the user select a value with the mouse and copy it.
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(shown, 1);
    if (end)
        row->addWidget(end, 0, Qt::AlignVCenter);
    return new CustomContainerBorder(ColorManager::gray, CrossAxisAlignment::stretch, label, content);
}

// The full-width box of a section with nothing in it.
QWidget *emptyBox()
{
    QLabel *empty = plain(translated("Resources.Sections.empty"), 14, QFont::Normal, "emptyText");
    empty->setAlignment(Qt::AlignCenter);
    empty->setStyleSheet(QStringLiteral("color: grey;"));
    auto *shown = new CustomContainerBorder(ColorManager::gray, CrossAxisAlignment::stretch, std::nullopt, empty);
    shown->setObjectName(QStringLiteral("emptyBox"));
    return shown;
}

QVBoxLayout *column(QWidget *owner, int spacing = 8)
{
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// Takes translation keys, not finished labels, and compares `boldKey` with the key itself, so the
// bold box is found in whatever language is shown.
void addBoxes(QVBoxLayout *layout, const QList<QPair<QString, QString>> &values, const QString &boldKey = {})
{
    for (const auto &[key, value] : values)
        layout->addWidget(box(AppTranslations::tr(key), value, key == boldKey));
}

// The blocks of one list of the record, or the empty box.
QWidget *entries(const Json::Object &record, std::string_view key,
                 const std::function<QWidget *(const Json::Object &)> &block)
{
    auto *shown = new QWidget;
    QVBoxLayout *layout = column(shown, 16);
    const Json::Array *list = Json::array(record, key);
    // Counts what was really drawn, not the length of the list: a list such as [null, "x"] has two
    // entries but no object, and so still gets the empty box.
    bool any = false;
    if (list) {
        for (const Json::Value &entry : *list) {
            if (entry.is_object()) {
                layout->addWidget(block(entry.get_object()));
                any = true;
            }
        }
    }
    if (!any)
        layout->addWidget(emptyBox());
    return shown;
}

// The pointer is taken by value and so lives in the coroutine itself. It turns null when the
// loader is destroyed, and a reload asked for after the screen has closed then does nothing.
QCoro::Task<> reloadInvoices(QPointer<GenericDataFetcher> loader)
{
    // The stored page would answer a cache-first read without the new invoice.
    if (loader)
        co_await loader->fetchData(GenericDataFetcher::PageRead::Server);
}

} // namespace

namespace VendorDetailsView {

ContactPersonWidget::ContactPersonWidget(const Json::Object &contact, QWidget *parent) : QWidget(parent)
{
    // Fixes the order of the boxes. Each key serves twice, as the end of the label's translation
    // key ("Models.Customer.email") and as the key read from the contact.
    for (const char *key : {"name", "email", "phone"})
        _values.append({QStringLiteral("Models.Customer.") + QLatin1String(key), text(contact, key)});
    addBoxes(column(this), _values);
}

AddressWidget::AddressWidget(Json::Object address, ProvinceLookup *lookup, QWidget *parent)
    : ProvinceNamedAddress(std::move(address), lookup, parent)
{
    // The first drawing starts here and not in the base class, because a virtual call made from a
    // base constructor would not reach this class's `_draw`.
    _redraw();
}

void AddressWidget::_draw(QVBoxLayout *column, const QList<QPair<QString, QString>> &values)
{
    // Only the province box is bold.
    addBoxes(column, values, QStringLiteral("Models.Customer.prov"));
}

} // namespace VendorDetailsView

VendorDetailsScreen::VendorDetailsScreen(Json::Object vendor, QWidget *parent)
    : QWidget(parent), _vendor(std::move(vendor))
{
    setObjectName(QStringLiteral("VendorDetailsScreen"));
    setAutoFillBackground(true);
    // Changes the family on a copy of the current font, so size and weight stay as they were.
    QFont family = font();
    family.setFamily(QStringLiteral("DMSans"));
    setFont(family);

    GenericDataFetcher::Scope scope;
    scope.fieldId = QStringLiteral("vendor_id");
    // Reads the id out of `_vendor`, which the initializer list has already filled. The scope has
    // to be complete before the model is created with it.
    scope.valueFieldId = vendorId();
    // Has to exist before anything calls `dataFetcher()`, which goes through this model without a
    // null check.
    _invoices = new ListPageModel(this, QStringLiteral("VendorInvoices"), scope);
    _provinceLookup = new ProvinceLookup(this);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    // A copy for the edit button's function, which therefore needs nothing from the screen. Each
    // press builds a new edit form from the record as it was when this page opened.
    const Json::Object record = _vendor;
    page->addWidget(new DetailsAppBar([record] { return new VendorEditScreen(record); },
                                      [] { return new VendorViewScreen; }, translated("Models.FaxGroup.details"),
                                      std::nullopt, this));

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("detailsScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *body = new QWidget;
    QVBoxLayout *sections = column(body, 16);
    // Replaces the zero margins that `column` has just set.
    sections->setContentsMargins(16, 16, 16, 16);
    sections->addWidget(heading(translated("Resources.Sections.contact_information")));
    sections->addWidget(_buildContact());
    sections->addWidget(heading(translated("Resources.Sections.additional_contact_information_description")));
    sections->addWidget(_buildOtherContacts());
    sections->addWidget(heading(translated("Resources.Sections.address_information")));
    sections->addWidget(_buildAddress());
    sections->addWidget(heading(translated("Resources.Sections.address_information")));
    sections->addWidget(_buildOtherAddresses());
    sections->addWidget(_buildInvoicesHeading());
    // Reserves the place of the invoices below their heading. Only the content inside it is
    // exchanged later, so the rest of the page is not laid out anew by hand.
    auto *invoices = new QWidget(body);
    _invoicesSlot = column(invoices, 0);
    sections->addWidget(invoices);
    // Takes up the spare height, so that a short page keeps its sections together at the top.
    sections->addStretch(1);
    scroll->setWidget(body);
    page->addWidget(scroll, 1);

    // The order matters: the signal is connected and the present state drawn before loading
    // starts, so a change that comes during `initialize()` already finds its listener and its
    // slot.
    connect(_invoices, &ListPageModel::stateChanged, this, &VendorDetailsScreen::_showInvoices);
    _showInvoices();
    dataFetcher().initialize();
}

VendorDetailsScreen::~VendorDetailsScreen()
{
    // The model is a child of this screen and is deleted only after this body, by the QObject
    // base, so its loader can still be reached here.
    dataFetcher().dispose();
}

QString VendorDetailsScreen::vendorId() const
{
    // The one source of the id, used both to limit the invoice list and to create a new invoice,
    // so the two agree.
    return text(_vendor, "id");
}

GenericDataFetcher &VendorDetailsScreen::dataFetcher() const
{
    return _invoices->loader();
}

QList<InvoiceCard *> VendorDetailsScreen::invoiceCards() const
{
    // Searches the content now on display, at any depth, since each card sits inside a frame. The
    // pointers hold only until the next `_showInvoices()`, which deletes the cards.
    return _invoicesContent ? _invoicesContent->findChildren<InvoiceCard *>() : QList<InvoiceCard *>();
}

bool VendorDetailsScreen::showsInvoicesEmpty() const
{
    // Looks only within the invoices' content, because the sections for other contacts and other
    // addresses can show a box of the same name.
    return _invoicesContent && _invoicesContent->findChild<QWidget *>(QStringLiteral("emptyBox"));
}

bool VendorDetailsScreen::showsInvoicesBusy() const
{
    // Depends on the object name of the widget that `_showInvoices()` adds when the loader has an
    // error.
    return _invoicesContent && _invoicesContent->findChild<QWidget *>(QStringLiteral("rateLimitDialog"));
}

QWidget *VendorDetailsScreen::_buildContact()
{
    auto *shown = new QWidget;
    QVBoxLayout *layout = column(shown);
    layout->addWidget(box(translated("Models.VendorForm.name"), text(_vendor, "name")));
    layout->addWidget(box(translated("Models.Customer.email"), text(_vendor, "email")));
    // Read once, so the number shown in the box is the same one that its message button is given;
    // the fax number below is handled likewise.
    const QString phone = text(_vendor, "phone");
    layout->addWidget(box(translated("Models.Customer.phone"), phone, true,
                          new SendSmsUsingNumberWidget(phone, QStringLiteral("vendor"))));
    const QString fax = text(_vendor, "fax_number");
    layout->addWidget(box(translated("Models.Customer.fax_number"), fax, true,
                          new SendFaxUsingNumberWidget(fax, QStringLiteral("vendors"))));
    return shown;
}

QWidget *VendorDetailsScreen::_buildOtherContacts()
{
    // Each object in the list becomes a block of three boxes, and `entries` supplies the empty box
    // when there is none.
    return entries(_vendor, "other_contacts",
                   [](const Json::Object &contact) { return new VendorDetailsView::ContactPersonWidget(contact); });
}

QWidget *VendorDetailsScreen::_buildAddress()
{
    auto *shown = new QWidget;
    QVBoxLayout *layout = column(shown);
    // The stored codes as they are: the main address looks nothing up.
    for (const char *key : {"unit", "address", "city", "prov", "country", "postal"})
        layout->addWidget(
            box(AppTranslations::tr(QStringLiteral("Models.Customer.") + QLatin1String(key)), text(_vendor, key)));
    return shown;
}

QWidget *VendorDetailsScreen::_buildOtherAddresses()
{
    // All further addresses share this one lookup, which belongs to the screen and so lives as
    // long as their widgets. The block function is used only while `entries` runs.
    ProvinceLookup *lookup = _provinceLookup;
    return entries(_vendor, "other_addresses", [lookup](const Json::Object &address) {
        return new VendorDetailsView::AddressWidget(address, lookup);
    });
}

QWidget *VendorDetailsScreen::_buildInvoicesHeading()
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // The stretch of 1 gives the heading all the spare width and pushes the add button to the far
    // end.
    layout->addWidget(heading(translated("Resources.Tabs.invoices")), 1);
    _addInvoice = new QToolButton(row);
    _addInvoice->setObjectName(QStringLiteral("addInvoice"));
    _addInvoice->setAutoRaise(true);
    _addInvoice->setCursor(Qt::PointingHandCursor);
    _addInvoice->setIcon(MaterialIcon::icon(MaterialIcon::add, 24, ColorManager::mainColorDark));
    _addInvoice->setIconSize(QSize(24, 24));
    connect(_addInvoice, &QToolButton::clicked, this, &VendorDetailsScreen::openInvoiceCreate);
    layout->addWidget(_addInvoice);
    return row;
}

void VendorDetailsScreen::openInvoiceCreate()
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    // Created only once a navigator is known: the form has no parent yet, and one made before the
    // check would be left without an owner when there is nowhere to open it.
    auto *form = new VendorInvoiceCreateScreen(vendorId(), _invoicesReload());
    navigator->open(form);
    slideInFromBottom(form);
}

VendorInvoiceFormFrame::OnSaved VendorDetailsScreen::_invoicesReload()
{
    // Guards the loader instead of capturing the screen, because a form can still hold this
    // callback after the screen is gone. The returned function passes the pointer on by value, so
    // the running reload does not depend on the function object either.
    const QPointer<GenericDataFetcher> loader(&dataFetcher());
    return [loader] { return reloadInvoices(loader); };
}

// Builds the invoice block from nothing at each state change instead of updating cards in place.
// Pointers to earlier cards or frames must not be kept across a call.
void VendorDetailsScreen::_showInvoices()
{
    // Deleting the old content also takes it out of the slot's layout, with its cards and frames,
    // so the slot holds a single block after the new one is added at the end.
    delete _invoicesContent;
    auto *content = new QWidget;
    _invoicesContent = content;
    QVBoxLayout *layout = column(content, 0);
    const GenericDataFetcher &loader = dataFetcher();
    if (loader.rows().empty())
        layout->addWidget(emptyBox());
    // An error takes the place of the cards, even when the loader still holds rows from an earlier
    // read.
    if (loader.error()) {
        layout->addWidget(rateLimitDialog(this));
    } else {
        for (const Json::Value &row : loader.rows()) {
            if (!row.is_object())
                continue;
            auto *frame = new QFrame(content);
            frame->setObjectName(QStringLiteral("invoiceFrame"));
            // The `#invoiceFrame` selector keeps the border on this frame; a rule without it would
            // be inherited by the labels and other frames inside the card.
            frame->setStyleSheet(QStringLiteral("#invoiceFrame { border: 1px solid %1; border-radius: 12px; }")
                                     .arg(ColorManager::gray.name()));
            auto *inner = column(frame, 0);
            // The card takes its record by value, so it keeps its own copy and does not depend on
            // the loader's rows, which a reload may replace.
            inner->addWidget(new InvoiceCard(row.get_object(), _invoicesReload(), frame));
            // With 8 above and 8 below each frame, neighbouring invoices stand 16 apart, while the
            // first and last keep 8 at the edges.
            layout->addSpacing(8);
            layout->addWidget(frame);
            layout->addSpacing(8);
        }
    }
    _invoicesSlot->addWidget(content);
}
