/*
 * Builds a page of request cards and keeps it in step with the server, the filters and the window
 * width. A load puts the server's rows in memory, filtering derives the shown rows from them, and
 * redrawing then updates the tabs, chips, heading and cards. Typing, chips and reset only filter
 * again, while a tab press, a decision or a form closed with a result loads again. Server work
 * runs in coroutines on the event loop, so each checks after a wait that the screen still exists.
 * The constructor creates the widgets before the first redraw, which reads them.
 */
#include "modules/employees/new_availablity_request_screen.h"

#include "Api/crud_api.h"
#include "core/translations/app_translations.h"
#include "modules/employees/availablity_request_screen.h"
#include "modules/employees/employee_form_widgets.h"
#include "modules/login/cubit/permission_manager.h"
#include "platform/app_session.h"
#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "platform/progress_circle.h"
#include "shared/components/app_bars/custom_screen_bar.h"
#include "shared/components/default_button.h"
#include "shared/components/screen_drawers.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/messenger.h"
#include "widgets/text/plain_label.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedLayout>
#include <QSvgWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The digits run alpha, red, green, blue, so 0xFFF44336 is fully opaque with red F4, green 43 and
// blue 36.
const QColor failedRed = QColor::fromRgba(0xFFF44336);
const QColor approvedGreen = QColor::fromRgba(0xFF4CAF50);
const QColor pendingOrange = QColor::fromRgba(0xFFFF9800);
const QColor labelGrey = QColor::fromRgba(0xFF757575);

QString translated(const QString &key)
{
    return AppTranslations::tr(key);
}

// Reads the cache at each request instead of keeping a copy, so a token changed meanwhile is
// picked up. A stored value that is not a string gives an empty token.
QString storedToken()
{
    const Json::Value token = CacheHelper::getData(QStringLiteral("token"));
    return token.is_string() ? Json::toQString(token.get_string()) : QString();
}

// The option is lowered to form the translation key, so "This Week" looks up
// "Resources.Selects.this week". Only the label is translated; filters and object names keep the
// option itself.
QString chipLabel(const QString &option)
{
    return TimeOffRows::capitalizeEachWord(translated(QStringLiteral("Resources.Selects.") + option.toLower()));
}

// The message of a refused answer; "Not saved" when it has none.
QString refusal(const QString &body)
{
    // The object pointer looks into the parsed answer, which therefore has to outlive it. A body
    // that is not JSON, or is JSON but not an object, ends in the fixed text as well.
    const std::optional<Json::Value> answer = Json::parse(body.toUtf8());
    const Json::Object *object = answer ? answer->if_object() : nullptr;
    const QString message = object ? Json::text(*object, "message") : QString();
    return message.isEmpty() ? QStringLiteral("Not saved") : message;
}

// Sets the checked state explicitly because a checkable button flips itself on a click, which need
// not match the filter. Selected and unselected chips swap the same two colours.
void styleChip(QPushButton *chip, bool selected)
{
    chip->setChecked(selected);
    chip->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 14px; padding: 4px 12px; "
                                       "background: %2; color: %3; }")
                            .arg(ColorManager::mainColor.name(), selected ? ColorManager::mainColor.name() : "white",
                                 selected ? "white" : ColorManager::mainColor.name()));
}

} // namespace

// Delegates with the system clock; the other constructor lets the caller supply the time.
NewAvailabilityRequestScreen::NewAvailabilityRequestScreen(QWidget *parent)
    : NewAvailabilityRequestScreen([] { return QDateTime::currentDateTime(); }, parent)
{
}

// Starts on the team's view if the permission allows it and on the own view otherwise. The
// permission is read once here, so a later change does not reach a screen that is already open.
NewAvailabilityRequestScreen::NewAvailabilityRequestScreen(Clock now, QWidget *parent)
    : QWidget(parent), _now(std::move(now)), _canListTeam(PermissionEmployeesAndTeams::timeOffList())
{
    setObjectName(QStringLiteral("NewAvailabilityRequestScreen"));
    setAutoFillBackground(true);
    AppSession::instance().setCurrentPage(routeName);
    // Leave types are set before anything is drawn, whereas the employees come later, which is why
    // fetchEmployees filters and draws again.
    _rows.setLeaveTypes(LeaveType::all());
    if (!_canListTeam) {
        _isMe = true;
        _isMyTeam = false;
    }

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _appBar = new CustomScreenBar(icon, Json::Value(), {}, false, {}, AppSession::instance().notificationCount(), this);
    hostDrawers(this, _appBar, routeName);
    column->addWidget(_appBar);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("body"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *parts = new QVBoxLayout(body);
    // The 80 pixels at the bottom let the last card scroll clear of the floating button, which
    // takes 56 pixels plus a 16 pixel gap, 72 in all.
    parts->setContentsMargins(16, 12, 16, 80);
    parts->setSpacing(12);
    if (_canListTeam)
        parts->addWidget(_buildTabs());
    parts->addWidget(_buildSearch());
    parts->addWidget(_buildFilterPanel());
    _heading = new PlainLabel(body);
    _heading->setObjectName(QStringLiteral("heading"));
    _heading->setFont(sizedFont(18, QFont::Bold));
    parts->addWidget(_heading);

    auto *content = new QWidget(body);
    // The order of adding fixes the page numbers that _redraw selects by: 0 is the spinner, 1 the
    // cards, 2 the empty panel. A page inserted between them would shift those numbers.
    _content = new QStackedLayout(content);
    auto *spinnerPlace = new QWidget(content);
    spinnerPlace->setObjectName(QStringLiteral("loading"));
    auto *centre = new QVBoxLayout(spinnerPlace);
    centre->addWidget(new ProgressCircle(36, 4, ColorManager::mainColor, spinnerPlace), 0, Qt::AlignCenter);
    _content->addWidget(spinnerPlace);
    _grid = new QWidget(content);
    _grid->setObjectName(QStringLiteral("cards"));
    _gridLayout = new QGridLayout(_grid);
    _gridLayout->setContentsMargins(0, 0, 0, 0);
    _gridLayout->setSpacing(8);
    _content->addWidget(_grid);
    _content->addWidget(_buildEmptyPanel());
    parts->addWidget(content);
    parts->addStretch();
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    // The button is a child of the screen and in no layout, so it floats over the scroll area.
    // resizeEvent gives it its place.
    _addButton = new QToolButton(this);
    _addButton->setObjectName(QStringLiteral("add"));
    _addButton->setIcon(MaterialIcon::icon(MaterialIcon::add, 28, Qt::white));
    _addButton->setIconSize({28, 28});
    _addButton->setFixedSize(56, 56);
    _addButton->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 16px; border: none; }")
                                  .arg(ColorManager::mainColor.name()));
    connect(_addButton, &QToolButton::clicked, this, [this] { _openAvailabilityBottomSheet(); });
    _addButton->raise();

    // Both calls below redraw too, but this one already brings the tabs, chips and heading into
    // their first state.
    _redraw();
    // Side by side; neither waits for the other.
    fetchEmployees();
    _loadTimeSheetData();
}

// Returns only an empty row. _redraw puts the buttons in and finds this widget by its object name,
// so the name "tabs" has to stay the same in both places.
QWidget *NewAvailabilityRequestScreen::_buildTabs()
{
    auto *tabs = new QWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    auto *row = new QHBoxLayout(tabs);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    return tabs;
}

// The two flags are set as opposites, and before the load, which reads _isMe to decide what to ask
// for. Pressing the tab that is already selected simply loads again.
void NewAvailabilityRequestScreen::_selectTab(bool me)
{
    _isMe = me;
    _isMyTeam = !me;
    _redraw();
    _loadTimeSheetData();
}

QWidget *NewAvailabilityRequestScreen::_buildSearch()
{
    auto *place = new QWidget(this);
    auto *column = new QVBoxLayout(place);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    _search = new QLineEdit(place);
    _search->setObjectName(QStringLiteral("search"));
    _search->setPlaceholderText(translated(QStringLiteral("Models.Ticket.text_search")));
    _search->setMinimumHeight(44);
    _search->addAction(MaterialIcon::icon(MaterialIcon::search, 20, labelGrey), QLineEdit::LeadingPosition);
    QAction *clear =
        _search->addAction(MaterialIcon::icon(MaterialIcon::close, 20, labelGrey), QLineEdit::TrailingPosition);
    clear->setObjectName(QStringLiteral("clearSearch"));
    // Clearing a filled field already filters through textChanged. An empty field sends no such
    // signal, and then only the explicit call filters.
    connect(clear, &QAction::triggered, this, [this] {
        _search->clear();
        _applyFilters();
    });
    connect(_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        _filters.search = text;
        _applyFilters();
    });
    column->addWidget(_search);
    auto *help = new PlainLabel(QStringList{translated(QStringLiteral("Models.AvailabilityRequest.employee")),
                                            translated(QStringLiteral("Models.AvailabilityRequest.type")),
                                            translated(QStringLiteral("Models.AvailabilityRequest.reason"))}
                                    .join(QStringLiteral(" - ")),
                                place);
    help->setObjectName(QStringLiteral("searchHelp"));
    help->setStyleSheet(QStringLiteral("color: %1;").arg(labelGrey.name()));
    column->addWidget(help);
    return place;
}

// Builds a titled group of chips and appends them to the given list for _redraw to style. The
// pointer to the current option is read at each click, not now, so it has to stay valid as long as
// the chips do; the callers pass fields of _filters.
QWidget *NewAvailabilityRequestScreen::_buildFilterChip(const QString &title,
                                                        std::function<void(const QString &)> onSelected,
                                                        const QStringList &options, const QString *current,
                                                        QList<QPushButton *> *chips)
{
    auto *group = new QWidget(this);
    auto *column = new QVBoxLayout(group);
    column->setContentsMargins(0, 0, 0, 0);
    auto *heading = new PlainLabel(title, group);
    heading->setFont(sizedFont(14, QFont::DemiBold));
    column->addWidget(heading);
    auto *flow = new QWidget(group);
    auto *layout = new FlowLayout(8, 8, flow);
    for (const QString &option : options) {
        auto *chip = new QPushButton(chipLabel(option), flow);
        // Both groups own a "chip:All", so the name is unique only within one group. _redraw
        // therefore walks the two lists separately and compares this name with the active filter.
        chip->setObjectName(QStringLiteral("chip:") + option);
        chip->setCheckable(true);
        // Clicking the active chip turns its filter off: with "Today" active, a click on "Today"
        // passes "All", while a click on "This Month" passes "This Month".
        connect(chip, &QPushButton::clicked, this,
                [option, current, onSelected] { onSelected(*current == option ? QStringLiteral("All") : option); });
        layout->addWidget(chip);
        chips->append(chip);
    }
    column->addWidget(flow);
    return group;
}

QWidget *NewAvailabilityRequestScreen::_buildFilterPanel()
{
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("filters"));
    // The selector names this one frame because labels are frames too and would otherwise take the
    // background as well. HexArgb keeps the alpha in the colour text: 20 of 255 becomes the
    // leading 14 in #14RRGGBB.
    panel->setStyleSheet(QStringLiteral("QFrame#filters { background: %1; border-radius: 12px; }")
                             .arg(QColor(ColorManager::mainColor.red(), ColorManager::mainColor.green(),
                                         ColorManager::mainColor.blue(), 20)
                                      .name(QColor::HexArgb)));
    auto *column = new QVBoxLayout(panel);
    column->addWidget(_buildFilterChip(
        capitalizeEachWord(translated(QStringLiteral("Models.AvailabilityRequest.start_date"))),
        [this](const QString &option) { setDateFilter(option); }, _dateOptions, &_filters.date, &_dateChips));
    column->addWidget(_buildFilterChip(
        capitalizeEachWord(translated(QStringLiteral("Models.AvailabilityRequest.status"))),
        [this](const QString &option) { setStatusFilter(option); }, _statusOptions, &_filters.status, &_statusChips));
    auto *reset = new QToolButton(panel);
    reset->setObjectName(QStringLiteral("reset"));
    reset->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    reset->setAutoRaise(true);
    reset->setIcon(MaterialIcon::icon(MaterialIcon::refresh, 16, ColorManager::mainColor));
    reset->setText(translated(QStringLiteral("Resources.Actions.reset")));
    connect(reset, &QToolButton::clicked, this, [this] { _resetFilters(); });
    column->addWidget(reset, 0, Qt::AlignRight);
    return panel;
}

// Shown when no row passes the filters, so it appears both for an empty answer and for a search
// without a match. Its button opens the same form as the floating one.
QWidget *NewAvailabilityRequestScreen::_buildEmptyPanel()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("empty"));
    auto *column = new QVBoxLayout(panel);
    auto *picture = new QSvgWidget(QStringLiteral(":/") + icon, panel);
    picture->setFixedSize(200, 200);
    column->addWidget(picture, 0, Qt::AlignCenter);
    auto *text = new PlainLabel(translated(QStringLiteral("Resources.Sections.empty")), panel);
    text->setStyleSheet(QStringLiteral("color: %1;").arg(labelGrey.name()));
    column->addWidget(text, 0, Qt::AlignCenter);
    DefaultButtonOptions look;
    look.isUpperCase = false;
    look.fontSize = 16;
    look.height = 44;
    look.radius = 10;
    // The button is made without a parent here; adding it to the column below gives it to the
    // panel, which then deletes it.
    DefaultButton *open = defaultButton([this] { _openAvailabilityBottomSheet(); },
                                        translated(QStringLiteral("Resources.Actions.time_off_request")), look);
    open->setObjectName(QStringLiteral("emptyAdd"));
    open->setMaximumWidth(320);
    column->addWidget(open, 0, Qt::AlignCenter);
    return panel;
}

// Loads the employees that card names are looked up in, then filters again so that cards already
// drawn get their names. It raises the loading flag but leaves lowering it to _loadTimeSheetData,
// so the two belong together, as in the constructor. Without an answer the earlier employees stay.
QCoro::Task<> NewAvailabilityRequestScreen::fetchEmployees()
{
    // The screen can be closed during the wait. The guarded pointer then turns null, and no member
    // may be touched after that.
    const QPointer<NewAvailabilityRequestScreen> self(this);
    _isLoading = true;
    _redraw();
    std::optional<Json::Array> employees = co_await TimeOffRows::fetchEmployees();
    if (!self || !employees)
        co_return;
    _employees = std::move(*employees);
    _rows.setEmployees(_employees);
    _applyFilters();
}

// Asks for the requests of the selected view and replaces _allRows once the answer is good. Errors
// are gathered in one string, so a missing employee record and an unusable answer end in the same
// branch. Callers do not wait for it, and several loads can be under way at once.
QCoro::Task<> NewAvailabilityRequestScreen::_loadTimeSheetData()
{
    const QPointer<NewAvailabilityRequestScreen> self(this);
    // Numbers the loads so that a slow old answer cannot overwrite a newer one. If the team load
    // is 1 and a tab press starts 2, load 1 finds 1 != 2 on its return and leaves both the rows
    // and the spinner to load 2.
    const quint64 serial = ++_loadSerial;
    // The view is copied because _isMe can change during a wait, while the rows have to be marked
    // with the view they were asked for.
    const bool mine = _isMe;
    _isLoading = true;
    _redraw();

    QString error;
    std::vector<TimeOffRow> rows;
    Json::Object query{{"model", Json::fromQString(model)}};
    if (mine) {
        const Json::Value user = co_await HiveService::readData(QStringLiteral("authUser"));
        if (!self)
            co_return;
        const Json::Object *record = user.if_object();
        const Json::Object *employee = record ? Json::object(*record, "employee") : nullptr;
        if (!employee) {
            error = QStringLiteral("the signed-in user has no employee record");
        } else {
            const Json::Value id = employee->contains("id") ? employee->at("id") : Json::Value();
            // For an employee with id 7 this adds "filters": [{"value": [7], "attribute":
            // "employee_id"}]. The team's view sends no filter.
            query["filters"] = Json::Array{Json::Object{{"value", Json::Array{id}}, {"attribute", "employee_id"}}};
        }
    }
    if (error.isEmpty()) {
        const Json::Object answer = co_await CrudApi::index(query, dataKey, storedToken());
        if (!self)
            co_return;
        // The list lies two levels deep, as data.data. An empty list is a good answer and leads to
        // the empty panel; a missing one is an error.
        const Json::Object *page = Json::object(answer, "data");
        const Json::Array *records = page ? Json::array(*page, "data") : nullptr;
        if (records)
            rows = TimeOffRows::rowsOf(*records, _now());
        else
            error = QStringLiteral("the answer holds no list of requests");
    }
    if (serial != _loadSerial)
        co_return; // a later load decides the rows
    if (error.isEmpty()) {
        _allRows = std::move(rows);
        _rowsAreMine = mine;
        _hasRows = true;
    } else {
        // A failure is only logged. If the rows on screen belong to the same view they stay, so a
        // failed reload after a decision does not empty the page.
        qCWarning(lcTimeOffList).noquote() << QStringLiteral("Error loading timesheet data: ") + error;
        // The rows of the other view are not shown under this one.
        if (_hasRows && _rowsAreMine != mine) {
            _allRows.clear();
            _hasRows = false;
        }
    }
    // Has to be lowered before filtering, because _redraw and _showCards both read it and would
    // otherwise keep the spinner and draw no cards.
    _isLoading = false;
    _applyFilters();
}

// Returns the current time of the screen's clock for text that cannot be read, so the caller gets
// a date in either case and cannot tell the two apart; only the debug log records it.
QDateTime NewAvailabilityRequestScreen::_parseDateSafely(const QString &text) const
{
    if (std::optional<QDateTime> read = TimeOffRows::parseDate(text))
        return *read;
    qCDebug(lcTimeOffList).noquote() << QStringLiteral("Failed to parse date: ") + text;
    return _now();
}

QString NewAvailabilityRequestScreen::_convertToWesternNumerals(const QString &text)
{
    return TimeOffRows::convertToWesternNumerals(text);
}

// Starts from _allRows each time, so loosening a filter brings rows back without asking the
// server. The shown rows have to be set first: _redraw takes the count and the page from them,
// _showCards the cards. The clock is read anew at each call.
void NewAvailabilityRequestScreen::_applyFilters()
{
    _shownRows = _rows.filter(_allRows, _filters, _now());
    _redraw();
    _showCards();
}

void NewAvailabilityRequestScreen::_resetFilters()
{
    _filters.date = QStringLiteral("All");
    _filters.status = QStringLiteral("All");
    // With signals blocked, clearing the field does not run the textChanged handler. The search
    // filter is therefore emptied by hand, and the three resets lead to a single filtering.
    const QSignalBlocker quiet(_search);
    _search->clear();
    _filters.search.clear();
    _applyFilters();
}

void NewAvailabilityRequestScreen::setDateFilter(const QString &option)
{
    _filters.date = option;
    _applyFilters();
}

void NewAvailabilityRequestScreen::setStatusFilter(const QString &option)
{
    _filters.status = option;
    _applyFilters();
}

// Depends on the leave types given to _rows in the constructor.
QString NewAvailabilityRequestScreen::getLeaveLabel(const QString &type) const
{
    return _rows.leaveLabel(type);
}

// Depends on the employees handed over by fetchEmployees, so a card drawn before they arrive is
// built again afterwards.
QString NewAvailabilityRequestScreen::getEmployeeName(qint64 employeeId) const
{
    return _rows.employeeName(employeeId);
}

QString NewAvailabilityRequestScreen::capitalizeEachWord(const QString &text)
{
    return TimeOffRows::capitalizeEachWord(text);
}

QString NewAvailabilityRequestScreen::_parseReason(const Json::Value &reason)
{
    return TimeOffRows::parseReason(reason);
}

// Id and status are taken by value, so they live in the coroutine itself and survive the wait even
// if the card that was clicked is deleted.
QCoro::Task<> NewAvailabilityRequestScreen::_decide(Json::Value id, QString status)
{
    const QPointer<NewAvailabilityRequestScreen> self(this);
    const QString requestId =
        id.is_string() ? Json::toQString(id.get_string()) : QString::fromStdString(Json::mapText(id));
    // The edit is sent as a pair of states, from pending to the decision. Pending can be written
    // out as the old state because only pending cards carry the two buttons.
    Json::Object before{{"model", Json::fromQString(model)}, {"status", "pending"}};
    Json::Object after{{"model", Json::fromQString(model)}, {"status", Json::fromQString(status)}};
    const CrudApi::WriteOutcome outcome =
        co_await CrudApi::editWithOutcome(nullptr, storedToken(), model, requestId, before, after,
                                          CrudApi::FailedEdit::Queue, CrudApi::SuccessBar::Leave);
    if (!self)
        co_return;
    // Reloads whatever the outcome, so the cards follow what the server holds. It is not awaited,
    // so the message below does not have to wait for the new rows. An outcome neither accepted nor
    // rejected shows no message here.
    _loadTimeSheetData();
    if (outcome.kind == CrudApi::WriteOutcome::Kind::Accepted) {
        Messenger::show(nullptr,
                        SnackBar{status == QStringLiteral("approved") ? QStringLiteral("Successfully approved")
                                                                      : QStringLiteral("Successfully declined"),
                                 QColor()});
    } else if (outcome.kind == CrudApi::WriteOutcome::Kind::Rejected) {
        Messenger::show(nullptr, SnackBar{refusal(outcome.body), failedRed});
    }
}

// Opens the request form and waits for it to close. Without a navigator around the screen nothing
// happens, and a form closed without a result causes no reload.
QCoro::Task<> NewAvailabilityRequestScreen::_openAvailabilityBottomSheet()
{
    const QPointer<NewAvailabilityRequestScreen> self(this);
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    const QVariant result = co_await navigator->push(new AvailabilityRequestScreen(_now()));
    if (!self || !result.isValid() || result.isNull())
        co_return;
    // The form has told the person already.
    _loadTimeSheetData();
}

// Brings the widgets in line with the state and changes no filter or row itself. It does not touch
// the cards, so code that changes the rows has to call _showCards as well, as _applyFilters does.
void NewAvailabilityRequestScreen::_redraw()
{
    // The tabs are rebuilt only when the selected side differs from the one drawn. On the first
    // call _tabsShowMe is unset and so equals neither side, which creates them.
    if (_canListTeam && _tabsShowMe != std::optional<bool>(_isMe)) {
        _tabsShowMe = _isMe;
        auto *tabs = findChild<QWidget *>(QStringLiteral("tabs"));
        // The pressed tab may be the sender: let it go once its click is over.
        for (DefaultButton *old : {_teamTab, _meTab}) {
            if (!old)
                continue;
            // The old button lives on until the event loop deletes it. Without a name it cannot be
            // found in place of its successor, and once hidden it takes no room in the row.
            old->setObjectName(QString());
            old->hide();
            old->deleteLater();
        }
        // The colours go in through the options at construction, which is why a change of side
        // makes new buttons instead of restyling the old ones.
        auto tab = [this, tabs](const char *key, bool selected, bool me) {
            DefaultButtonOptions look;
            look.color = selected ? ColorManager::mainColor : QColor(Qt::white);
            look.textColor = selected ? QColor(Qt::white) : ColorManager::mainColor;
            look.borderColor = selected ? QColor(Qt::transparent) : ColorManager::mainColor;
            look.fontSize = 15;
            look.height = 44;
            look.radius = 10;
            auto *button = new DefaultButton(translated(QLatin1String(key)), look, tabs);
            button->setObjectName(me ? QStringLiteral("meTab") : QStringLiteral("teamTab"));
            connect(button, &DefaultButton::clicked, this, [this, me] { _selectTab(me); });
            tabs->layout()->addWidget(button);
            return button;
        };
        _teamTab = tab("Resources.Tabs.my_team", _isMyTeam, false);
        _meTab = tab("Resources.Tabs.me", _isMe, true);
    }
    for (QPushButton *chip : std::as_const(_dateChips))
        styleChip(chip, chip->objectName() == QStringLiteral("chip:") + _filters.date);
    for (QPushButton *chip : std::as_const(_statusChips))
        styleChip(chip, chip->objectName() == QStringLiteral("chip:") + _filters.status);
    // Text is written only when it differs, since setText would move the cursor to the end while
    // someone types. Blocking signals keeps it from starting another round of filtering.
    if (_search->text() != _filters.search) {
        const QSignalBlocker quiet(_search);
        _search->setText(_filters.search);
    }
    _heading->setText(translated(QStringLiteral("Resources.Actions.time_off_requests")) + QStringLiteral(" (") +
                      QString::number(_shownRows.size()) + QStringLiteral(")"));
    // Loading comes first, so the spinner covers rows still held from before. After that, no shown
    // rows selects page 2 and at least one selects page 1.
    _content->setCurrentIndex(_isLoading ? 0 : (_shownRows.empty() ? 2 : 1));
}

// One column for each full 350 pixels, held between 1 and 4: a width of 300 gives 0 and is raised
// to 1, 800 gives 2, and 2000 gives 5 and is cut to 4.
int NewAvailabilityRequestScreen::_columns() const
{
    return std::clamp(width() / 350, 1, 4);
}

// Throws away all cards and builds them anew from _shownRows. While loading it only clears the
// grid; the load calls it again through _applyFilters when it ends.
void NewAvailabilityRequestScreen::_showCards()
{
    // takeAt hands over the layout item but not its widget, so the two are released separately.
    // The card goes through deleteLater, as one of its own events may still be running.
    while (QLayoutItem *item = _gridLayout->takeAt(0)) {
        if (QWidget *card = item->widget()) {
            card->setObjectName(QString());
            card->hide();
            card->deleteLater();
        }
        delete item;
    }
    // Recorded even when loading stops the work below, so that resizeEvent does not clear the grid
    // again at every step of a resize.
    _shownColumns = _columns();
    if (_isLoading)
        return;
    int index = 0;
    for (const TimeOffRow &row : _shownRows) {
        QWidget *card = getCardInfo(row);
        card->setFixedHeight(cardHeight);
        // Fills row by row: with 3 columns, index 4 lands in row 1, column 1, and index 6 starts
        // row 2.
        _gridLayout->addWidget(card, index / _shownColumns, index % _shownColumns);
        // A child created under a parent that is already on screen starts hidden.
        card->show();
        ++index;
    }
    for (int column = 0; column < _shownColumns; ++column)
        _gridLayout->setColumnStretch(column, 1);
}

QWidget *NewAvailabilityRequestScreen::getInfoDetails(const QString &label, const QString &value, QWidget *parent)
{
    auto *place = new QWidget(parent);
    auto *column = new QVBoxLayout(place);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *caption = new PlainLabel(label, place);
    caption->setFont(sizedFont(12));
    caption->setStyleSheet(QStringLiteral("color: %1;").arg(labelGrey.name()));
    column->addWidget(caption);
    auto *text = new PlainLabel(place);
    text->setObjectName(QStringLiteral("value"));
    text->setFont(sizedFont(14, QFont::Bold));
    text->setWordWrap(true);
    // At most two lines, the rest cut with an ellipsis.
    const QFontMetrics metrics(text->font());
    text->setMaximumHeight(metrics.lineSpacing() * 2 + 2);
    // 560 pixels stand for two lines of 280, a fixed figure that does not follow the card's width.
    // The tooltip keeps the uncut value.
    text->setText(metrics.elidedText(value, Qt::ElideRight, 2 * 280));
    text->setToolTip(value);
    column->addWidget(text);
    return place;
}

// Builds one card under _grid: name and date on top, type and reason below, then the status with
// any decision buttons. The row is only read during the call; whatever the buttons need later is
// copied.
QWidget *NewAvailabilityRequestScreen::getCardInfo(const TimeOffRow &row)
{
    auto *card = new QFrame(_grid);
    card->setObjectName(QStringLiteral("requestCard"));
    card->setStyleSheet(QStringLiteral("QFrame#requestCard { background: white; border-radius: 12px; "
                                       "border: 1px solid %1; }")
                            .arg(QColor(ColorManager::mainColor.red(), ColorManager::mainColor.green(),
                                        ColorManager::mainColor.blue(), 60)
                                     .name(QColor::HexArgb)));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);

    auto *top = new QHBoxLayout;
    auto *name = new PlainLabel(getEmployeeName(row.employeeId), card);
    name->setObjectName(QStringLiteral("employeeName"));
    name->setFont(sizedFont(16, QFont::Bold));
    top->addWidget(name, 1);
    const QDate day = row.date.date();
    // Day, month and year without leading zeros, so 5 March 2024 reads 5/3/2024.
    auto *date = new PlainLabel(QStringLiteral("%1/%2/%3").arg(day.day()).arg(day.month()).arg(day.year()), card);
    date->setObjectName(QStringLiteral("date"));
    date->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 10px; padding: 2px 8px;")
                            .arg(ColorManager::mainColor.name()));
    top->addWidget(date);
    column->addLayout(top);

    column->addWidget(getInfoDetails(translated(QStringLiteral("Models.AvailabilityRequest.type")),
                                     row.type ? getLeaveLabel(*row.type) : QStringLiteral("N/A"), card));
    column->addWidget(getInfoDetails(translated(QStringLiteral("Models.AvailabilityRequest.reason")),
                                     _parseReason(row.reason), card));
    column->addStretch();

    auto *bottom = new QHBoxLayout;
    auto *statusPlace = new QWidget(card);
    auto *statusColumn = new QVBoxLayout(statusPlace);
    statusColumn->setContentsMargins(0, 0, 0, 0);
    auto *statusCaption = new PlainLabel(translated(QStringLiteral("Models.AvailabilityRequest.status")), statusPlace);
    statusCaption->setFont(sizedFont(12));
    statusCaption->setStyleSheet(QStringLiteral("color: %1;").arg(labelGrey.name()));
    statusColumn->addWidget(statusCaption);
    auto *statusRow = new QHBoxLayout;
    // A missing status becomes empty text. It keeps the pending icon and colour set below, shows
    // "N/A" and gets no buttons, since empty text is not "pending".
    const QString status = row.status.value_or(QString());
    MaterialIcon::Glyph glyph = MaterialIcon::pendingActions;
    QColor tint = pendingOrange;
    if (status == QStringLiteral("approved")) {
        glyph = MaterialIcon::checkCircle;
        tint = approvedGreen;
    } else if (status == QStringLiteral("declined")) {
        glyph = MaterialIcon::cancel;
        tint = failedRed;
    }
    QLabel *statusIcon = MaterialIcon::label(glyph, 18, tint, statusPlace);
    statusIcon->setObjectName(QStringLiteral("statusIcon"));
    statusIcon->setProperty("tint", tint);
    statusRow->addWidget(statusIcon);
    auto *statusText =
        new PlainLabel(row.status ? capitalizeEachWord(translated(QStringLiteral("Resources.Selects.") + status))
                                  : QStringLiteral("N/A"),
                       statusPlace);
    statusText->setObjectName(QStringLiteral("status"));
    statusText->setFont(sizedFont(14, QFont::Bold));
    statusRow->addWidget(statusText);
    statusRow->addStretch();
    statusColumn->addLayout(statusRow);
    bottom->addWidget(statusPlace, 1);
    // Needs both the list permission and exactly "pending"; approved, declined and missing
    // statuses get no buttons.
    if (_canListTeam && status == QStringLiteral("pending")) {
        auto decisionButton = [this, card, &row](const char *objectName, MaterialIcon::Glyph icon, QColor color,
                                                 const char *decided) {
            auto *button = new QToolButton(card);
            button->setObjectName(QLatin1String(objectName));
            button->setAutoRaise(true);
            button->setIcon(MaterialIcon::icon(icon, 24, color));
            button->setIconSize({24, 24});
            // Copied because the click comes long after this call, when the row may have been
            // replaced by another filtering or load. Capturing the row itself would leave a
            // dangling reference.
            const Json::Value id = row.id;
            const QString decision = QLatin1String(decided);
            connect(button, &QToolButton::clicked, this, [this, id, decision] { _decide(id, decision); });
            return button;
        };
        bottom->addWidget(decisionButton("approve", MaterialIcon::check, approvedGreen, "approved"));
        bottom->addWidget(decisionButton("decline", MaterialIcon::close, failedRed, "declined"));
    }
    column->addLayout(bottom);
    return card;
}

// Keeps the floating button in its corner and rebuilds the cards only when the column count
// changes: going from 800 to 900 pixels stays at 2 columns and leaves them alone, while 1050 gives
// 3.
void NewAvailabilityRequestScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // At the end corner: the left one when mirrored.
    const int x = isRightToLeft() ? 16 : width() - _addButton->width() - 16;
    // In an 800 by 600 window the 56 pixel button goes to x 728 and y 528, or to x 16 when
    // mirrored.
    _addButton->move(x, height() - _addButton->height() - 16);
    _addButton->raise();
    if (_columns() != _shownColumns)
        _showCards();
}
