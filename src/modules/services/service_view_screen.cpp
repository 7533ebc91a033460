/*
 * Shows the services as a searchable list of table rows or cards, and opens the details of the one
 * tapped. A single loader, reached through the page model, supplies the rows. Its state changes
 * lead to a redraw, which passes the rows to the search field; the field's matches go back to the
 * loader as the rows to show. Callbacks handed to other pages hold guarded pointers, because they
 * may run after this screen is gone.
 */
#include "modules/services/service_view_screen.h"

#include "core/translations/app_translations.h"
#include "modules/services/service_create_screen.h"
#include "modules/services/service_details_screen.h"
#include "modules/services/service_record.h"
#include "platform/app_session.h"
#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "shared/components/app_bars/custom_screen_bar.h"
#include "shared/components/form_page.h"
#include "shared/components/list_frame.h"
#include "shared/components/screen_drawers.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/list_page_model.h"
#include "widgets/formFields/text_custom_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace {

QString translated(const char *key)
{
    return AppTranslations::tr(QLatin1String(key));
}

// The first part of each pair is a key of the service record, the second its label. The labels are
// translated when the screen is built.
QList<SearchFilter> buildSearchOptions()
{
    return {{QStringLiteral("name"), translated("Models.Service.name")},
            {QStringLiteral("type"), translated("Models.Service.type")},
            {QStringLiteral("category"), translated("Models.Service.category")},
            {QStringLiteral("amount"), translated("Models.Service.amount")}};
}

// No parent is given here, so the icon belongs to whoever places it. The object name tells the two
// states apart.
QWidget *stateIcon(bool on)
{
    QLabel *icon = MaterialIcon::label(on ? MaterialIcon::checkCircle : MaterialIcon::cancel, 20,
                                       on ? ServiceRecord::green : ServiceRecord::red);
    icon->setObjectName(on ? QStringLiteral("checkIcon") : QStringLiteral("cancelIcon"));
    return icon;
}

QLabel *smallGrey(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(FormPage::dmSans(11));
    label->setStyleSheet(QStringLiteral("color: grey;"));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLabel *value(const QString &text, QWidget *parent)
{
    auto *label = new ElidedLabel(text, parent);
    label->setFont(FormPage::dmSans(13, QFont::DemiBold));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

// Cards at even positions, starting with 0, are white and the others tinted, so neighbours in the
// order differ.
ServiceCard::ServiceCard(const Json::Object &service, int index, std::function<void()> onTap, QWidget *parent)
    : QFrame(parent), _even(index % 2 == 0), _onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("serviceCard"));
    setCursor(Qt::PointingHandCursor);
    // The selector limits the border and background to the card itself; the labels inside are
    // frames too and would otherwise take them on. HexArgb keeps the opacity of the tint, which
    // the plain colour name would drop.
    setStyleSheet(QStringLiteral("#serviceCard { background: %1; border: 1px solid %2; border-radius: 16px; }")
                      .arg((_even ? ColorManager::white : ColorManager::secondColorWithOpacity).name(QColor::HexArgb),
                           ColorManager::mainColor.name()));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(6);
    column->addWidget(smallGrey(translated("Models.Service.name"), this));
    _name = new ElidedLabel(ServiceRecord::text(service, "name"), this);
    _name->setObjectName(QStringLiteral("serviceName"));
    _name->setFont(FormPage::dmSans(18, QFont::Bold));
    _name->setAlignment(Qt::AlignCenter);
    column->addWidget(_name);
    // Takes up the spare height, so the row of three values sits at the bottom of the card.
    column->addStretch(1);

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    // Equal stretch gives the three cells the same share of the width, however long their texts
    // are.
    const auto addColumn = [this, row](const char *labelKey, QLabel *shown) {
        auto *cell = new QVBoxLayout;
        cell->setSpacing(2);
        cell->addWidget(smallGrey(translated(labelKey), this));
        cell->addWidget(shown);
        row->addLayout(cell, 1);
    };
    _category = value(ServiceRecord::text(service, "category", ServiceRecord::notAvailable), this);
    _category->setObjectName(QStringLiteral("serviceCategory"));
    addColumn("Models.Service.category", _category);
    _amount = value(QStringLiteral("$") + ServiceRecord::text(service, "amount", ServiceRecord::notAvailable), this);
    _amount->setObjectName(QStringLiteral("serviceAmount"));
    addColumn("Models.Service.amount", _amount);
    _type = ServiceViewScreen::_buildTypeText(service.if_contains("type"), this);
    addColumn("Models.Service.type", _type);
    column->addLayout(row);
}

void ServiceCard::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

// Only a left release inside the card counts, so dragging off it before letting go cancels the
// tap. The handler is called last, and nothing touches the card after it.
void ServiceCard::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap)
        _onTap();
}

ServiceViewScreen::ServiceViewScreen(QWidget *parent)
    : QWidget(parent), _searchOptions(buildSearchOptions()), _pages(new ListPageModel(this, model))
{
    setObjectName(QStringLiteral("ServiceViewScreen"));
    setAutoFillBackground(true);
    QFont family = font();
    family.setFamily(QStringLiteral("DMSans"));
    setFont(family);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The lambdas below capture this guarded pointer instead of the screen. Once the loader is
    // destroyed it reads as null and a refresh does nothing.
    const QPointer<GenericDataFetcher> loader(&dataFetcher());
    const auto refresh = [loader] {
        if (loader)
            loader->refreshData();
    };
    _appBar = new CustomScreenBar(
        icon, Json::Value(),
        [loader] {
            // The create page receives a task that finishes with the reload, so it can wait for
            // the list to be current. Without a loader the task ends at once.
            return new ServiceCreateScreen([loader]() -> QCoro::Task<> {
                if (loader)
                    co_await loader->refreshData();
            });
        },
        true, refresh, AppSession::instance().notificationCount(), this);
    hostDrawers(this, _appBar, routeName);
    column->addWidget(_appBar);

    // The field sits in its own widget so that _redraw can hide it together with its margins.
    _searchRow = new QWidget(this);
    auto *searchMargins = new QVBoxLayout(_searchRow);
    searchMargins->setContentsMargins(16, 8, 16, 0);
    // Starts without rows; _redraw supplies them. The matches go to the loader, which the list
    // reads, and not to the list directly.
    _search = new SearchFieldWithFilter(
        Json::Array(), _searchOptions, QStringLiteral("name"),
        [this](const Json::Array &rows, bool) { dataFetcher().updateSearchResults(rows); }, _searchRow);
    searchMargins->addWidget(_search);
    column->addWidget(_searchRow);
    column->addSpacing(8);

    ListFrameLayout layout;
    // The order must match the values returned by cells, position by position.
    layout.columns = {translated("Models.Service.active"),
                      translated("Models.Service.market_place"),
                      translated("Models.Service.category"),
                      translated("Models.Service.type"),
                      translated("Models.Service.name"),
                      translated("Models.Service.amount"),
                      translated("Models.ChatConfigurations.last_updated")};
    layout.cells = &ServiceViewScreen::cells;
    // Needed because the first two cells are icon widgets and not text.
    layout.tableOptions.allowWidgets = true;
    // Columns count from 0, so 3 is the type; moving a column means changing this index and the
    // colour's key as well.
    layout.tableOptions.badgeColumns = {3};
    layout.tableOptions.badgeColors = {{3, indigo}};
    // The tap handler keeps its own copy of the service, so it stays valid when the loader
    // replaces its rows.
    layout.cardAt = [this](const Json::Object &service, int index) -> QWidget * {
        const QPointer<ServiceViewScreen> screen(this);
        return new ServiceCard(service, index, [screen, service] {
            if (screen)
                screen->openDetails(service);
        });
    };
    layout.onTap = [this](const Json::Object &service) { openDetails(service); };
    layout.footerSuffix = QStringLiteral(" results");
    layout.cardHeight = 150;
    layout.cardGap = 8;
    layout.cardColumnsFromWindow = true;
    // The desktop's pull-to-refresh.
    layout.onRefresh = refresh;
    // The layout is moved away here, so every option has to be set before this line.
    _frame = new ListFrame(_pages, std::move(layout), this);
    column->addWidget(_frame, 1);

    // Connected before loading starts, so no change of state is missed. The direct call puts the
    // search row in its right state before the first one arrives.
    connect(_pages, &ListPageModel::stateChanged, this, &ServiceViewScreen::_redraw);
    _redraw();
    dataFetcher().initialize();
}

// Runs before QWidget deletes the child objects, while the loader can still be reached through the
// page model.
ServiceViewScreen::~ServiceViewScreen()
{
    dataFetcher().dispose();
}

GenericDataFetcher &ServiceViewScreen::dataFetcher() const
{
    return _pages->loader();
}

// Absent and null give an empty text. A known period is translated, so "monthly" is looked up as
// "Resources.Selects.monthly"; an unknown one such as "hourly" is shown as it came.
QString ServiceViewScreen::_buildTypeString(const Json::Value *type)
{
    if (!type || type->is_null())
        return QString();
    const QString text =
        type->is_string() ? Json::toQString(type->get_string()) : QString::fromStdString(Json::mapText(*type));
    return ServiceRecord::periods().contains(text) ? AppTranslations::tr(QStringLiteral("Resources.Selects.") + text)
                                                   : text;
}

QLabel *ServiceViewScreen::_buildTypeText(const Json::Value *type, QWidget *parent)
{
    auto *label = new ElidedLabel(_buildTypeString(type), parent);
    label->setObjectName(QStringLiteral("serviceType"));
    label->setFont(FormPage::dmSans(13, QFont::DemiBold));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Makes one table row, with new icon widgets on each call. A service open for booking shows its
// booking title and sale amount in place of name and amount: with name "Cut", amount 20, booking
// title "Haircut" and sale amount 25, the row reads "Haircut" and 25. If the booking title is
// missing the cell says "N/A"; it does not fall back to the name.
QVariantList ServiceViewScreen::cells(const Json::Object &service)
{
    const bool market = Json::isOn(service, "available_for_booking");
    const QString &na = ServiceRecord::notAvailable;
    return {QVariant::fromValue(stateIcon(Json::isOn(service, "active"))),
            QVariant::fromValue(stateIcon(market)),
            ServiceRecord::text(service, "category", na),
            _buildTypeString(service.if_contains("type")),
            ServiceRecord::text(service, market ? "booking_title" : "name", na),
            ServiceRecord::text(service, market ? "sale_amount" : "amount", na),
            ServiceRecord::lastUpdated(service)};
}

// Does nothing when the screen is not under a navigator. The details page gets a copy of the
// service and a callback that reloads the list on the way back, provided the loader still exists.
void ServiceViewScreen::openDetails(const Json::Object &service)
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    const QPointer<GenericDataFetcher> loader(&dataFetcher());
    navigator->open(new ServiceDetailsScreen(service, [loader] {
        if (loader)
            loader->refreshData();
    }));
}

void ServiceViewScreen::_redraw()
{
    AppSession::instance().setCurrentPage(routeName);
    GenericDataFetcher &loader = dataFetcher();
    // A page that could not be read is an empty page: no rows left over.
    if (loader.error() && !loader.visibleRows().empty()) {
        // Runs only while rows are visible. Without that condition, a redraw set off by this call
        // would end up here again for as long as the error stands.
        loader.updateSearchResults(Json::Array());
        return;
    }
    // The field gets the loaded rows and not the visible ones, so a new search is not limited to
    // the matches of the last.
    _search->setItems(loader.rows());
    // Depends on the loaded rows too, so a search without matches does not hide the field needed
    // to change it.
    _searchRow->setVisible(!loader.rows().empty() && !loader.loading());
}
