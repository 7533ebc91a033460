/*
 * Lists the actual timesheets, as a table or as cards, with a search field above, and opens the
 * details of the one tapped. ListPageModel owns the loader, and its stateChanged signal drives
 * _redraw, which feeds the loaded rows to the search field. Search results go back to the loader
 * through updateSearchResults. The ListFrame gets its cells, cards and taps from callbacks that
 * lead to this screen's methods. The list and search are built only with the viewing permission.
 */
#include "modules/employees/timesheet_view_screen.h"

#include "core/translations/app_translations.h"
#include "modules/employees/timesheet_details_screen.h"
#include "modules/employees/timesheet_records.h"
#include "modules/login/cubit/permission_manager.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "platform/app_session.h"
#include "platform/navigator.h"
#include "shared/components/app_bars/custom_screen_bar.h"
#include "shared/components/list_frame.h"
#include "shared/components/screen_drawers.h"
#include "shared/components/search_field_with_filter.h"
#include "shared/components/shimmer_card.h"
#include "shared/utilities/list_page_model.h"
#include "widgets/formFields/text_custom_field.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace {

QString translated(const char *key)
{
    return AppTranslations::tr(QLatin1String(key));
}

// A card that opens its timesheet on a click.
class TimesheetCard : public QFrame {
public:
    explicit TimesheetCard(std::function<void()> onTap) : _onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("timesheetCard"));
        setCursor(Qt::PointingHandCursor);
        setStyleSheet(QStringLiteral("#timesheetCard { background: white; border: 1px solid #e0e0e0; "
                                     "border-radius: 12px; }"));
    }

protected:
    // A tap counts when the left button is released inside the card, so dragging off it cancels.
    // The callback must not delete the card directly, because the base handler still runs on it
    // afterwards.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap)
            _onTap();
        QFrame::mouseReleaseEvent(event);
    }

private:
    std::function<void()> _onTap;
};

// The ignored horizontal size hint lets the layout alone set the width, so a long name is
// shortened instead of widening the card.
ElidedLabel *oneLine(const QString &text, const char *name, QWidget *parent)
{
    auto *label = new ElidedLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

} // namespace

TimesheetViewScreen::TimesheetViewScreen(QWidget *parent) : QWidget(parent), _states(Timesheet::translatedStates())
{
    setObjectName(QStringLiteral("TimesheetViewScreen"));
    setAutoFillBackground(true);
    // Has to exist before anything calls dataFetcher(), which reaches the loader through it.
    _pages = new ListPageModel(this, QStringLiteral("ActualTimeSheet"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _appBar = new CustomScreenBar(icon, Json::Value(), nullptr, false, nullptr,
                                  AppSession::instance().notificationCount(), this);
    hostDrawers(this, _appBar, routeName);
    column->addWidget(_appBar);

    // Without the permission neither the search row nor the list is built, only a stretch that
    // keeps the bar at the top. _redraw copes with the missing search field.
    if (PermissionEmployeesAndTeams::actualTimesheetViewAny()) {
        _searchRow = new QWidget(this);
        auto *searchBox = new QVBoxLayout(_searchRow);
        searchBox->setContentsMargins(16, 8, 16, 0);
        // The search callback holds a guarded pointer, so a result that arrives after the screen
        // is gone is dropped.
        const QPointer<TimesheetViewScreen> self(this);
        // Starts without rows; _redraw hands them over once the loader has some.
        _search = new SearchFieldWithFilter(
            Json::Array(), {{QStringLiteral("name"), translated("Models.Customer.name")}}, QStringLiteral("name"),
            [self](const Json::Array &rows, bool) {
                if (self)
                    self->dataFetcher().updateSearchResults(rows);
            },
            _searchRow);
        searchBox->addWidget(_search);
        column->addWidget(_searchRow);

        ListFrameLayout layout;
        // The headings must keep the order in which _cells returns its values: creation date,
        // name, status, start date.
        layout.columns = {translated("Models.Customer.created_at"), translated("Models.Customer.name"),
                          translated("Models.Leads.status"), translated("Models.CustomerService.start_date")};
        layout.cells = [this](const Json::Object &record) { return _cells(record); };
        layout.card = [this](const Json::Object &record) { return _buildTimesheetCard(record); };
        layout.onTap = [this](const Json::Object &record) { _openDetails(record); };
        // Counted from 0, column 2 is the status. The table uses one blue for every status,
        // whereas the cards use each state's own colour.
        layout.tableOptions.badgeColumns = {2};
        layout.tableOptions.badgeColors = {{2, Timesheet::blueAccent}};
        layout.maxCardColumns = 4;
        layout.emptyPanel = [] {
            return new MessageNoDataScreen(QStringLiteral(":/") + icon, nullptr, QStringLiteral("Timesheet"), false);
        };
        layout.footerAlways = true;
        layout.emptyFromLoader = true;
        layout.footerPageOfLast = true;
        layout.cardHeight = 150;
        layout.cardGap = 8;
        layout.cardColumnsFromWindow = true;
        layout.loadingPanel = [] {
            // The same height as cardHeight, so the placeholder takes the room of a real card
            // while loading.
            auto *shimmer = new ShimmerCard(1, 150);
            shimmer->setContentsMargins(16, 16, 16, 16);
            return shimmer;
        };
        _frame = new ListFrame(_pages, std::move(layout), this);
        column->addWidget(_frame, 1);
    } else {
        column->addStretch(1);
    }

    // Connected before initialize() so that no change of state is missed. The direct call sets the
    // search row's first state without waiting for a signal.
    connect(_pages, &ListPageModel::stateChanged, this, &TimesheetViewScreen::_redraw);
    _redraw();
    dataFetcher().initialize();
}

TimesheetViewScreen::~TimesheetViewScreen()
{
    // Done in the destructor's body, before the base class starts deleting the child objects.
    dataFetcher().dispose();
}

GenericDataFetcher &TimesheetViewScreen::dataFetcher() const
{
    return _pages->loader();
}

QString TimesheetViewScreen::getStateName(const QString &status) const
{
    return Timesheet::stateName(_states, status);
}

// Only the search row is updated here. It is hidden during loading and when there are no rows,
// since there is then nothing to search.
void TimesheetViewScreen::_redraw()
{
    if (!_search)
        return;
    const GenericDataFetcher &loader = dataFetcher();
    _search->setItems(loader.rows());
    _searchRow->setVisible(!loader.rows().empty() && !loader.loading());
}

// The values must follow the order of layout.columns. Missing fields become empty cells, except
// that a missing or unlisted status reads "Unknown".
QVariantList TimesheetViewScreen::_cells(const Json::Object &record) const
{
    return {Timesheet::createdDate(record), Timesheet::shown(record, "name"),
            getStateName(Timesheet::shown(record, "status")), Timesheet::shown(record, "s_date")};
}

QWidget *TimesheetViewScreen::_buildTimesheetCard(const Json::Object &record)
{
    const QPointer<TimesheetViewScreen> self(this);
    // The callback keeps its own copy of the record, so the card still opens the right timesheet
    // after the loader's rows have changed.
    auto *card = new TimesheetCard([self, record] {
        if (self)
            self->_openDetails(record);
    });
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(10);

    auto *first = new QHBoxLayout;
    first->setSpacing(8);
    ElidedLabel *name = oneLine(Timesheet::shown(record, "name"), "timesheetName", card);
    QFont bold = name->font();
    bold.setBold(true);
    bold.setPixelSize(16);
    name->setFont(bold);
    // The name takes the spare width and is shortened first, while the creation date keeps its
    // natural size.
    first->addWidget(name, 1);
    auto *created = new QLabel(Timesheet::createdDate(record), card);
    created->setObjectName(QStringLiteral("timesheetCreated"));
    created->setTextFormat(Qt::PlainText);
    created->setStyleSheet(QStringLiteral("color: #757575; font-style: italic;"));
    first->addWidget(created);
    column->addLayout(first);

    auto *second = new QHBoxLayout;
    second->setSpacing(8);
    const QString status = Timesheet::shown(record, "status");
    ElidedLabel *state = oneLine(getStateName(status), "timesheetState", card);
    // Replaces the ignored width set by oneLine, so that the badge is sized to its text and the
    // date range gets the rest of the row.
    state->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The style sheet needs the colour as text; the property keeps the QColor itself on the label.
    state->setProperty("badgeColour", Timesheet::stateColour(status));
    state->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 10px; padding: 4px 10px;")
                             .arg(Timesheet::stateColour(status).name()));
    second->addWidget(state);
    // Missing dates leave their side empty: a record with only a start of "2024-05-01" reads
    // "2024-05-01 : ".
    ElidedLabel *range =
        oneLine(Timesheet::shown(record, "s_date") + QStringLiteral(" : ") + Timesheet::shown(record, "e_date"),
                "timesheetRange", card);
    range->setStyleSheet(QStringLiteral("background: #e3f2fd; color: #0d47a1; border-radius: 8px; padding: 4px 8px;"));
    second->addWidget(range, 1);
    column->addLayout(second);
    column->addStretch(1);
    return card;
}

void TimesheetViewScreen::_openDetails(const Json::Object &record)
{
    // Outside a navigator a tap does nothing, and no details screen is created. The new screen
    // receives its own copy of the record.
    if (Navigator *navigator = Navigator::of(this))
        navigator->open(new TimesheetDetailsScreen(record));
}
