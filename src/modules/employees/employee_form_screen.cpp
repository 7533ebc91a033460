/*
 * Creates or edits an employee: it fills text controllers and selection members from an optional
 * record, checks them and puts the result into a queue. Construction builds all the sections first
 * and then runs prepareData, which starts fetching the look-up lists, fills in the record
 * meanwhile and takes the loading state away once both are done. Save goes through _validate and
 * _requestBody to the queue, and a timer then closes the page. _rolesFromRecord links loading with
 * saving: it tells whether the roles are still those of the record and must stay out of an edit.
 */
#include "modules/employees/employee_form_screen.h"

#include "Api/get_list_api.h"
#include "core/translations/app_translations.h"
#include "platform/navigator.h"
#include "platform/progress_circle.h"
#include "platform/text_editing_controller.h"
#include "shared/components/default_button.h"
#include "shared/components/form_check.h"
#include "shared/components/form_page.h"
#include "shared/local/manager_queue.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/messenger.h"
#include "shared/utilities/record_fill.h"
#include "widgets/formFields/outlined_text_field.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcEmployeeForm, "orvane.employees.form")

using namespace std::chrono_literals;

namespace {

const QColor failedRed = QColor::fromRgba(0xFFF44336);
const QColor pageGrey = QColor::fromRgba(0xFFF5F5F5);

// Absent and null give none.
std::optional<QString> optionalText(const Json::Object &record, std::string_view key)
{
    const Json::Value *value = record.if_contains(key);
    if (!value || value->is_null())
        return std::nullopt;
    return EmployeeFormScreen::_textForm(value);
}

// A date alone is local midnight; a time with a zone is held in UTC.
std::optional<DateTimeValue> dateOf(const Json::Object &record, std::string_view key)
{
    const Json::Value *value = record.if_contains(key);
    if (!value)
        return std::nullopt;
    // Null becomes empty text here and is left to the parser, unlike an absent key, which returns
    // above.
    std::optional<DateTimeValue> read = DateText::parse(EmployeeFormScreen::_textForm(value));
    // Only times with another offset or zone are converted: 10:00 at +02:00 becomes 08:00 UTC.
    // Local and UTC values keep their kind.
    if (read && read->dateTime.timeSpec() != Qt::LocalTime && read->dateTime.timeSpec() != Qt::UTC)
        read->dateTime = read->dateTime.toUTC();
    return read;
}

QString trimmed(const TextEditingController *controller)
{
    return controller->text().trimmed();
}

// An unset choice is sent as an explicit null, so the key is present in the body either way.
Json::Value textOrNull(const std::optional<QString> &value)
{
    return value ? Json::fromQString(*value) : Json::Value(nullptr);
}

} // namespace

// Gives the text that goes into a field or a comparison. Null and missing become empty text, not a
// placeholder, since whatever stands in a field is sent back on Save. Strings are taken as they
// are, and other kinds go through mapText, so 12 gives "12".
QString EmployeeFormScreen::_textForm(const Json::Value *value)
{
    if (!value || value->is_null())
        return {};
    return value->is_string() ? Json::toQString(value->get_string()) : QString::fromStdString(Json::mapText(*value));
}

EmployeeFormScreen::EmployeeFormScreen(QString title, std::optional<Json::Object> employee, QWidget *parent)
    : EmployeeFormScreen(std::move(title), std::move(employee), TimerSource::system(), parent)
{
}

// The timer source is kept by the form and used after a save, so the caller's object has to
// outlive it. The controllers are made in the initialiser list because the sections built in
// _build and the filling in prepareData both need them.
EmployeeFormScreen::EmployeeFormScreen(QString title, std::optional<Json::Object> employee, TimerSource &timers,
                                       QWidget *parent)
    : QWidget(parent), _timers(timers), _employee(std::move(employee)),
      _nameController(new TextEditingController({}, this)),
      _personalPhoneController(new TextEditingController({}, this)),
      _personalEmailController(new TextEditingController({}, this)),
      _addressController(new TextEditingController({}, this)), _cityController(new TextEditingController({}, this)),
      _postalController(new TextEditingController({}, this)), _daysOffController(new TextEditingController({}, this)),
      _usernameController(new TextEditingController({}, this)),
      _passwordController(new TextEditingController({}, this)),
      _workPhoneController(new TextEditingController({}, this)),
      _workEmailController(new TextEditingController({}, this))
{
    setObjectName(QStringLiteral("EmployeeFormScreen"));
    _build(title);
    prepareData();
}

void EmployeeFormScreen::_build(const QString &title)
{
    QVBoxLayout *fields = FormPage::build(this, title);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, pageGrey);
    setPalette(palette);
    // FormPage::build creates the scroll area, and it is found again by its object name. Its
    // viewport and content then stop painting their own background so that the page's grey shows
    // through.
    _form = findChild<QScrollArea *>(QStringLiteral("form"));
    _form->viewport()->setAutoFillBackground(false);
    _form->widget()->setAutoFillBackground(false);

    fields->addWidget(_buildBasicInfoSection());
    fields->addWidget(_buildContactInfoSection());
    fields->addWidget(_buildPayRateSection());
    fields->addWidget(_buildOnlineAccessSection());
    fields->addWidget(_buildWorkInfoSection());
    fields->addWidget(_buildSaveButton());
    fields->addStretch();

    // Made after the sections and added to the page's own layout rather than to the fields, so it
    // does not scroll with them.
    _loadingScreen = _buildLoadingScreen();
    layout()->addWidget(_loadingScreen);
    // Both refreshes come after the last widget has been built.
    _showItems();
    _redraw();
}

QWidget *EmployeeFormScreen::_buildSaveButton()
{
    DefaultButtonOptions look;
    look.height = 56;
    look.isUpperCase = false;
    look.radius = 10;
    look.fontSize = 18;
    const QString label = AppTranslations::tr(isEditMode() ? QStringLiteral("Resources.Actions.save")
                                                           : QStringLiteral("Resources.Actions.create"));
    _saveButton = defaultButton([this] { save(); }, label, look);
    _saveButton->setObjectName(QStringLiteral("save"));
    return _saveButton;
}

QWidget *EmployeeFormScreen::_buildLoadingScreen()
{
    auto *place = new QWidget(this);
    place->setObjectName(QStringLiteral("loading"));
    auto *column = new QVBoxLayout(place);
    column->addWidget(new ProgressCircle(36, 4, ColorManager::mainColor, place), 0, Qt::AlignCenter);
    return place;
}

// Runs the fetch and the filling of the form side by side and ends the loading state when both are
// done. A record that could not be read in full is reported only then, and the form remains usable
// with what was filled in.
QCoro::Task<> EmployeeFormScreen::prepareData()
{
    const QPointer<EmployeeFormScreen> self(this);
    _isLoading = true;
    _redraw();
    // The coroutine starts here and runs up to its first wait, so the requests are under way while
    // the record is read. It is awaited further down.
    QCoro::Task<> lists = loadAllData();
    const Status filled = prepareFormData();
    co_await std::move(lists);
    if (!self)
        co_return;
    if (!filled) {
        qCWarning(lcEmployeeForm).noquote() << QStringLiteral("Error in prepareData: ") + filled.error();
        Messenger::show(nullptr, SnackBar{QStringLiteral("Failed to load data"), failedRed});
    }
    _isLoading = false;
    _showItems();
    _redraw();
}

// The three calls answer with a list in every case: their own fallback on a failure.
QCoro::Task<> EmployeeFormScreen::loadAllData()
{
    // Guards the members after the waits. The three requests are all started before the first is
    // awaited, so the total wait is about that of the slowest, not the sum.
    const QPointer<EmployeeFormScreen> self(this);
    QCoro::Task<Json::Array> roles = GetListApi::getRoles(nullptr);
    QCoro::Task<Json::Array> employees = GetListApi::getEmployees(nullptr);
    QCoro::Task<Json::Array> languages = GetListApi::fetchLanguages(nullptr);
    Json::Array roleList = co_await std::move(roles);
    Json::Array employeeList = co_await std::move(employees);
    Json::Array languageList = co_await std::move(languages);
    if (!self)
        co_return;
    // Stored together after the last answer, followed by one refresh, so no partly filled state is
    // shown.
    _roleList = std::move(roleList);
    _employeeList = std::move(employeeList);
    _languageList = std::move(languageList);
    _showItems();
    _redraw();
}

// Copies the record into the controllers and selection members without waiting for anything. A new
// employee has no record and succeeds at once. Roles of the wrong kind do not stop the filling;
// the error is returned at the very end, after every other field has its value.
Status EmployeeFormScreen::prepareFormData()
{
    if (!_employee)
        return {};
    const Json::Object &record = *_employee;
    const std::pair<std::string_view, TextEditingController *> texts[] = {{"name", _nameController},
                                                                          {"personal_phone", _personalPhoneController},
                                                                          {"personal_email", _personalEmailController},
                                                                          {"address", _addressController},
                                                                          {"city", _cityController},
                                                                          {"postal", _postalController}};
    for (const auto &[key, controller] : texts)
        controller->setText(_textForm(record.if_contains(key)));
    // A list is joined for editing, so [1, 2] becomes "1, 2"; any other value goes in as its text
    // form, and a missing one empties the field. _requestBody later sends this text, not a list.
    if (const Json::Value *daysOff = record.if_contains("days_off"); daysOff && daysOff->is_array()) {
        QStringList days;
        for (const Json::Value &day : daysOff->get_array())
            days.append(_textForm(&day));
        _daysOffController->setText(days.join(QStringLiteral(", ")));
    } else {
        _daysOffController->setText(_textForm(daysOff));
    }
    _usernameController->setText(_textForm(record.if_contains("username")));
    _workEmailController->setText(_textForm(record.if_contains("email")));
    _workPhoneController->setText(_textForm(record.if_contains("phone")));
    _active = Json::isOn(record.if_contains("active"));
    _worksNoMore = Json::isOn(record.if_contains("Works_no_more"));
    _remoteAccess = Json::isOn(record.if_contains("remote_access"));
    _emailTwoFactor = Json::isOn(record.if_contains("email_two_factor_enabled"));
    _startDate = dateOf(record, "start_date");
    _endDate = dateOf(record, "end_date");
    _selectedManager = optionalText(record, "manager");
    _selectedSupervisor = optionalText(record, "supervisor");
    _selectedLanguage = optionalText(record, "language");
    const Json::Value *roles = record.if_contains("roles");
    // Separates a value of the wrong kind from an absent or null one. Absent roles count as an
    // empty selection that Save does send, while unread ones set _rolesFromRecord and are held
    // back.
    const bool rolesUnread = roles && !roles->is_null() && !roles->is_array();
    _selectedRoles = roles && roles->is_array() ? roles->get_array() : Json::Array();
    // Unread roles are not sent until the person chooses roles.
    _rolesFromRecord = (roles && roles->is_array()) || rolesUnread;
    _redraw();
    if (rolesUnread) {
        RecordFill(record, lcEmployeeForm()).markUnread("roles", "a list");
        return Error{QStringLiteral("\"roles\" is not a list")};
    }
    return {};
}

bool EmployeeFormScreen::_validate()
{
    bool valid = true;
    // The field's check stands before "&& valid" on purpose: the other way round, the first
    // failure would skip the remaining checks and leave those fields unmarked.
    for (OutlinedTextField *field : std::as_const(_checkedFields))
        valid = field->validate() && valid;
    // The language Save sends, whether or not the fetched list offers it.
    const bool languageChosen = _selectedLanguage && !_selectedLanguage->isEmpty();
    // An error with empty text marks the field without a message; no value takes the mark away.
    _languageField->setError(languageChosen ? std::nullopt : std::optional<QString>(QString()));
    if (!valid || !languageChosen)
        FormCheck::revealFirstMarked(this);
    return valid && languageChosen;
}

// Gathers the form's state into the body for the queue, with text trimmed at both ends. Unset
// dates leave their keys out, whereas manager, supervisor and language are sent as null when
// nothing is chosen.
Json::Object EmployeeFormScreen::_requestBody() const
{
    Json::Object body;
    body["name"] = Json::fromQString(trimmed(_nameController));
    body["personal_phone"] = Json::fromQString(trimmed(_personalPhoneController));
    body["personal_email"] = Json::fromQString(trimmed(_personalEmailController));
    body["address"] = Json::fromQString(trimmed(_addressController));
    body["city"] = Json::fromQString(trimmed(_cityController));
    body["postal"] = Json::fromQString(trimmed(_postalController));
    body["active"] = _active;
    body["Works_no_more"] = _worksNoMore;
    if (_startDate)
        body["start_date"] = Json::fromQString(DateText::toIsoText(*_startDate));
    if (_endDate)
        body["end_date"] = Json::fromQString(DateText::toIsoText(*_endDate));
    body["days_off"] = Json::fromQString(trimmed(_daysOffController));
    body["remote_access"] = _remoteAccess;
    body["email_two_factor_enabled"] = _emailTwoFactor;
    body["username"] = Json::fromQString(trimmed(_usernameController));
    // The password is sent only for a new employee; an edit never carries it.
    if (!isEditMode())
        body["password"] = Json::fromQString(trimmed(_passwordController));
    body["manager"] = textOrNull(_selectedManager);
    body["supervisor"] = textOrNull(_selectedSupervisor);
    body["email"] = Json::fromQString(trimmed(_workEmailController));
    body["phone"] = Json::fromQString(trimmed(_workPhoneController));
    // The outbox counts every list as changed: the record's own roles stay out.
    if (!(isEditMode() && _rolesFromRecord))
        body["roles"] = _selectedRoles;
    body["language"] = textOrNull(_selectedLanguage);
    return body;
}

// Stops at a failed check, with the fields already marked by _validate. Otherwise it queues the
// request and, on success, schedules the closing of the page. If queueing fails, the error is
// logged and the form stays open with its contents.
QCoro::Task<> EmployeeFormScreen::save()
{
    if (!_validate())
        co_return;
    QueueRequest request;
    request.model = model;
    request.body = _requestBody();
    request.isCreate = !isEditMode();
    // An edit also carries the record's id as text and the record as it was loaded, next to the
    // new body.
    if (_employee) {
        const Json::Value *id = _employee->if_contains("id");
        request.recordId = Json::fromQString(_textForm(id));
        request.oldData = *_employee;
    }
    const QPointer<EmployeeFormScreen> self(this);
    const Status queued = co_await QueueSystem::add(std::move(request));
    // The form may have been closed during the wait; the members used below are then gone.
    if (!self)
        co_return;
    if (!queued) {
        qCWarning(lcEmployeeForm).noquote() << QStringLiteral("Error Employee Save! :") + queued.error();
        co_return;
    }
    // Several saves within the delay add several timers. _closeQueued copes with that through
    // _closed.
    _closeTimers.push_back(_timers.startSingleShot(closeDelay, [this] { _closeQueued(); }));
}

// Runs when a close timer fires, possibly more than once. The page is closed only if it is still
// among the navigator's routes, as the person may have left it during the delay.
void EmployeeFormScreen::_closeQueued()
{
    if (_closed)
        return;
    Navigator *navigator = Navigator::of(this);
    if (navigator && navigator->routes().contains(this)) {
        // Set before the call so that a further timer finds the page already closed. The true
        // passed along is the page's result.
        _closed = true;
        navigator->close(this, QVariant(true));
    }
}
