/*
 * Shows the vendors one page at a time, as a table or as cards, and keeps the search box and the
 * busy block in step with the loader. The constructor builds app bar, search row and list frame,
 * then starts the loader held by the page model. Each stateChanged signal runs _redraw, which
 * picks the visible stack page and hands the loaded rows to the search box. Search results travel
 * back through the loader, so box and list share one source. Taps on rows and cards both end in
 * _openDetails.
 */
#include "modules/vendors/vendor_view_screen.h"

#include "core/translations/app_translations.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "modules/vendors/vendor_create_screen.h"
#include "modules/vendors/vendor_details_screen.h"
#include "modules/vendors/vendor_invoice_body.h"
#include "platform/app_session.h"
#include "platform/navigator.h"
#include "shared/components/app_bars/custom_screen_bar.h"
#include "shared/components/dialogs.h"
#include "shared/components/form_page.h"
#include "shared/components/list_frame.h"
#include "shared/components/screen_drawers.h"
#include "shared/components/search_field_with_filter.h"
#include "shared/components/shimmer_card.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/date_text.h"
#include "shared/utilities/list_page_model.h"
#include "widgets/formFields/text_custom_field.h"
#include "widgets/text/plain_label.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

const QString notAvailable = QStringLiteral("N/A");

// The key is read as Latin-1, so callers pass plain ASCII literals.
QString translated(const char *key)
{
    return AppTranslations::tr(QLatin1String(key));
}

// The value as text; "N/A" when absent or null.
QString shown(const Json::Object &vendor, std::string_view key)
{
    // A missing key gives a null pointer, so the pointer has to be tested before is_null() is
    // called on it.
    const Json::Value *value = vendor.if_contains(key);
    return value && !value->is_null() ? VendorInvoiceBody::valueText(value) : notAvailable;
}

// The stored moment in the pattern, as the server wrote it; "N/A" when unreadable.
QString moment(const Json::Object &vendor, std::string_view key, QStringView pattern)
{
    const Json::Value *value = vendor.if_contains(key);
    // get_string() below relies on this test: a number, a null or a missing key all leave here as
    // "N/A".
    if (!value || !value->is_string())
        return notAvailable;
    const QString text = DateText::reformat(Json::toQString(value->get_string()), pattern);
    return text.isEmpty() ? notAvailable : text;
}

// Given as a function to the app bar and the empty panel, so each call makes a fresh form. It has
// no parent until the caller places it.
QWidget *newVendorForm()
{
    return new VendorCreateScreen;
}

// A maxWidth of 0 means no limit, as the card's name uses it.
QLabel *cardText(const QString &text, int size, int weight, int maxWidth, QWidget *parent)
{
    auto *label = new ElidedLabel(text, parent);
    label->setFont(FormPage::dmSans(size, weight));
    if (maxWidth > 0)
        label->setMaximumWidth(maxWidth);
    return label;
}

} // namespace

// The texts are worked out once here, so a changed vendor needs a new card. Only the parity of
// index is kept: 0 and 2 are even, 1 and 3 odd.
VendorCard::VendorCard(const Json::Object &vendor, int index, std::function<void()> onTap, QWidget *parent)
    : QFrame(parent), _even(index % 2 == 0), _onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("vendorCard"));
    setCursor(Qt::PointingHandCursor);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(3);
    shadow->setOffset(0, 1);
    shadow->setColor(QColor(0, 0, 0, 60));
    setGraphicsEffect(shadow);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    _name = cardText(shown(vendor, "name"), 16, QFont::Bold, 0, this);
    _name->setObjectName(QStringLiteral("vendorName"));
    _name->setAlignment(Qt::AlignCenter);
    column->addWidget(_name);

    auto *contact = new QHBoxLayout;
    contact->setSpacing(8);
    // The width caps stop a long e-mail or phone from claiming the whole row, and the stretch
    // between them pushes the two to opposite ends.
    _email = cardText(shown(vendor, "email"), 12, QFont::Normal, 145, this);
    _email->setObjectName(QStringLiteral("vendorEmail"));
    _phone = cardText(shown(vendor, "phone"), 12, QFont::Normal, 140, this);
    _phone->setObjectName(QStringLiteral("vendorPhone"));
    contact->addWidget(_email);
    contact->addStretch(1);
    contact->addWidget(_phone);
    column->addLayout(contact);
    // Takes up the spare height, which keeps the creation day at the foot of the card.
    column->addStretch(1);

    _created = new PlainLabel(VendorViewScreen::createdDay(vendor), this);
    _created->setObjectName(QStringLiteral("vendorCreated"));
    _created->setFont(FormPage::dmSans(10));
    _created->setStyleSheet(QStringLiteral("color: grey;"));
    column->addWidget(_created, 0, Qt::AlignTrailing);
}

void VendorCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 1-pixel pen is centred on its path, so the box is inset by half a pixel. On a card 100
    // wide the path runs from 0.5 to 99.5 and the stroke covers 0 to 100, with nothing cut off.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor odd = ColorManager::secondColorWithOpacity;
    painter.setPen(QPen(_even ? ColorManager::mainColor : odd, 1));
    painter.setBrush(_even ? ColorManager::white : odd);
    painter.drawRoundedRect(box, 16, 16);
}

void VendorCard::mousePressEvent(QMouseEvent *event)
{
    // Pressing another button while the left one is held clears the flag, so that gesture no
    // longer counts as a tap.
    _pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void VendorCard::mouseReleaseEvent(QMouseEvent *event)
{
    // A tap needs press and release of the left button, with the release still inside the card;
    // dragging off the card cancels it.
    const bool tapped = _pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // The flag is reset before the callback, which may open another screen; no member is touched
    // after _onTap returns.
    _pressed = false;
    event->accept();
    if (tapped && _onTap)
        _onTap();
}

VendorViewScreen::VendorViewScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VendorViewScreen"));
    setAutoFillBackground(true);
    QFont family = font();
    family.setFamily(QStringLiteral("DMSans"));
    setFont(family);
    _pages = new ListPageModel(this, QStringLiteral("VendorForm"));

    _stack = new QStackedLayout(this);
    _content = new QWidget(this);
    auto *column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The callbacks below hold this guarded pointer, which turns null when the screen is
    // destroyed, so a late call does nothing.
    const QPointer<VendorViewScreen> self(this);
    _appBar = new CustomScreenBar(
        icon, Json::Value(), newVendorForm, true,
        [self] {
            if (self)
                self->dataFetcher().fetchData();
        },
        AppSession::instance().notificationCount(), _content);
    hostDrawers(this, _appBar, routeName);
    column->addWidget(_appBar);

    _searchRow = new QWidget(_content);
    auto *searchMargins = new QVBoxLayout(_searchRow);
    searchMargins->setContentsMargins(16, 8, 16, 0);
    _buildSearch();
    column->addWidget(_searchRow);
    column->addSpacing(8);

    ListFrameLayout layout;
    // The order must match the list returned by cells(): name, e-mail, phone, last update.
    layout.columns = {translated("Models.VendorForm.name"), translated("Models.Customer.email"),
                      translated("Models.Customer.phone"), translated("Models.FaxGroup.last_updated")};
    layout.cells = &VendorViewScreen::cells;
    // The tap handler copies the vendor, because the reference passed in need not outlive this
    // call.
    layout.cardAt = [this](const Json::Object &vendor, int index) -> QWidget * {
        const QPointer<VendorViewScreen> screen(this);
        return new VendorCard(vendor, index, [screen, vendor] {
            if (screen)
                screen->_openDetails(vendor);
        });
    };
    layout.onTap = [this](const Json::Object &vendor) { _openDetails(vendor); };
    layout.emptyPanel = [] {
        return new MessageNoDataScreen(QStringLiteral(":/") + icon, newVendorForm, QStringLiteral("Vendors"), true);
    };
    layout.footerAlways = true;
    layout.emptyFromLoader = true;
    layout.footerPageOfLast = true;
    layout.cardHeight = 150;
    layout.cardGap = 8;
    layout.cardColumnsFromWindow = true;
    layout.loadingPanel = [] {
        auto *shimmer = new ShimmerCard(1, 110);
        shimmer->setContentsMargins(16, 16, 16, 16);
        return shimmer;
    };
    // The desktop's pull-to-refresh; it asks the server, which the stored page would not.
    layout.onRefresh = [self] {
        if (self)
            self->dataFetcher().fetchData(GenericDataFetcher::PageRead::Server);
    };
    _frame = new ListFrame(_pages, std::move(layout), _content);
    column->addWidget(_frame, 1);
    _stack->addWidget(_content);

    // Connected before initialize(), so no state change of the first load is missed. _redraw uses
    // _search, _searchRow and _content, so all of them must exist by now.
    connect(_pages, &ListPageModel::stateChanged, this, &VendorViewScreen::_redraw);
    _redraw();
    dataFetcher().initialize();
}

VendorViewScreen::~VendorViewScreen()
{
    // Runs before the base class destructor deletes the child objects, while _pages can still be
    // reached.
    dataFetcher().dispose();
}

GenericDataFetcher &VendorViewScreen::dataFetcher() const
{
    return _pages->loader();
}

bool VendorViewScreen::showsServerBusy() const
{
    // The block is kept after its first use, so a non-null _busy alone does not mean it is
    // showing.
    return _busy && _stack->currentWidget() == _busy;
}

QVariantList VendorViewScreen::cells(const Json::Object &vendor)
{
    return {shown(vendor, "name"), shown(vendor, "email"), shown(vendor, "phone"),
            moment(vendor, "updated_at", u"yyyy-MM-dd hh:mm a")};
}

QString VendorViewScreen::createdDay(const Json::Object &vendor)
{
    return moment(vendor, "created_at", u"yyyy-MM-dd");
}

void VendorViewScreen::_buildSearch()
{
    const QList<SearchFilter> fields = {{QStringLiteral("name"), translated("Models.VendorForm.name")},
                                        {QStringLiteral("phone"), translated("Models.VendorForm.phone_number")},
                                        {QStringLiteral("email"), translated("Models.VendorForm.email_address")}};
    // Does nothing on the first call, when _search is null. Later it removes the old box, and Qt
    // takes a deleted widget out of its layout, so only the new one remains in the row.
    delete _search;
    _search = new SearchFieldWithFilter(
        Json::Array(), fields, QStringLiteral("name"),
        [this](const Json::Array &rows, bool) { dataFetcher().updateSearchResults(rows); }, _searchRow);
    _searchRow->layout()->addWidget(_search);
}

// Safe to repeat: it derives the whole view from the loader's present state. In error it returns
// early and leaves the search box as it was.
void VendorViewScreen::_redraw()
{
    AppSession::instance().setCurrentPage(routeName);
    const GenericDataFetcher &loader = dataFetcher();
    if (loader.error()) {
        if (!_busy) {
            // Made at the first error and reused for later ones, so the stack gains one busy page
            // at most.
            _busy = rateLimitDialog(this);
            _stack->addWidget(_busy);
        }
        _stack->setCurrentWidget(_busy);
        return;
    }
    _stack->setCurrentWidget(_content);
    // A page load takes the box away: it comes back closed and empty.
    if (loader.loading() && (_search->isOpen() || !_search->searchField()->text().isEmpty()))
        _buildSearch();
    // Must follow the possible rebuild above, since a new box starts with an empty array.
    _search->setItems(loader.rows());
    // With no rows, or during a load, there is nothing to search, so the whole row is hidden.
    _searchRow->setVisible(!loader.rows().empty() && !loader.loading());
}

void VendorViewScreen::_openDetails(const Json::Object &vendor)
{
    // The details screen is created only once a navigator is found; without one the tap has no
    // effect and nothing is leaked.
    if (Navigator *navigator = Navigator::of(this))
        navigator->open(new VendorDetailsScreen(vendor));
}
