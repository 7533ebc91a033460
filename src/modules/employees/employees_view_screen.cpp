/*
 * Lists employees as cards or table rows, narrowed by status or by search. The rows come from the
 * fetcher behind _pages: when it reports a change, the screen filters its rows by the selected
 * status, hands the result back through _showRows and brings the chips, the search row and the
 * visible page in line in _redraw. _settingRows marks changes the screen makes itself, so that
 * they are not filtered again. Role names are fetched separately and may arrive before or after
 * the rows.
 */
#include "modules/employees/employees_view_screen.h"

#include "Api/get_list_api.h"
#include "core/translations/app_translations.h"
#include "modules/employees/employee_details_screen.h"
#include "modules/employees/employee_form_screen.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "platform/app_session.h"
#include "platform/leading_edge.h"
#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "shared/components/app_bars/custom_screen_bar.h"
#include "shared/components/dialogs.h"
#include "shared/components/list_frame.h"
#include "shared/components/screen_drawers.h"
#include "shared/components/shimmer_card.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/list_page_model.h"
#include "widgets/container/custom_container_border.h"
#include "widgets/formFields/text_custom_field.h"
#include "widgets/text/plain_label.h"

#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcEmployeeList, "orvane.employees.list")

namespace {

const QColor evenTint = QColor::fromRgba(0xFFF3F2FF);
const QColor oddTint = QColor::fromRgba(0xFFFFFFFF);
const QColor chipGrey = QColor::fromRgba(0xFFE0E0E0);

QString translated(const char *key)
{
    return AppTranslations::tr(QLatin1String(key));
}

// The record's text under the key; "N/A" when it is missing or null.
QString shownText(const Json::Object &record, std::string_view key)
{
    const Json::Value *value = record.if_contains(key);
    if (!value || value->is_null())
        return QStringLiteral("N/A");
    return QString::fromStdString(Json::mapText(*value));
}

// Missing parts become empty text instead of "N/A", as the address line joins three of them.
QString partText(const Json::Object &record, std::string_view key)
{
    const Json::Value *value = record.if_contains(key);
    if (!value || value->is_null())
        return QString();
    return QString::fromStdString(Json::mapText(*value));
}

// Compares in text form, so an active value of 1 and one of "1" both match the code "1". A row
// that is no object, or has no "active" key, matches neither status.
bool hasStatus(const Json::Value &row, const QString &code)
{
    const Json::Object *record = row.if_object();
    const Json::Value *active = record ? record->if_contains("active") : nullptr;
    return active && QString::fromStdString(Json::mapText(*active)) == code;
}

QLabel *line(int glyph, const QString &text, const char *name, QWidget *parent, QVBoxLayout *column)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    auto *mark = new PlainLabel(parent);
    mark->setPixmap(MaterialIcon::pixmap(MaterialIcon::Glyph(glyph), 18, ColorManager::mainColor));
    mark->setAlignment(Qt::AlignTop);
    // Kept at the top so that the icon stands beside the first line when the label has several, as
    // with the roles.
    row->addWidget(mark, 0, Qt::AlignTop);
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    // The text comes from the record, so markup in it is shown as typed and not rendered.
    label->setTextFormat(Qt::PlainText);
    // The label's own width is ignored, so a long e-mail or role name cannot force the card wider.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    alignToLeadingEdge(label);
    row->addWidget(label, 1);
    column->addLayout(row);
    return label;
}

} // namespace

// The tint follows the position, not the employee: cards 0 and 2 get evenTint, cards 1 and 3
// oddTint.
EmployeeCard::EmployeeCard(const Json::Object &employee, const QStringList &roleNames, int index,
                           std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), _tint(index % 2 == 0 ? evenTint : oddTint), _onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("employeeCard"));
    setCursor(Qt::PointingHandCursor);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(6);

    _name = new ElidedLabel(shownText(employee, "name"), this);
    _name->setObjectName(QStringLiteral("employeeName"));
    QFont bold = _name->font();
    bold.setBold(true);
    bold.setPixelSize(16);
    _name->setFont(bold);
    _name->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    column->addWidget(_name);

    line(MaterialIcon::person, shownText(employee, "email"), "employeeEmail", this, column);
    line(MaterialIcon::phone, shownText(employee, "phone"), "employeePhone", this, column);
    _roles = line(MaterialIcon::people, roleNames.join(QLatin1Char('\n')), "employeeRoles", this, column);

    // The separators stay when a part is missing: "Main 5" with no city and postal "1010" reads
    // "Main 5 |  | 1010".
    _address = new ElidedLabel(partText(employee, "address") + QStringLiteral(" | ") + partText(employee, "city") +
                                   QStringLiteral(" | ") + partText(employee, "postal"),
                               this);
    _address->setObjectName(QStringLiteral("employeeAddress"));
    _address->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    // Takes the spare height, so the address box sits at the bottom of the card however many role
    // lines there are.
    column->addStretch();
    column->addWidget(new CustomContainerBorder(ColorManager::gray, CrossAxisAlignment::start,
                                                translated("Models.Employee.address"), _address, std::nullopt, this));
}

void EmployeeCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ColorManager::gray, 1));
    painter.setBrush(_tint);
    // The half-pixel inset puts the 1 pixel outline on whole pixels and keeps it inside the
    // widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

void EmployeeCard::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the card does nothing, and a card may be built without a tap action.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap)
        _onTap();
    // This still uses the card after the tap action, so the action must not delete it on the spot.
    QWidget::mouseReleaseEvent(event);
}

EmployeesViewScreen::EmployeesViewScreen(QWidget *parent)
    : QWidget(parent), _searchAttributes({{QStringLiteral("name"), translated("Models.Employee.name")},
                                          {QStringLiteral("email"), translated("Models.Employee.email")},
                                          {QStringLiteral("phone"), translated("Models.Employee.phone")}})
{
    setObjectName(QStringLiteral("EmployeesViewScreen"));
    setAutoFillBackground(true);
    _pages = new ListPageModel(this, QStringLiteral("Employee"));

    _stack = new QStackedLayout(this);
    _content = new QWidget(this);
    auto *column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The callbacks below hold this guarded pointer, which turns null when the screen is
    // destroyed, and check it before they touch the screen.
    const QPointer<EmployeesViewScreen> self(this);
    _appBar = new CustomScreenBar(
        icon, Json::Value(),
        [] {
            return new EmployeeFormScreen(AppTranslations::tr(QStringLiteral("Resources.Actions.create")),
                                          std::nullopt);
        },
        true,
        [self] {
            if (self)
                self->initialFetch();
        },
        AppSession::instance().notificationCount(), _content);
    hostDrawers(this, _appBar, routeName);
    column->addWidget(_appBar);

    auto *top = new QWidget(_content);
    auto *topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(16, 8, 16, 0);
    topRow->setSpacing(8);
    _searchRow = new QWidget(top);
    auto *searchBox = new QVBoxLayout(_searchRow);
    searchBox->setContentsMargins(0, 0, 0, 0);
    _search = new SearchFieldWithFilter(
        Json::Array(), _searchAttributes, QStringLiteral("name"),
        [self](const Json::Array &rows, bool open) {
            if (!self)
                return;
            // Set before the rows change, so that a redraw set off by that change already sees
            // whether the chips are to show. The search result is then shown as it comes, without
            // the status filter.
            self->_chipsShown = !open;
            self->_showRows(rows);
        },
        _searchRow);
    searchBox->addWidget(_search);
    topRow->addWidget(_searchRow, 3);
    _activeChip = _buildFilterButton(translated("Resources.Selects.active"), activeStatus);
    _activeChip->setObjectName(QStringLiteral("activeChip"));
    _inactiveChip = _buildFilterButton(translated("Resources.Selects.inactive"), inactiveStatus);
    _inactiveChip->setObjectName(QStringLiteral("inactiveChip"));
    topRow->addWidget(_activeChip, 1);
    topRow->addWidget(_inactiveChip, 1);
    column->addWidget(top);

    ListFrameLayout layout;
    // Four headings, in the same order as the values that _cells returns; change both together.
    layout.columns = {translated("Models.Employee.name"), translated("Models.Employee.email"),
                      translated("Models.Employee.phone"), translated("Models.Employee.roles")};
    layout.cells = [this](const Json::Object &record) { return _cells(record); };
    layout.cardAt = [this](const Json::Object &record, int index) { return _buildEmployeeCard(record, index); };
    layout.onTap = [this](const Json::Object &record) { _openDetails(record); };
    layout.maxCardColumns = 4;
    layout.emptyPanel = [] {
        // The prefix makes the icon a Qt resource path,
        // ":/assets/icons/employees_teams/employees.svg".
        return new MessageNoDataScreen(QStringLiteral(":/") + icon, nullptr, QStringLiteral("Employee"), false);
    };
    layout.footerAlways = true;
    layout.emptyFromLoader = true;
    layout.footerPageOfLast = true;
    layout.cardHeight = 280;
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
    // Setting the parent without flags also clears the window type, so the dialog becomes an
    // ordinary child that the stack can show as a page.
    _busy->setParent(this);
    _stack->addWidget(_busy);

    connect(_pages, &ListPageModel::stateChanged, this, [this] {
        // Without this check, a change made by _showRows would lead back into _applyStatus and
        // from there into _showRows again, without end.
        if (!_settingRows)
            _applyStatus();
        _redraw();
    });
    // Sets the widgets to the starting state, before a change has been signalled. The connection
    // above is made before initialize() so that the first load is not missed.
    _redraw();
    // The returned task can be dropped: a QCoro task starts at once and runs on without its
    // handle. The roles and the rows are therefore loaded side by side.
    initialFetch();
    dataFetcher().initialize();
}

EmployeesViewScreen::~EmployeesViewScreen()
{
    // Done here because child objects are deleted only after this body, by the base class.
    dataFetcher().dispose();
}

GenericDataFetcher &EmployeesViewScreen::dataFetcher() const
{
    return _pages->loader();
}

bool EmployeesViewScreen::showsServerBusy() const
{
    return _stack->currentWidget() == _busy;
}

QCoro::Task<> EmployeesViewScreen::initialFetch()
{
    // Loads the roles only; the employee rows are started by the fetcher's initialize().
    co_await fetchRoles();
}

QCoro::Task<> EmployeesViewScreen::fetchRoles()
{
    const QPointer<EmployeesViewScreen> self(this);
    GetListApi::LookupRequest request{QStringLiteral("getRoles")};
    const GetListApi::LookupOutcome outcome = co_await GetListApi::lookup(std::move(request));
    // The screen may have been closed during the wait, so no member may be touched before this
    // check.
    if (!self)
        co_return;
    if (outcome.kind != GetListApi::LookupOutcome::Kind::Read) {
        // A refusal or a rate limit is logged with a fixed text, other failures with their own
        // error. The user is shown nothing here.
        const bool refused = outcome.kind == GetListApi::LookupOutcome::Kind::Refused ||
                             outcome.kind == GetListApi::LookupOutcome::Kind::RateLimited;
        qCDebug(lcEmployeeList).noquote() << QStringLiteral("Error fetching employees: ") +
                                                 (refused ? QStringLiteral("Failed to load users") : outcome.error);
        co_return;
    }
    _roleMap = outcome.answer;
    // Cells and cards take the role names when they are built, so those made before the answer
    // came have to be built again.
    _frame->rebuild();
}

QStringList EmployeesViewScreen::getRolesByIds(const Json::Value *ids) const
{
    QStringList names;
    const Json::Array *list = ids ? ids->if_array() : nullptr;
    if (!list)
        return names;
    // Ids without a name are left out. With the map {"1": "Admin", "3": "Cook"}, the ids [3, 9, 1]
    // give "Cook", "Admin".
    for (const Json::Value &id : *list) {
        const Json::Value *name = _roleMap.if_contains(Json::mapText(id));
        if (name && !name->is_null())
            names.append(QString::fromStdString(Json::mapText(*name)));
    }
    return names;
}

void EmployeesViewScreen::selectStatus(const QString &status)
{
    _selectedStatus = status;
    _applyStatus();
    // A click on the chip that is already selected unchecks it; the redraw checks it again, so one
    // of the two stays marked.
    _redraw();
}

void EmployeesViewScreen::_applyStatus()
{
    // Any status other than activeStatus is treated as inactive and looks for "0".
    const QString code = _selectedStatus == activeStatus ? QStringLiteral("1") : QStringLiteral("0");
    Json::Array rows;
    for (const Json::Value &row : dataFetcher().rows()) {
        if (hasStatus(row, code))
            rows.push_back(row);
    }
    _showRows(std::move(rows));
}

void EmployeesViewScreen::_showRows(Json::Array rows)
{
    // The flag covers only signals delivered during the call. A queued one would arrive after the
    // reset and be taken for a loader update.
    _settingRows = true;
    dataFetcher().updateSearchResults(std::move(rows));
    _settingRows = false;
}

void EmployeesViewScreen::_redraw()
{
    AppSession::instance().setCurrentPage(routeName);
    const GenericDataFetcher &loader = dataFetcher();
    // A loader error replaces the whole content with the busy page; the first redraw without an
    // error brings the content back.
    _stack->setCurrentWidget(loader.error() ? _busy : _content);
    _search->setItems(loader.rows());
    // Goes by the fetcher's rows(), not by the list last given to _showRows.
    _searchRow->setVisible(!loader.rows().empty() && !loader.loading());
    _activeChip->setVisible(_chipsShown);
    _inactiveChip->setVisible(_chipsShown);
    _activeChip->setChecked(_selectedStatus == activeStatus);
    _inactiveChip->setChecked(_selectedStatus == inactiveStatus);
}

QPushButton *EmployeesViewScreen::_buildFilterButton(const QString &label, const QString &status)
{
    auto *chip = new QPushButton(label, this);
    chip->setCheckable(true);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setMinimumHeight(40);
    chip->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: black; font-weight: bold; border: none; "
                                       "border-radius: 8px; padding: 0 12px; }"
                                       "QPushButton:checked { background: %2; color: white; }")
                            .arg(chipGrey.name(), ColorManager::mainColor.name()));
    // Uses clicked because setChecked in _redraw does not emit it, so a redraw cannot select a
    // status again.
    connect(chip, &QPushButton::clicked, this, [this, status] { selectStatus(status); });
    return chip;
}

QVariantList EmployeesViewScreen::_cells(const Json::Object &record) const
{
    return {shownText(record, "name"), shownText(record, "email"), shownText(record, "phone"),
            getRolesByIds(record.if_contains("roles")).join(QLatin1Char('\n'))};
}

QWidget *EmployeesViewScreen::_buildEmployeeCard(const Json::Object &record, int index)
{
    const QPointer<EmployeesViewScreen> self(this);
    // The record is captured as a copy, since the card can be tapped long after this reference has
    // ended.
    return new EmployeeCard(record, getRolesByIds(record.if_contains("roles")), index, [self, record] {
        if (self)
            self->_openDetails(record);
    });
}

void EmployeesViewScreen::_openDetails(const Json::Object &record)
{
    // The details screen is created only when there is a navigator to take it; otherwise the tap
    // does nothing.
    if (Navigator *navigator = Navigator::of(this))
        navigator->open(new EmployeeDetailsScreen(record));
}
