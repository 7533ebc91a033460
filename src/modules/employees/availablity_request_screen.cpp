/*
 * Builds a time-off form in code and sends its content to the server as one create request. The
 * constructor lays out the widgets and starts the employee fetch; signal handlers then store
 * choices in members, the checks turn these into validity flags, and _redraw derives borders,
 * marks and button states from them. _redraw touches widgets from nearly all the builders, so it
 * must not run before they have all been built. Fetching, date picking and submitting are
 * coroutines that can resume after the page was closed or deleted, so each tests for that before
 * touching members again.
 */
#include "modules/employees/availablity_request_screen.h"

#include "Api/crud_api.h"
#include "core/translations/app_translations.h"
#include "models/timeoff/time_off_rows.h"
#include "modules/employees/employee_form_widgets.h"
#include "platform/date_dialogs.h"
#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "platform/progress_circle.h"
#include "platform/start_edge.h"
#include "platform/text_editing_controller.h"
#include "shared/local/cache_helper.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/messenger.h"
#include "widgets/formFields/outlined_text_field.h"
#include "widgets/text/plain_label.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The values are 0xAARRGGBB, here fully opaque. The style sheets below use name(), which yields
// "#rrggbb" without alpha: failedRed becomes "#f44336".
const QColor failedRed = QColor::fromRgba(0xFFF44336);
const QColor doneGreen = QColor::fromRgba(0xFF4CAF50);
const QColor lightGrey = QColor::fromRgba(0xFFE0E0E0);
const QColor textGrey = QColor::fromRgba(0xFF757575);

QString translated(const char *key)
{
    return AppTranslations::tr(QLatin1String(key));
}

// Gives an empty text when the cache holds something other than a string under the key, so callers
// need no check of the type.
QString storedToken()
{
    const Json::Value token = CacheHelper::getData(QStringLiteral("token"));
    return token.is_string() ? Json::toQString(token.get_string()) : QString();
}

// Tests the calendar as well as the pattern: "2024-02-29" passes, "2023-02-29" does not.
bool readsAsDate(const QString &text)
{
    return QDate::fromString(text, Qt::ISODate).isValid();
}

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new PlainLabel(text, parent);
    label->setFont(sizedFont(14, QFont::Medium));
    return label;
}

// Starts hidden and stays so until _redraw shows it. The explicit hide() keeps it from appearing
// together with its parent.
QLabel *requiredMark(QWidget *parent)
{
    auto *mark = new PlainLabel(QStringLiteral("*"), parent);
    mark->setStyleSheet(QStringLiteral("color: %1;").arg(failedRed.name()));
    mark->hide();
    return mark;
}

// The border is tied to the box's object name because labels are QFrames too; a plain QFrame
// selector would draw the border around those inside as well. The name must therefore be set
// before this call. The "invalid" property records the state beside the style, which is written
// out anew on each call.
void markBox(QFrame *box, bool invalid)
{
    box->setProperty("invalid", invalid);
    box->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid %2; border-radius: 8px; background: white; }")
                           .arg(box->objectName(), invalid ? failedRed.name() : lightGrey.name()));
}

QFrame *boxFrame(const QString &name, QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setObjectName(name);
    box->setMinimumHeight(48);
    markBox(box, false);
    return box;
}

} // namespace

// The order matters: the leave types are loaded before the drop-down that lists them, _form exists
// before the builders that use it as parent, and the first _redraw comes after the last builder.
AvailabilityRequestScreen::AvailabilityRequestScreen(QDateTime selectedDate, QWidget *parent)
    : QWidget(parent), _selectedDate(std::move(selectedDate)),
      _startDateController(new TextEditingController({}, this)),
      _endDateController(new TextEditingController({}, this)), _reasonController(new TextEditingController({}, this))
{
    setObjectName(QStringLiteral("AvailabilityRequestScreen"));
    setAutoFillBackground(true);
    _initializeLeaveTypes();
    // Just the date part of the given moment is used. The controller is filled before the date
    // field is built, so the field's label starts with this text.
    _startDateController->setText(getEnglishDateFormat(_selectedDate.date()));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_buildAppBar());
    auto *body = new QWidget(this);
    _stack = new QStackedLayout(body);
    column->addWidget(body, 1);

    _loading = new QWidget(body);
    _loading->setObjectName(QStringLiteral("loading"));
    auto *centre = new QVBoxLayout(_loading);
    centre->addWidget(new ProgressCircle(36, 4, ColorManager::mainColor, _loading), 0, Qt::AlignCenter);
    // The order of the two pages is fixed: _redraw selects index 0 for the loading circle and
    // index 1 for the form.
    _stack->addWidget(_loading);

    auto *scroll = new QScrollArea(body);
    scroll->setObjectName(QStringLiteral("form"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    _form = new QWidget(scroll);
    auto *fields = new QVBoxLayout(_form);
    fields->setContentsMargins(16, 16, 16, 16);
    fields->setSpacing(16);
    fields->addWidget(_buildDropdownField());
    fields->addWidget(_buildDateRangeSection());
    fields->addWidget(_buildLeaveTypeDropdown());
    fields->addWidget(_buildReasonField());
    fields->addWidget(_buildActionButtons());
    fields->addStretch();
    scroll->setWidget(_form);
    _stack->addWidget(scroll);

    // Each edit of the reason runs the checks again, so the create button can become active on the
    // tenth character without the field losing focus.
    connect(_reasonController, &TextEditingController::textChanged, this, [this] {
        _redraw();
        _updateSubmitButtonState();
    });
    _redraw();
    // The task returned is not awaited; the fetch runs on by itself while the constructor
    // finishes, and guards itself against the page going away.
    fetchEmployees();
}

// The result is also the input of the date checks, which parse it as an ISO date, so the pattern
// must stay in step with them. 5 March 2024 gives "2024-03-05"; an invalid date gives an empty
// text.
QString AvailabilityRequestScreen::getEnglishDateFormat(QDate date)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(date, QStringLiteral("yyyy-MM-dd"));
}

// The order of this list is kept in the type drop-down, where a chosen index is looked up here
// again.
void AvailabilityRequestScreen::_initializeLeaveTypes()
{
    _leaveTypes = LeaveType::all();
}

QWidget *AvailabilityRequestScreen::_buildAppBar()
{
    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("appBar"));
    bar->setFixedHeight(56);
    bar->setStyleSheet(QStringLiteral("QFrame#appBar { background: %1; }").arg(ColorManager::mainColor.name()));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 0, 4, 0);
    auto *back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("back"));
    back->setAutoRaise(true);
    keepBackArrow(back, MaterialIcon::pixmap(MaterialIcon::arrowBack, 24, Qt::white));
    back->setIconSize({24, 24});
    // An empty QVariant as result tells the opener that nothing was filed; the cancel button does
    // the same.
    connect(back, &QToolButton::clicked, this, [this] { _close({}); });
    auto *title = new PlainLabel(translated("Resources.Actions.time_off_request"), bar);
    title->setObjectName(QStringLiteral("title"));
    title->setFont(sizedFont(18, QFont::Bold));
    title->setStyleSheet(QStringLiteral("color: white;"));
    title->setAlignment(Qt::AlignCenter);
    row->addWidget(back);
    row->addWidget(title, 1);
    // Balances the back button with an equal gap on the other side, so the title is centred on the
    // bar and not just on the space left over. The hint is read after the icon size was set, as it
    // depends on it.
    row->addSpacing(back->sizeHint().width());
    return bar;
}

// A captioned box holding a drop-down with a grey icon before it.
QWidget *AvailabilityRequestScreen::_choiceBox(const char *captionKey, MaterialIcon::Glyph glyph, const QString &name,
                                               QFrame **box, QComboBox **combo)
{
    // The box and the drop-down go back through the out pointers so that the caller can keep them
    // as members; the returned widget holds both with the caption and goes into the form. For the
    // name "employee" the box is called "employeeBox".
    auto *place = new QWidget(_form);
    auto *column = new QVBoxLayout(place);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(caption(translated(captionKey), place));
    *box = boxFrame(name + QStringLiteral("Box"), place);
    auto *row = new QHBoxLayout(*box);
    row->addWidget(MaterialIcon::label(glyph, 20, Qt::gray, *box));
    *combo = new QComboBox(*box);
    (*combo)->setObjectName(name);
    (*combo)->setFrame(false);
    (*combo)->setIconSize({20, 20});
    row->addWidget(*combo, 1);
    column->addWidget(*box);
    return place;
}

QWidget *AvailabilityRequestScreen::_buildDropdownField()
{
    QWidget *place = _choiceBox("Models.AvailabilityRequest.employee", MaterialIcon::person, QStringLiteral("employee"),
                                &_employeeBox, &_employeeCombo);
    // activated is sent for a choice by the user, not for changes made in code, so refilling the
    // list in _showEmployees cannot overwrite the chosen id. The id comes from the item data,
    // since two employees may share a name.
    connect(_employeeCombo, &QComboBox::activated, this, [this](int index) {
        _selectedEmployeeId = _employeeCombo->itemData(index).toString();
        _redraw();
        _updateSubmitButtonState();
    });
    _employeeMark = requiredMark(place);
    _employeeMark->setObjectName(QStringLiteral("employeeMark"));
    place->layout()->addWidget(_employeeMark);
    return place;
}

QWidget *AvailabilityRequestScreen::_buildDateRangeSection()
{
    auto *place = new QWidget(_form);
    auto *column = new QVBoxLayout(place);
    column->setContentsMargins(0, 0, 0, 0);
    auto *heading = new PlainLabel(QStringLiteral("Date Range"), place);
    heading->setFont(sizedFont(16, QFont::Bold));
    column->addWidget(heading);
    auto *row = new QHBoxLayout;
    row->addWidget(_buildDateField(translated("Models.AvailabilityRequest.start_date"), _startDateController,
                                   QStringLiteral("startDate"), &_startBox, &_startMark));
    row->addWidget(_buildDateField(translated("Models.AvailabilityRequest.end_date"), _endDateController,
                                   QStringLiteral("endDate"), &_endBox, &_endMark));
    column->addLayout(row);
    // Both labels bear the name "dateText", so each search starts at its own box. It has to follow
    // the two _buildDateField calls, which set the boxes.
    _startText = _startBox->findChild<QLabel *>(QStringLiteral("dateText"));
    _endText = _endBox->findChild<QLabel *>(QStringLiteral("dateText"));
    return place;
}

// Serves both ends of the range. The name decides the object names, such as "startDateMark", and
// also which checks run after a pick: "startDate" is passed on as "start", any other name as
// "end".
QWidget *AvailabilityRequestScreen::_buildDateField(const QString &label, TextEditingController *controller,
                                                    const QString &name, QFrame **box, QLabel **mark)
{
    auto *place = new QWidget(_form);
    auto *column = new QVBoxLayout(place);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(caption(label, place));
    const QString field = name == QStringLiteral("startDate") ? QStringLiteral("start") : QStringLiteral("end");
    // The controller and the field key are captured by value, as the press comes long after this
    // method and its parameters are gone.
    auto *pressable = new PressableFrame(
        name, [this, controller, field] { _selectDate(controller, field); }, place);
    *box = pressable;
    markBox(pressable, false);
    pressable->setMinimumHeight(48);
    pressable->setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(pressable);
    row->addWidget(MaterialIcon::label(MaterialIcon::calendarToday, 18, ColorManager::mainColor, pressable));
    auto *text = new PlainLabel(controller->text(), pressable);
    text->setObjectName(QStringLiteral("dateText"));
    row->addWidget(text, 1);
    row->addWidget(MaterialIcon::label(MaterialIcon::event, 18, textGrey, pressable));
    // From here on the label follows the controller, so _selectDate sets the controller's text and
    // need not know the label.
    connect(controller, &TextEditingController::textChanged, text, &QLabel::setText);
    column->addWidget(pressable);
    *mark = requiredMark(place);
    (*mark)->setObjectName(name + QStringLiteral("Mark"));
    column->addWidget(*mark);
    return place;
}

QWidget *AvailabilityRequestScreen::_buildLeaveTypeDropdown()
{
    QWidget *place = _choiceBox("Models.AvailabilityRequest.type", MaterialIcon::category, QStringLiteral("leaveType"),
                                &_typeBox, &_typeCombo);
    for (const LeaveType &type : std::as_const(_leaveTypes))
        _typeCombo->addItem(QIcon(QStringLiteral(":/") + type.icon), type.label, type.type);
    // Adding the first item to an empty drop-down selects it. Resetting to -1 keeps the display in
    // line with _selectedLeaveType, which has no value yet.
    _typeCombo->setCurrentIndex(-1);
    connect(_typeCombo, &QComboBox::activated, this, [this](int index) {
        // Items were added in list order, so the index fits _leaveTypes directly. Sorting or
        // filtering the drop-down alone would break this match.
        _selectedLeaveType = _leaveTypes.value(index);
        _redraw();
        _updateSubmitButtonState();
    });
    return place;
}

QWidget *AvailabilityRequestScreen::_buildReasonField()
{
    auto *place = new QWidget(_form);
    auto *column = new QVBoxLayout(place);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(caption(translated("Models.AvailabilityRequest.reason"), place));
    // Empty is marked without a text; 1 to 9 units with the hint.
    FieldValidator check = [](const QString &text) -> std::optional<QString> {
        if (text.isEmpty())
            return QString();
        // Counts UTF-16 units, spaces included: "Sick today" has 10 and passes, "Flu today" has 9
        // and gets the hint. _isFormValid applies the same limit, and the message spells the
        // number out, so all three must change together.
        if (text.size() < reasonMinLength)
            return QStringLiteral("Minimum 10 characters required");
        return std::nullopt;
    };
    OutlinedFieldLook look;
    look.enabledBorder = lightGrey;
    look.focusedBorder = ColorManager::mainColor;
    look.errorBorder = failedRed;
    _reasonField = new OutlinedTextField(_reasonController, QString(), std::move(check), true, look, true, 5,
                                         reasonMaxLength, place);
    _reasonField->setObjectName(QStringLiteral("reason"));
    column->addWidget(_reasonField);
    return place;
}

QWidget *AvailabilityRequestScreen::_buildActionButtons()
{
    auto *place = new QWidget(_form);
    auto *row = new QHBoxLayout(place);
    row->setContentsMargins(0, 8, 0, 0);
    _cancelButton = new QPushButton(translated("Resources.Actions.cancel"), place);
    _cancelButton->setObjectName(QStringLiteral("cancel"));
    _cancelButton->setMinimumHeight(48);
    _cancelButton->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 8px; color: %1; "
                                                "background: white; }")
                                     .arg(ColorManager::mainColor.name()));
    connect(_cancelButton, &QPushButton::clicked, this, [this] { _close({}); });
    _createButton = new QPushButton(place);
    _createButton->setObjectName(QStringLiteral("create"));
    _createButton->setMinimumHeight(48);
    _createButton->setIconSize({18, 18});
    connect(_createButton, &QPushButton::clicked, this, [this] { _submitForm(); });
    // The circle lies in a layout on the button itself. _redraw empties the button's text and icon
    // while it is shown, so they do not overlap.
    auto *spinnerRow = new QHBoxLayout(_createButton);
    _submitSpinner = new ProgressCircle(18, 2, Qt::white, _createButton);
    _submitSpinner->setObjectName(QStringLiteral("submitting"));
    spinnerRow->addWidget(_submitSpinner, 0, Qt::AlignCenter);
    row->addWidget(_cancelButton, 1);
    row->addWidget(_createButton, 1);
    return place;
}

// Shows the loading page, waits for the list and then shows the form whether or not the fetch
// worked. After a failure the earlier list, empty at first, stays in place and an error bar is
// shown.
QCoro::Task<> AvailabilityRequestScreen::fetchEmployees()
{
    const QPointer<AvailabilityRequestScreen> self(this);
    _isLoadingEmployees = true;
    _redraw();
    std::optional<Json::Array> employees = co_await TimeOffRows::fetchEmployees();
    // self is tested first because _closed may not be read once the page is deleted. A page that
    // was closed but still exists is left alone as well.
    if (!self || _closed)
        co_return;
    _isLoadingEmployees = false;
    // No value means failure; an empty list is a success and brings no error bar.
    if (employees)
        _employees = std::move(*employees);
    else
        _showErrorSnackBar(QStringLiteral("Failed to load employees. Please try again."));
    _showEmployees();
    _redraw();
}

void AvailabilityRequestScreen::_showEmployees()
{
    _employeeCombo->clear();
    for (const Json::Value &item : std::as_const(_employees)) {
        const Json::Object &employee = item.as_object();
        _employeeCombo->addItem(MaterialIcon::icon(MaterialIcon::person, 18, ColorManager::mainColor),
                                Json::text(employee, "name"), Json::text(employee, "id"));
    }
    // Refilling drops the selection, so the stored id is looked up again. findData gives -1 for an
    // id not in the list, which leaves the drop-down without a choice.
    _employeeCombo->setCurrentIndex(_selectedEmployeeId ? _employeeCombo->findData(*_selectedEmployeeId) : -1);
}

// The field key is taken by value so that the coroutine holds its own copy across the wait; a
// reference could outlive the caller's text. The controller is a child of the page, so it lives as
// long as self does.
QCoro::Task<> AvailabilityRequestScreen::_selectDate(TextEditingController *controller, QString field)
{
    const QPointer<AvailabilityRequestScreen> self(this);
    DateDialogOptions options;
    options.firstDate = QDate(2020, 1, 1);
    options.lastDate = QDate(2100, 1, 1);
    options.initialDate = QDate::currentDate();
    options.accent = ColorManager::mainColor;
    const std::optional<QDate> picked = co_await showDateDialog(this, std::move(options));
    // A dialog left without a date changes nothing, neither the text nor the flags.
    if (!self || _closed || !picked)
        co_return;
    controller->setText(getEnglishDateFormat(*picked));
    if (field == QStringLiteral("start")) {
        _validateStartDate();
        // A new start can make an end picked earlier wrong: with the end at 2024-05-08, moving the
        // start to 2024-05-10 must mark the end. An end still empty is skipped, so it is not
        // marked before the user gets to it.
        if (!_endDateController->text().isEmpty())
            _validateEndDate();
    } else {
        _validateEndDate();
    }
    _updateSubmitButtonState();
}

// Judges the start by itself. A start later than the end counts against the end date, in
// _validateEndDate.
void AvailabilityRequestScreen::_validateStartDate()
{
    const QString start = _startDateController->text();
    _isStartDateValid = !start.isEmpty() && readsAsDate(start);
    _redraw();
}

void AvailabilityRequestScreen::_validateEndDate()
{
    const QString start = _startDateController->text();
    const QString end = _endDateController->text();
    const QDate endDate = QDate::fromString(end, Qt::ISODate);
    const QDate startDate = QDate::fromString(start, Qt::ISODate);
    // The same day is allowed, for a leave of one day: start and end 2024-05-10 pass, an end of
    // 2024-05-09 fails. With no start the order is not judged.
    _isEndDateValid = !end.isEmpty() && endDate.isValid() && (start.isEmpty() || !(endDate < startDate));
    _redraw();
}

// Refreshes the employee and type flags; the date flags stay as their own checks left them. The
// button itself is set in _redraw. As the flags begin as true, a new page shows no mark for these
// two, but choosing a type first marks the missing employee.
void AvailabilityRequestScreen::_updateSubmitButtonState()
{
    _isEmployeeValid = _selectedEmployeeId && !_selectedEmployeeId->isEmpty();
    _isLeaveTypeValid = _selectedLeaveType.has_value();
    _redraw();
}

// Combines the flags of the last checks with the reason's present length. The flags are as fresh
// as the last check, so a caller that needs certainty has to run the checks first, as _submitForm
// does.
bool AvailabilityRequestScreen::_isFormValid() const
{
    return _isStartDateValid && _isEndDateValid && _isEmployeeValid && _isLeaveTypeValid &&
           _reasonController->text().size() >= reasonMinLength;
}

Json::Object AvailabilityRequestScreen::_requestBody() const
{
    // "date" holds the start of the range and "availability" the reason. A missing type or
    // employee becomes an empty text; _submitForm gets here after both were found present.
    return Json::Object{
        {"date", Json::fromQString(_startDateController->text())},
        {"end_date", Json::fromQString(_endDateController->text())},
        {"availability", Json::fromQString(_reasonController->text())},
        {"type", Json::fromQString(_selectedLeaveType ? _selectedLeaveType->type : QString())},
        {"employee_id", Json::fromQString(_selectedEmployeeId.value_or(QString()))},
    };
}

QCoro::Task<> AvailabilityRequestScreen::_submitForm()
{
    const QPointer<AvailabilityRequestScreen> self(this);
    // A date flag changes only when its check runs, so an end date that was never picked still
    // counts as valid up to this point. Running all the checks here marks it and stops the
    // request.
    _validateStartDate();
    _validateEndDate();
    _updateSubmitButtonState();
    if (!_isFormValid()) {
        _showErrorSnackBar(QStringLiteral("*"));
        co_return;
    }
    // Set before the wait, so that _redraw disables both buttons and a second press cannot send
    // the request twice. The back arrow stays active, which is why _closed is tested after the
    // wait.
    _isSubmitting = true;
    _redraw();
    const CrudApi::WriteOutcome outcome =
        co_await CrudApi::createWithOutcome(nullptr, storedToken(), model, _requestBody(), CrudApi::SuccessBar::Leave);
    if (!self || _closed)
        co_return;
    // Cleared before the outcome is looked at, so that after any failure the form can be used
    // again with its input kept.
    _isSubmitting = false;
    _redraw();
    using Kind = CrudApi::WriteOutcome::Kind;
    switch (outcome.kind) {
    case Kind::Accepted: {
        SnackBar bar{QStringLiteral("Request submitted successfully"), doneGreen};
        Messenger::show(nullptr, bar);
        _close(outcome.body);
        break;
    }
    case Kind::RateLimited:
        // The create call showed its own bar; the input stays.
        break;
    case Kind::Rejected: _showErrorSnackBar(QStringLiteral("Error submitting form: ") + outcome.serverMessage()); break;
    // These three kinds share one fixed text instead of a server message, and the page stays open.
    case Kind::Queued:
    case Kind::NotDelivered:
    case Kind::Uncertain:
        _showErrorSnackBar(QStringLiteral("Error submitting form: ") +
                           QStringLiteral("the server could not be reached"));
        break;
    }
}

void AvailabilityRequestScreen::_showErrorSnackBar(const QString &message)
{
    Messenger::show(nullptr, SnackBar{message, failedRed});
}

// Works from the members alone and keeps no state of its own, so it can be called any number of
// times. Whoever changes a flag, a choice or _isSubmitting must call it afterwards for the change
// to show.
void AvailabilityRequestScreen::_redraw()
{
    _stack->setCurrentIndex(_isLoadingEmployees ? 0 : 1);
    // The mark needs both a failed check and no choice, so it goes as soon as an employee is
    // picked, even before the flag is refreshed.
    const bool employeeMarked = !_isEmployeeValid && !_selectedEmployeeId;
    markBox(_employeeBox, employeeMarked);
    _employeeMark->setVisible(employeeMarked);
    // The red border covers a missing and a wrong date, the star just a missing one: an end of
    // 2024-05-08 after a start of 2024-05-10 gets the border without the star.
    markBox(_startBox, !_isStartDateValid);
    _startMark->setVisible(!_isStartDateValid && _startDateController->text().isEmpty());
    markBox(_endBox, !_isEndDateValid);
    _endMark->setVisible(!_isEndDateValid && _endDateController->text().isEmpty());
    markBox(_typeBox, !_isLeaveTypeValid && !_selectedLeaveType);
    _reasonField->validate();

    const bool valid = _isFormValid();
    _cancelButton->setEnabled(!_isSubmitting);
    _createButton->setEnabled(valid && !_isSubmitting);
    _submitSpinner->setVisible(_isSubmitting);
    _createButton->setText(_isSubmitting ? QString() : translated("Resources.Actions.create"));
    _createButton->setIcon(_isSubmitting ? QIcon() : MaterialIcon::icon(MaterialIcon::send, 18, Qt::white));
    // The colour follows validity and not the enabled state, so during a submit the button is
    // disabled but keeps the main colour behind the white circle.
    _createButton->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 8px; color: white; "
                                                "background: %1; }")
                                     .arg(valid ? ColorManager::mainColor.name() : QColor(Qt::gray).name()));
}

// Takes effect once. The flag is set before the navigator is called, so a further call made
// meanwhile returns at once, and it also tells waiting coroutines to stop. Without a navigator the
// page stays open and the flag stays false.
void AvailabilityRequestScreen::_close(const QVariant &result)
{
    if (_closed)
        return;
    if (Navigator *navigator = Navigator::of(this)) {
        _closed = true;
        navigator->close(this, result);
    }
}
