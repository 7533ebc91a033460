/*
 * Shows contacts one page at a time, as table rows or cards, with a search box above them.
 * ListPageModel owns the loading side: its loader fetches rows, stateChanged calls _redraw(), and
 * _redraw() picks the visible stack page and passes the rows to the search box. Search results
 * travel the other way, from the box into the loader. A tap on a row or card ends in
 * openDetails(). The constructor must finish the widgets and the connection before it starts the
 * loader.
 */
#include "modules/services/service_contact_view_screen.h"

#include "core/translations/app_translations.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "modules/services/service_contact_create_screen.h"
#include "modules/services/service_contact_details_screen.h"
#include "modules/services/service_record.h"
#include "platform/app_session.h"
#include "platform/navigator.h"
#include "shared/components/app_bars/custom_screen_bar.h"
#include "shared/components/dialogs.h"
#include "shared/components/form_page.h"
#include "shared/components/list_frame.h"
#include "shared/components/screen_drawers.h"
#include "shared/components/shimmer_card.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/list_page_model.h"
#include "widgets/formFields/text_custom_field.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

QString translated(const char *key)
{
    return AppTranslations::tr(QLatin1String(key));
}

QString shown(const Json::Object &contact, std::string_view key)
{
    return ServiceRecord::text(contact, key, ServiceRecord::notAvailable);
}

// Each entry pairs a record key with its translated label. The keys are the same ones that the
// cards and cells() read.
QList<SearchFilter> buildSearchOptions()
{
    return {{QStringLiteral("contact_name"), translated("Models.ServiceContact.contact_name")},
            {QStringLiteral("company_name"), translated("Models.ServiceContact.company_name")},
            {QStringLiteral("phone"), translated("Models.ServiceContact.phone_number")},
            {QStringLiteral("email"), translated("Models.ServiceContact.email_address")}};
}

// Serves as the factory for both the app bar and the empty panel. Every call makes a new form
// without a parent, so the receiver has to take it over.
QWidget *newContactForm()
{
    return new ServiceContactCreateScreen;
}

// The width limit keeps one long value from pushing the other two texts of the card's row aside.
QLabel *cardText(const QString &text, int maxWidth, const char *name, QWidget *parent)
{
    auto *label = new ElidedLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(FormPage::dmSans(12));
    label->setMaximumWidth(maxWidth);
    return label;
}

} // namespace

ServiceContactCard::ServiceContactCard(const Json::Object &contact, int index, std::function<void()> onTap,
                                       QWidget *parent)
    : QFrame(parent), _even(index % 2 == 0), _onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("serviceContactCard"));
    setCursor(Qt::PointingHandCursor);
    // The selector names the card's object name, so the two must stay equal; it also keeps the
    // border off the child labels. HexArgb is needed for the background because the plain name()
    // would drop the alpha of the tinted colour. Index 0 is white, index 1 tinted, index 2 white
    // again.
    setStyleSheet(QStringLiteral("#serviceContactCard { background: %1; border: 1px solid %2; border-radius: 16px; }")
                      .arg((_even ? ColorManager::white : ColorManager::secondColorWithOpacity).name(QColor::HexArgb),
                           ColorManager::mainColor.name()));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    _title = new ClampedLabel(shown(contact, "company_name"), 2, this);
    _title->setObjectName(QStringLiteral("companyName"));
    _title->setFont(FormPage::dmSans(16, QFont::Bold));
    _title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    column->addWidget(_title);

    auto *values = new QHBoxLayout;
    values->setSpacing(8);
    _whatFor = cardText(shown(contact, "what_for"), 90, "whatFor", this);
    _phone = cardText(shown(contact, "phone"), 130, "phone", this);
    _contact = cardText(shown(contact, "contact_name"), 90, "contactName", this);
    values->addWidget(_whatFor);
    values->addStretch(1);
    values->addWidget(_phone);
    values->addStretch(1);
    values->addWidget(_contact);
    column->addLayout(values);
    column->addStretch(1);

    _created = new QLabel(this);
    // The format is fixed before the text is set, so the value is never interpreted as rich text.
    _created->setTextFormat(Qt::PlainText);
    _created->setText(ServiceRecord::datePart(contact, "created_at"));
    _created->setObjectName(QStringLiteral("created"));
    _created->setFont(FormPage::dmSans(10));
    _created->setStyleSheet(QStringLiteral("color: grey;"));
    // The trailing edge is the right one in left-to-right layouts and the left one in
    // right-to-left layouts.
    column->addWidget(_created, 0, Qt::AlignTrailing);
}

void ServiceContactCard::mousePressEvent(QMouseEvent *event)
{
    // QWidget ignores a press by default and would pass it to the parent. Accepting it makes the
    // card the receiver of the matching release, where the tap is decided.
    event->accept();
}

void ServiceContactCard::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // A tap counts only when the left button is released inside the card, so dragging off the card
    // before letting go cancels it. An empty callback is allowed.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap)
        _onTap();
}

ServiceContactViewScreen::ServiceContactViewScreen(QWidget *parent)
    : QWidget(parent), _searchOptions(buildSearchOptions()), _pages(new ListPageModel(this, model))
{
    setObjectName(QStringLiteral("ServiceContactViewScreen"));
    setAutoFillBackground(true);
    QFont family = font();
    family.setFamily(QStringLiteral("DMSans"));
    setFont(family);

    _stack = new QStackedLayout(this);
    _content = new QWidget(this);
    auto *column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The reload callbacks hold a guarded pointer, so one that runs after the loader is gone does
    // nothing.
    const QPointer<GenericDataFetcher> loader(&dataFetcher());
    _appBar = new CustomScreenBar(
        icon, Json::Value(), newContactForm, true,
        [loader] {
            if (loader)
                loader->fetchData();
        },
        AppSession::instance().notificationCount(), _content);
    hostDrawers(this, _appBar, routeName);
    column->addWidget(_appBar);

    _searchRow = new QWidget(_content);
    auto *searchMargins = new QVBoxLayout(_searchRow);
    searchMargins->setContentsMargins(16, 8, 16, 0);
    // "name" is none of the choices: the box adds it, and starts on it.
    _search = new SearchFieldWithFilter(
        Json::Array(), _searchOptions, QStringLiteral("name"),
        [this](const Json::Array &rows, bool) { dataFetcher().updateSearchResults(rows); }, _searchRow);
    searchMargins->addWidget(_search);
    column->addWidget(_searchRow);
    column->addSpacing(16);

    ListFrameLayout layout;
    // These headings must stay in the same order as the values returned by cells(), six of each.
    layout.columns = {
        translated("Models.ServiceContact.company_name"), translated("Models.ServiceContact.what_for"),
        translated("Models.ServiceContact.contact_name"), translated("Models.ServiceContact.email_address"),
        translated("Models.ServiceContact.phone_number"), translated("Models.FaxGroup.last_updated")};
    layout.cells = [](const Json::Object &contact) {
        QVariantList cells;
        for (const QString &cell : ServiceContactViewScreen::cells(contact))
            cells.append(cell);
        return cells;
    };
    // The card's callback keeps its own copy of the record, because the reference passed in need
    // not last until the tap. The guarded pointer covers a tap that arrives after the screen is
    // gone.
    layout.cardAt = [this](const Json::Object &contact, int index) -> QWidget * {
        const QPointer<ServiceContactViewScreen> screen(this);
        return new ServiceContactCard(contact, index, [screen, contact] {
            if (screen)
                screen->openDetails(contact);
        });
    };
    layout.onTap = [this](const Json::Object &contact) { openDetails(contact); };
    layout.emptyPanel = [] {
        // The prefix turns the asset path into a Qt resource path, giving
        // ":/assets/icons/duotone-icons/files/user-folder.svg".
        return new MessageNoDataScreen(QStringLiteral(":/") + icon, newContactForm, QStringLiteral("Service Contacts"),
                                       true);
    };
    layout.footerSuffix = QStringLiteral(" results");
    layout.footerAlways = true;
    layout.emptyFromLoader = true;
    layout.footerPageOfLast = true;
    layout.cardHeight = 180;
    layout.cardGap = 8;
    layout.cardColumnsFromWindow = true;
    layout.loadingPanel = [] {
        auto *shimmer = new ShimmerCard(1, 100);
        shimmer->setContentsMargins(16, 0, 16, 0);
        return shimmer;
    };
    // The desktop's pull-to-refresh; it asks the server, which the stored page would not.
    layout.onRefresh = [loader] {
        if (loader)
            loader->fetchData(GenericDataFetcher::PageRead::Server);
    };
    _frame = new ListFrame(_pages, std::move(layout), _content);
    column->addWidget(_frame, 1);
    _stack->addWidget(_content);

    // From here on the order matters. _redraw() needs _content in the stack and the search box in
    // place, and the loader starts last so that its state changes find the connection made.
    connect(_pages, &ListPageModel::stateChanged, this, &ServiceContactViewScreen::_redraw);
    _redraw();
    dataFetcher().initialize();
}

ServiceContactViewScreen::~ServiceContactViewScreen()
{
    // Runs while _pages still exists, since child objects are deleted later, in the base class
    // destructor.
    dataFetcher().dispose();
}

GenericDataFetcher &ServiceContactViewScreen::dataFetcher() const
{
    return _pages->loader();
}

bool ServiceContactViewScreen::showsServerBusy() const
{
    // _busy stays allocated after the first error, so its existence alone does not mean that it is
    // showing.
    return _busy && _stack->currentWidget() == _busy;
}

QStringList ServiceContactViewScreen::cells(const Json::Object &contact)
{
    return {shown(contact, "company_name"), shown(contact, "what_for"), shown(contact, "contact_name"),
            shown(contact, "email"),        shown(contact, "phone"),    ServiceRecord::lastUpdated(contact)};
}

void ServiceContactViewScreen::openDetails(const Json::Object &contact)
{
    // The details page is created only when there is a navigator to receive it; without one the
    // tap has no effect.
    if (Navigator *navigator = Navigator::of(this))
        navigator->open(new ServiceContactDetailsScreen(contact));
}

void ServiceContactViewScreen::_redraw()
{
    // Repeated on every state change, not just when the screen is built.
    AppSession::instance().setCurrentPage(routeName);
    const GenericDataFetcher &loader = dataFetcher();
    if (loader.error()) {
        // The block is built at the first error and reused for later ones. The early return leaves
        // the search box with its previous items until the loader recovers.
        if (!_busy) {
            _busy = rateLimitDialog(this);
            _stack->addWidget(_busy);
        }
        _stack->setCurrentWidget(_busy);
        return;
    }
    _stack->setCurrentWidget(_content);
    _search->setItems(loader.rows());
    // There is nothing to search while a page is loading or when it came back empty, so the whole
    // row is hidden then.
    _searchRow->setVisible(!loader.rows().empty() && !loader.loading());
}
