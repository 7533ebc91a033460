/*
 * Shows a form for creating or editing a delivery and hands the result to a save queue. The
 * constructor puts up a loading page and starts _loadData, which fetches the choice lists, copies
 * a stored record into members, and only then builds the widgets. From then on the members hold
 * the state: callbacks and dialogs change them and call _redraw, which pushes them back into the
 * widgets, while contact texts live in their controllers. _saveData checks the input, collects the
 * members into a request body and closes the screen once queueing succeeds. Work after a co_await
 * must first check that the screen still exists.
 */
#include "modules/deliveries/delivery_control_form_screen.h"

#include "Api/get_list_api.h"
#include "core/translations/app_translations.h"
#include "modules/deliveries/delivery_form_fields.h"
#include "platform/date_dialogs.h"
#include "platform/navigator.h"
#include "platform/progress_circle.h"
#include "platform/text_editing_controller.h"
#include "shared/components/app_bars/details_app_bar.h"
#include "shared/local/manager_queue.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/bidi_text.h"
#include "shared/utilities/date_text.h"
#include "shared/utilities/messenger.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcDeliveryForm, "orvane.deliveries.form")

using namespace std::chrono_literals;
using namespace DeliveryFields;
using DeliveryControlBody::textOf;

namespace {

// QColor::fromRgba reads the top byte as alpha, so the leading FF makes these colours fully
// opaque.
const QColor failedRed = QColor::fromRgba(0xFFF44336);
const QColor warningOrange = QColor::fromRgba(0xFFFF9800);

QString translated(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

// Rows {"id": key, "name": value as text} of an object in its order.
Json::Array rowsOf(const Json::Object &object)
{
    // An object such as {"1": "Standard"} becomes one row with id "1" and name "Standard". The ids
    // are therefore always text here, whereas idNameRows keeps whatever JSON type it is given.
    Json::Array rows;
    for (const auto &entry : object)
        rows.push_back(
            Json::Object{{"id", Json::Value(entry.key())}, {"name", Json::fromQString(textOf(&entry.value()))}});
    return rows;
}

Json::Array idNameRows(std::initializer_list<std::pair<Json::Value, QString>> rows)
{
    Json::Array made;
    for (const auto &[id, name] : rows)
        made.push_back(Json::Object{{"id", id}, {"name", Json::fromQString(name)}});
    return made;
}

// The ids are JSON numbers, but the chosen type is held as text, so these values must stay in step
// with the text keys in receiverListOf and with the "40" tested in _redraw.
Json::Array receiverTypeRows()
{
    return idNameRows({{0, translated("Resources.Selects.customers")},
                       {10, translated("Resources.Selects.leads")},
                       {20, translated("Resources.Selects.vendors")},
                       {30, translated("Resources.Selects.contacts")},
                       {40, translated("Resources.Selects.others")}});
}

// The look-up answer's list of each receiver type.
const char *receiverListOf(const QString &type)
{
    // The list names are keys of the look-up answer and do not all match the label keys: type "30"
    // is labelled with the contacts text but reads "service_contacts". An unknown type gives
    // nullptr, which _receiversOf turns into an empty list.
    static const std::pair<const char *, const char *> lists[] = {
        {"0", "customers"}, {"10", "leads"}, {"20", "vendors"}, {"30", "service_contacts"}, {"40", "others"}};
    for (const auto &[id, list] : lists) {
        if (type == QLatin1String(id))
            return list;
    }
    return nullptr;
}

// Absent and null both give none, so build can leave the key out. A stored empty string is
// different: it comes back as a present but empty text.
std::optional<QString> optionalText(const Json::Object &record, std::string_view key)
{
    const Json::Value *value = record.if_contains(key);
    if (!value || value->is_null())
        return std::nullopt;
    return textOf(value);
}

// The chosen ids of a stored list: each element's "id" when it is an object, else the element.
QStringList idsOf(const Json::Value *stored)
{
    // Both stored shapes can be mixed in one list: [{"id": 4}, 7] gives "4" and "7". Anything that
    // is not an array gives an empty list.
    QStringList ids;
    const Json::Array *list = stored ? stored->if_array() : nullptr;
    if (!list)
        return ids;
    for (const Json::Value &element : *list) {
        const Json::Object *object = element.if_object();
        ids.append(object ? textOf(object->if_contains("id")) : textOf(&element));
    }
    return ids;
}

// Places two widgets side by side at equal width. Both are aligned to the top so that a taller
// neighbour does not stretch or shift the other one. The layout makes the returned widget their
// parent, so it owns them.
QWidget *row(QWidget *start, QWidget *end)
{
    auto *line = new QWidget;
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(start, 1, Qt::AlignTop);
    layout->addWidget(end, 1, Qt::AlignTop);
    return line;
}

// The parts are stacked under the header in the order given and become children of the returned
// box. That parent chain is what later lets findChild reach the fields from _form.
QWidget *section(MaterialIcon::Glyph icon, const QString &title, std::initializer_list<QWidget *> parts)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(16);
    column->addWidget(sectionHeader(icon, title));
    for (QWidget *part : parts)
        column->addWidget(part);
    return box;
}

} // namespace

// The controllers are children of the screen, not of the form page, so they exist before any field
// does and _loadExistingData can fill them while the loading page is still showing.
DeliveryControlFormScreen::DeliveryControlFormScreen(bool createMode, std::optional<QString> presetDeliveryType,
                                                     std::optional<Json::Object> existingRecord, QWidget *parent)
    : QWidget(parent), _createMode(createMode), _presetDeliveryType(std::move(presetDeliveryType)),
      _existingRecord(std::move(existingRecord)), _name(new TextEditingController({}, this)),
      _phone(new TextEditingController({}, this)), _email(new TextEditingController({}, this)),
      _unit(new TextEditingController({}, this)), _city(new TextEditingController({}, this)),
      _address(new TextEditingController({}, this)), _postal(new TextEditingController({}, this)),
      _recurrenceOptions(RecurrenceOptions::translated()), _pages(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("DeliveryControlFormScreen"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const QString title = translated(_createMode ? "Resources.Actions.add" : "Resources.Actions.edit") +
                          QLatin1Char(' ') + translated("Resources.Labels.delivery");
    column->addWidget(new EditAppBar(title, this));
    // The loading page must be added first: _loadData selects index 0 to show it, and _buildForm
    // adds the real page behind it.
    _pages->addWidget(loadingState());
    column->addWidget(_pages, 1);
    // A QCoro task starts running at once and goes on after the returned object is dropped, so
    // nothing waits here. The constructor returns at the latest when the first request suspends,
    // which is why this call comes after all the set-up.
    _loadData();
}

// Runs the loading steps in a fixed order: the choice lists, the preset type, the stored record,
// then the widgets. The record has to come after the lists because _receiversOf looks up its
// receivers in _lookups.
QCoro::Task<> DeliveryControlFormScreen::_loadData()
{
    if (_loading)
        co_return;
    // Guards against the screen being deleted during the wait. The coroutine frame outlives the
    // screen, so touching a member after a co_await without this check would use freed memory.
    const QPointer<DeliveryControlFormScreen> self(this);
    _loading = true;
    _pages->setCurrentIndex(0);
    co_await _loadDropdownOptions();
    if (!self)
        co_return;
    // The preset is applied before the record, so when editing, the record's own type replaces it,
    // even with none if the record has no type.
    if (_presetDeliveryType)
        _deliveryType = _presetDeliveryType;
    if (!_createMode && _existingRecord)
        _loadExistingData();
    _loading = false;
    _buildForm();
}

// Fills the choice lists one request after another. Both "types" and "states" must be objects; if
// either is not, the fixed rows are used and the countries, employees and teams are not requested.
QCoro::Task<> DeliveryControlFormScreen::_loadDropdownOptions()
{
    const QPointer<DeliveryControlFormScreen> self(this);
    // Into the screen only once it is known to live: it may close first.
    Json::Object lookups = co_await GetListApi::getAllListDeliveryForm(nullptr);
    if (!self)
        co_return;
    // Kept whole because the receiver lists stay inside it: _receiversOf picks one out each time a
    // receiver type is chosen.
    _lookups = std::move(lookups);
    const Json::Object *types = Json::object(_lookups, "types");
    const Json::Object *states = Json::object(_lookups, "states");
    if (!types || !states) {
        qCWarning(lcDeliveryForm).noquote()
            << QStringLiteral("Error loading dropdown options: ") +
                   QLatin1String(!types ? "\"types\" is not an object" : "\"states\" is not an object");
        _loadFallbackData();
        co_return;
    }
    _types = rowsOf(*types);
    _statuses = rowsOf(*states);
    _receiverTypes = receiverTypeRows();
    Json::Array countries = co_await GetListApi::fetchCountries();
    if (!self)
        co_return;
    _countries = std::move(countries);
    co_await _loadEmployeesAndTeams();
}

// Replaces only the types, statuses and receiver types. The ids here are the names themselves, so
// choosing the first type sends "Standard" as its value.
void DeliveryControlFormScreen::_loadFallbackData()
{
    _types = idNameRows({{"Standard", QStringLiteral("Standard")},
                         {"Express", QStringLiteral("Express")},
                         {"Overnight", QStringLiteral("Overnight")}});
    _statuses = idNameRows({{"New", QStringLiteral("New")},
                            {"Scheduled", QStringLiteral("Scheduled")},
                            {"In Transit", QStringLiteral("In Transit")}});
    _receiverTypes = receiverTypeRows();
}

QCoro::Task<> DeliveryControlFormScreen::_loadEmployeesAndTeams()
{
    const QPointer<DeliveryControlFormScreen> self(this);
    Json::Array employees = co_await GetListApi::getEmployees(nullptr);
    if (!self)
        co_return;
    _employeeRows = std::move(employees);
    Json::Array teams = co_await GetListApi::getTeams(nullptr);
    if (!self)
        co_return;
    _teamRows = std::move(teams);
}

// Accepts both shapes a list can have: an array is taken as ready-made rows, an object is turned
// into rows by rowsOf. An unknown type, a missing key or any other JSON kind gives no rows, which
// leaves the receiver dropdown empty.
Json::Array DeliveryControlFormScreen::_receiversOf(const QString &type) const
{
    const char *list = receiverListOf(type);
    const Json::Value *stored = list ? _lookups.if_contains(list) : nullptr;
    if (!stored)
        return {};
    if (const Json::Array *rows = stored->if_array())
        return *rows;
    if (const Json::Object *object = stored->if_object())
        return rowsOf(*object);
    return {};
}

// Copies the stored record into the members and controllers. It needs _existingRecord to be set,
// which _loadData checks, and touches no widgets, because the form is built only afterwards.
void DeliveryControlFormScreen::_loadExistingData()
{
    const Json::Object &record = *_existingRecord;
    _deliveryType = optionalText(record, "type_delivery");
    _deliveryStatus = optionalText(record, "state_delivery");
    // A missing, non-string or unreadable date leaves both date and time unset, and _saveData then
    // leaves the key out for an edit.
    if (const Json::Value *stored = record.if_contains("delivered_date"); stored && stored->is_string()) {
        if (const std::optional<DateTimeValue> read = DateText::parse(Json::toQString(stored->get_string()))) {
            // The form works in local time, so the day can differ from the stored one: 22:30 UTC
            // on 1 May becomes 00:30 on 2 May in a zone two hours ahead. Date and time must
            // therefore both be taken from the converted value.
            const QDateTime local = read->dateTime.toLocalTime();
            _deliveryDate = local.date();
            // Seconds are dropped because only hour and minute are edited and sent.
            _deliveryTime = QTime(local.time().hour(), local.time().minute());
        }
    }
    if (std::optional<QString> type = optionalText(record, "receiver_type")) {
        _receiverType = type;
        _receivers = _receiversOf(*type);
    }
    _receiver = optionalText(record, "receiver_id");
    const std::pair<std::string_view, TextEditingController *> texts[] = {
        {"receiver_name", _name},         {"receiver_phone", _phone}, {"receiver_email", _email},
        {"receiver_unit", _unit},         {"receiver_city", _city},   {"receiver_address", _address},
        {"receiver_postal_code", _postal}};
    // A key the record lacks sets its text to empty.
    for (const auto &[key, controller] : texts)
        controller->setText(textOf(record.if_contains(key)));
    _country = optionalText(record, "receiver_country");
    _province = optionalText(record, "receiver_prov");
    // Only an array replaces the current choice; with any other value the list stays as it was.
    if (const Json::Value *stored = record.if_contains("employees"); stored && stored->is_array())
        _employees = idsOf(stored);
    if (const Json::Value *stored = record.if_contains("teams"); stored && stored->is_array())
        _teams = idsOf(stored);
    if (record.contains("is_recurring"))
        _recurring = Json::isOn(record, "is_recurring");
    // When no plan can be read, the default one stays: weekly, every 1, Monday to Friday, never
    // ending.
    if (std::optional<DeliveryControlBody::Recurrence> plan =
            DeliveryControlBody::Recurrence::read(record.if_contains("repeat_info")))
        _recurrence = std::move(*plan);
    // This has to follow the contact details read above, since a placeholder receiver clears them
    // again, together with the province and country.
    if (_receiver)
        _autoFillReceiverDetails(*_receiver);
}

void DeliveryControlFormScreen::_autoFillReceiverDetails(const QString &receiver)
{
    if (!isPlaceholder(receiver))
        return;
    for (TextEditingController *controller : {_name, _phone, _email, _unit, _city, _address, _postal})
        controller->setText(QString());
    _provinces = Json::Array();
    _province.reset();
    _country.reset();
}

// A receiver id belongs to the list of one type, so the old choice is dropped before the list is
// swapped. Otherwise _redraw would look for an id that the new rows do not hold.
void DeliveryControlFormScreen::_chooseReceiverType(const QString &type)
{
    _receiver.reset();
    _receiverType = type;
    _receivers = _receiversOf(type);
    _redraw();
}

void DeliveryControlFormScreen::_chooseReceiver(const QString &receiver)
{
    _receiver = receiver;
    _redraw();
}

// The country is taken by value on purpose: the callback passes a reference that may be gone after
// the wait, while a coroutine keeps its own copy of a value parameter.
QCoro::Task<> DeliveryControlFormScreen::_chooseCountry(QString country)
{
    const QPointer<DeliveryControlFormScreen> self(this);
    // The province belonged to the previous country, so it is cleared at once rather than when the
    // new list arrives.
    _province.reset();
    _country = country;
    // Each choice takes the next number. If country A gets 1 and B gets 2 before A's answer is in,
    // A's answer finds 1 against 2 and is dropped, whatever order the two answers come in.
    const int lookup = ++_provinceLookup;
    ++_provinceLookups;
    _redraw();
    Json::Array provinces = co_await GetListApi::fetchProvinces(nullptr, country);
    if (!self)
        co_return;
    // Counts down for an outdated answer too, so it must stand before the check below; otherwise
    // the number of running look-ups would never return to zero.
    --_provinceLookups;
    // Only the answer to the latest choice is shown.
    if (lookup != _provinceLookup)
        co_return;
    _provinces = std::move(provinces);
    _redraw();
}

// Offers today and the 365 days after it: opened on 1 March 2025, the last day is 1 March 2026.
// Cancelling, or picking the day already set, changes nothing.
QCoro::Task<> DeliveryControlFormScreen::_selectDate()
{
    const QPointer<DeliveryControlFormScreen> self(this);
    const QDate today = QDate::currentDate();
    DateDialogOptions options;
    options.firstDate = today;
    options.lastDate = today.addDays(365);
    options.initialDate = _deliveryDate.value_or(today);
    const std::optional<QDate> picked = co_await showDateDialog(this, options);
    if (!self || !picked || picked == _deliveryDate)
        co_return;
    _deliveryDate = picked;
    _redraw();
}

QCoro::Task<> DeliveryControlFormScreen::_selectTime()
{
    const QPointer<DeliveryControlFormScreen> self(this);
    TimeDialogOptions options;
    options.initialTime = _deliveryTime.value_or(QTime::currentTime());
    const std::optional<QTime> picked = co_await showTimeDialog(this, options);
    if (!self || !picked)
        co_return;
    // Cut to hour and minute, so 14:05:37 becomes 14:05. This matches the form in which a stored
    // time is loaded and makes the comparison below meaningful, since the dialog may start from
    // the current time with its seconds.
    const QTime time(picked->hour(), picked->minute());
    if (time != _deliveryTime) {
        _deliveryTime = time;
        // Removes the mark that _saveData sets when a date has no time. _redraw does not handle
        // this mark, so it has to be cleared here.
        _timeField->setMarked(false);
    }
    _redraw();
}

// Ends the recurrence up to 730 days ahead. Without an earlier choice the dialog opens 30 days
// from today, but that date is only a suggestion: cancelling leaves the end date unset.
QCoro::Task<> DeliveryControlFormScreen::_selectEndDate()
{
    const QPointer<DeliveryControlFormScreen> self(this);
    const QDate today = QDate::currentDate();
    DateDialogOptions options;
    options.firstDate = today;
    options.lastDate = today.addDays(730);
    options.initialDate = _recurrence.endDate.value_or(today.addDays(30));
    const std::optional<QDate> picked = co_await showDateDialog(this, options);
    if (!self || !picked)
        co_return;
    _recurrence.endDate = picked;
    _redraw();
}

QCoro::Task<> DeliveryControlFormScreen::_showMultiSelectDialog(bool employees)
{
    const QPointer<DeliveryControlFormScreen> self(this);
    const QString label = translated(employees ? "Models.Delivery.assign_employees" : "Models.Delivery.assign_teams");
    // The dialog gets copies of the rows and ids, so the form's own lists stay unchanged until a
    // result comes back; none means that nothing is to be saved.
    Json::Array rows = employees ? _employeeRows : _teamRows;
    QStringList chosen = employees ? _employees : _teams;
    const std::optional<QStringList> saved =
        co_await showMultiSelectDialog(this, label, std::move(rows), std::move(chosen));
    if (!self || !saved)
        co_return;
    (employees ? _employees : _teams) = *saved;
    _redraw();
}

// Checks the input, builds the request and queues it. Everything up to the co_await runs without a
// pause, so the checks still hold when the values are collected.
QCoro::Task<> DeliveryControlFormScreen::_saveData()
{
    if (!_form)
        co_return;
    bool valid = true;
    // Hidden contact fields are not checked, because the user could not correct them. isVisibleTo
    // asks about the state within the screen, so it does not depend on the window itself being
    // shown.
    if (_contactFields->isVisibleTo(this)) {
        // validate() stands before && so that it runs for every field. The other way round, the
        // first failure would skip the remaining fields and they would not be checked in this
        // pass.
        for (EnhancedTextField *field : std::as_const(_contactTexts))
            valid = field->validate() && valid;
    }
    // A date is sent with its time: without one the form is not complete.
    const bool timeMissing = _deliveryDate && !_deliveryTime;
    // Sets or clears the mark, so an earlier one disappears as soon as a save finds the time
    // present.
    _timeField->setMarked(timeMissing);
    if (!valid || timeMissing) {
        Messenger::show(nullptr, SnackBar{QStringLiteral("Please fill in all required fields"), warningOrange, 3s});
        co_return;
    }
    // Stops a second save while the first still waits for the queue. The disabled button shows the
    // same state to the user, but this check does not rely on it.
    if (_saving)
        co_return;
    const QPointer<DeliveryControlFormScreen> self(this);
    _saving = true;
    _redraw();

    DeliveryControlBody::Values values;
    values.type = _deliveryType;
    values.status = _deliveryStatus;
    // Reading *_deliveryTime relies on the timeMissing check above, which has already returned
    // when a date has no time. A new delivery without a date gets the current moment.
    if (_deliveryDate)
        values.deliveredAt = DeliveryControlBody::scheduledAt(*_deliveryDate, *_deliveryTime);
    else if (_createMode)
        values.deliveredAt = QDateTime::currentDateTime();
    // An edit without a readable date keeps the stored one.
    values.receiver = _receiver;
    values.name = _name->text();
    values.phone = _phone->text();
    values.email = _email->text();
    values.unit = _unit->text();
    values.city = _city->text();
    values.address = _address->text();
    values.postal = _postal->text();
    values.province = _province;
    values.country = _country;
    values.employees = _employees;
    values.teams = _teams;
    values.recurring = _recurring;
    values.recurrence = _recurrence;
    QueueRequest request{DeliveryControlBody::model, DeliveryControlBody::build(values), _createMode};
    // An edit also needs to say which record it changes. The body keeps the id in its stored JSON
    // type while recordId holds it as text, so 12 goes out as 12 and "12". The old record travels
    // along as oldData.
    if (!_createMode && _existingRecord) {
        const Json::Value *id = _existingRecord->if_contains("id");
        if (id && !id->is_null())
            request.body["id"] = *id;
        request.recordId = Json::fromQString(textOf(id));
        request.oldData = *_existingRecord;
    }
    const Status queued = co_await QueueSystem::add(std::move(request));
    if (!self)
        co_return;
    // Reset before the result is looked at, so that after a failure the button works again and the
    // user can retry with the entries still in place.
    _saving = false;
    if (!queued) {
        const QString line = QStringLiteral("Failed to save delivery: ") + queued.error();
        qCWarning(lcDeliveryForm).noquote() << line;
        Messenger::show(nullptr, SnackBar{line, failedRed, 4s});
        _redraw();
        co_return;
    }
    _close();
}

void DeliveryControlFormScreen::_close()
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->close(this);
}

// Finds a field by its object name; null before the form is built or when no field has that name.
EnhancedDropdown *DeliveryControlFormScreen::dropdown(const QString &name) const
{
    return _form ? _form->findChild<EnhancedDropdown *>(name) : nullptr;
}

EnhancedTextField *DeliveryControlFormScreen::textField(const QString &name) const
{
    return _form ? _form->findChild<EnhancedTextField *>(name) : nullptr;
}

// The name is more than a label for lookups: _redraw finds the dropdown by it and uses the result
// without a null check. Renaming one here means renaming it there too.
EnhancedDropdown *DeliveryControlFormScreen::_buildEnhancedDropdown(const char *labelKey, const QString &name,
                                                                    std::function<void(const QString &)> onChanged,
                                                                    bool required)
{
    auto *field = new EnhancedDropdown(translated(labelKey), std::move(onChanged), required);
    field->setObjectName(name);
    _dropdowns.append(field);
    return field;
}

// Each field made here joins _contactTexts and is validated on save whenever the contact fields
// are visible. A text field from another part of the form would need its own list.
EnhancedTextField *DeliveryControlFormScreen::_buildEnhancedTextFormField(TextEditingController *controller,
                                                                          const char *labelKey, const QString &name,
                                                                          bool required, KeyboardType keyboard)
{
    auto *field = new EnhancedTextField(controller, translated(labelKey), required, keyboard);
    field->setObjectName(name);
    _contactTexts.append(field);
    return field;
}

// Creates all widgets first and fills them last. _redraw uses the pickers, panels and buttons
// directly once _form is set, so it must not run until every part exists.
void DeliveryControlFormScreen::_buildForm()
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("form"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _form = new QWidget(scroll);
    auto *fields = new QVBoxLayout(_form);
    fields->setContentsMargins(20, 20, 20, 20);
    fields->setSpacing(20);
    fields->addWidget(_buildOverview());
    fields->addWidget(
        section(MaterialIcon::schedule, translated("Resources.Sections.schedule_and_timing"), {_buildDateTimeField()}));
    fields->addWidget(_buildReceiver());
    fields->addWidget(_buildAssignment());
    fields->addWidget(_buildRecurrence());
    fields->addStretch();
    scroll->setWidget(_form);

    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(scroll, 1);
    // The bar sits outside the scroll area, so Cancel and Save stay in view while the fields
    // scroll. It is also outside _form, so dropdown() and textField() do not search it.
    column->addWidget(_buildBar());
    _pages->addWidget(page);
    _pages->setCurrentWidget(page);
    _redraw();
}

QWidget *DeliveryControlFormScreen::_buildOverview()
{
    return section(MaterialIcon::dashboard, translated("Resources.Sections.delivery_overview"),
                   {_buildEnhancedDropdown(
                        "Models.Delivery.delivery_type", QStringLiteral("deliveryType"),
                        [this](const QString &value) {
                            // These callbacks store only the chosen id; _redraw then shows it by
                            // passing the rows and the id back to the dropdown.
                            _deliveryType = value;
                            _redraw();
                        },
                        true),
                    _buildEnhancedDropdown(
                        "Models.Delivery.delivery_status", QStringLiteral("deliveryStatus"),
                        [this](const QString &value) {
                            _deliveryStatus = value;
                            _redraw();
                        },
                        true)});
}

QWidget *DeliveryControlFormScreen::_buildDateTimeField()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    _dateField = new PickerField(MaterialIcon::calendarToday, translated("Models.Delivery.scheduled_at"),
                                 [this] { _selectDate(); });
    _dateField->setObjectName(QStringLiteral("date"));
    _timeField = new PickerField(MaterialIcon::schedule, translated("Models.Employee.time"), [this] { _selectTime(); });
    _timeField->setObjectName(QStringLiteral("time"));
    column->addWidget(row(_dateField, _timeField));
    _scheduledLine = new QWidget;
    _scheduledLine->setObjectName(QStringLiteral("scheduledLine"));
    _scheduledLine->setAttribute(Qt::WA_StyledBackground);
    // The colour starts with its alpha byte: 1A is 26 of 255, about a tenth, so the green is only
    // a light tint. The #scheduledLine selector keeps the style off the labels inside.
    _scheduledLine->setStyleSheet(QStringLiteral("#scheduledLine { background: #1A4CAF50; border-radius: 8px; }"));
    auto *line = new QHBoxLayout(_scheduledLine);
    line->setContentsMargins(12, 10, 12, 10);
    line->addWidget(MaterialIcon::label(MaterialIcon::checkCircle, 20, QColor::fromRgba(0xFF4CAF50)));
    _scheduledText = new QLabel;
    _scheduledText->setObjectName(QStringLiteral("scheduledText"));
    line->addWidget(_scheduledText, 1);
    column->addWidget(_scheduledLine);
    return box;
}

// Builds the two receiver choices and, below them, one container for all contact fields. _redraw
// shows or hides that container as a whole, and _saveData tests the same container to decide
// whether to validate.
QWidget *DeliveryControlFormScreen::_buildReceiver()
{
    EnhancedDropdown *type = _buildEnhancedDropdown("Models.Delivery.type", QStringLiteral("receiverType"),
                                                    [this](const QString &value) { _chooseReceiverType(value); });
    EnhancedDropdown *receiver = _buildEnhancedDropdown("Models.Delivery.receiver_name", QStringLiteral("receiver"),
                                                        [this](const QString &value) { _chooseReceiver(value); });

    _contactFields = new QWidget;
    _contactFields->setObjectName(QStringLiteral("contactFields"));
    auto *contact = new QVBoxLayout(_contactFields);
    contact->setContentsMargins(0, 0, 0, 0);
    contact->setSpacing(16);
    contact->addWidget(_buildEnhancedTextFormField(_name, "Models.Delivery.name", QStringLiteral("name"), true));
    _emailField = _buildEnhancedTextFormField(_email, "Models.Delivery.email", QStringLiteral("email"), false,
                                              KeyboardType::emailAddress);
    contact->addWidget(row(_buildEnhancedTextFormField(_phone, "Models.Delivery.phone", QStringLiteral("phone"), false,
                                                       KeyboardType::phone),
                           _emailField));
    contact->addWidget(_buildEnhancedTextFormField(_unit, "Models.Delivery.unit", QStringLiteral("unit")));
    contact->addWidget(
        _buildEnhancedTextFormField(_address, "Models.Delivery.address", QStringLiteral("address"), true));
    EnhancedDropdown *province =
        _buildEnhancedDropdown("Models.Delivery.province", QStringLiteral("province"), [this](const QString &value) {
            _province = value;
            _redraw();
        });
    contact->addWidget(
        row(_buildEnhancedTextFormField(_city, "Models.Delivery.city", QStringLiteral("city"), true), province));
    // Unlike the province, a country choice starts a request, so it goes through _chooseCountry
    // rather than just setting the member.
    EnhancedDropdown *country = _buildEnhancedDropdown(
        "Models.Delivery.country", QStringLiteral("country"), [this](const QString &value) { _chooseCountry(value); },
        true);
    contact->addWidget(
        row(country, _buildEnhancedTextFormField(_postal, "Models.Delivery.postal_code", QStringLiteral("postal"),
                                                 false, KeyboardType::number)));
    return section(MaterialIcon::person, translated("Models.Delivery.receiver"), {type, receiver, _contactFields});
}

QWidget *DeliveryControlFormScreen::_buildAssignment()
{
    _employeesField =
        new MultiSelectField(translated("Models.Delivery.assign_employees"), [this] { _showMultiSelectDialog(true); });
    _employeesField->setObjectName(QStringLiteral("employees"));
    _teamsField =
        new MultiSelectField(translated("Models.Delivery.assign_teams"), [this] { _showMultiSelectDialog(false); });
    _teamsField->setObjectName(QStringLiteral("teams"));
    // The panel's callbacks take the removed id out of the matching list; removeAll also drops
    // repeated entries. _redraw then updates the counts and hides the panel once both lists are
    // empty.
    _ownersPanel = new SelectedOwnersPanel(
        [this](const QString &id) {
            _employees.removeAll(id);
            _redraw();
        },
        [this](const QString &id) {
            _teams.removeAll(id);
            _redraw();
        });
    return section(MaterialIcon::groups, translated("Models.Leads.assign_to"),
                   {_employeesField, _teamsField, _ownersPanel});
}

QWidget *DeliveryControlFormScreen::_buildRecurrence()
{
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("recurrenceCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#recurrenceCard { background: white; border: 1px solid #E2E8F0;"
                                       " border-radius: 12px; }"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 16);
    _recurringSwitch = new QCheckBox(translated("Models.Delivery.recurring_delivery"));
    _recurringSwitch->setObjectName(QStringLiteral("recurring"));
    // The direction is turned against the screen's own so that the switch stands at the far end of
    // the line: to the right of the text in a left-to-right language. It is read once, when the
    // form is built.
    _recurringSwitch->setLayoutDirection(layoutDirection() == Qt::LeftToRight ? Qt::RightToLeft : Qt::LeftToRight);
    _recurringSwitch->setStyleSheet(QStringLiteral("QCheckBox { font-weight: 600; spacing: 12px; }"
                                                   "QCheckBox::indicator { width: 36px; height: 20px; }"));
    // Only the flag changes. The plan keeps its values while the switch is off, so turning it on
    // again brings back the earlier settings.
    connect(_recurringSwitch, &QCheckBox::toggled, this, [this](bool on) {
        _recurring = on;
        _redraw();
    });
    column->addWidget(_recurringSwitch);
    _recurrencePanel = new RecurrencePanel(
        _recurrence, _recurrenceOptions, [this] { _redraw(); }, [this] { _selectEndDate(); });
    column->addWidget(_recurrencePanel);
    return section(MaterialIcon::repeat, translated("Resources.Sections.recurrence_settings"), {card});
}

QWidget *DeliveryControlFormScreen::_buildBar()
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("bar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#bar { background: white; border-top: 1px solid #E2E8F0; }"));
    auto *line = new QHBoxLayout(bar);
    line->setContentsMargins(20, 12, 20, 12);
    line->setSpacing(16);
    _cancelButton = new QPushButton(translated("Resources.Actions.cancel"));
    _cancelButton->setObjectName(QStringLiteral("cancel"));
    _cancelButton->setCursor(Qt::PointingHandCursor);
    _cancelButton->setMinimumHeight(44);
    _cancelButton->setStyleSheet(QStringLiteral("QPushButton { color: #6758EA; background: white;"
                                                " border: 1px solid #6758EA; border-radius: 8px; padding: 8px; }"));
    connect(_cancelButton, &QPushButton::clicked, this, &DeliveryControlFormScreen::_close);
    _saveButton = new QPushButton(translated("Resources.Actions.save"));
    _saveButton->setObjectName(QStringLiteral("save"));
    _saveButton->setCursor(Qt::PointingHandCursor);
    _saveButton->setMinimumHeight(44);
    _saveButton->setStyleSheet(QStringLiteral("QPushButton { color: white; background: #6758EA; border: none;"
                                              " border-radius: 8px; padding: 8px; }"
                                              "QPushButton:disabled { background: #9B87FF; }"));
    // A layout inside the button centres the progress circle over it. _redraw empties the button's
    // text while saving, so that the two do not overlap.
    auto *inside = new QHBoxLayout(_saveButton);
    inside->setContentsMargins(0, 0, 0, 0);
    _savingIndicator = new ProgressCircle(20, 2, Qt::white, _saveButton);
    _savingIndicator->setObjectName(QStringLiteral("saving"));
    inside->addWidget(_savingIndicator, 0, Qt::AlignCenter);
    connect(_saveButton, &QPushButton::clicked, this, [this] { _saveData(); });
    line->addWidget(_cancelButton, 1);
    line->addWidget(_saveButton, 1);
    return bar;
}

// Brings the widgets in line with the members and is called after each change to them. It does
// nothing before the form exists, so loading code may call it early. Contact texts are not set
// here, since the fields share their controllers.
void DeliveryControlFormScreen::_redraw()
{
    if (!_form)
        return;
    const auto show = [this](const char *name, const Json::Array &rows, const std::optional<QString> &current) {
        dropdown(QString::fromLatin1(name))->showRows(rows, current);
    };
    show("deliveryType", _types, _deliveryType);
    show("deliveryStatus", _statuses, _deliveryStatus);
    show("receiverType", _receiverTypes, _receiverType);
    show("receiver", _receivers, _receiver);
    show("province", _provinces, _province);
    show("country", _countries, _country);

    _dateField->setValue(_deliveryDate ? dateText(*_deliveryDate) : QString());
    _timeField->setValue(_deliveryTime ? timeText(*_deliveryTime) : QString());
    // The confirmation line needs both parts. Its text is set with the date alone, but stays
    // hidden until a time is chosen.
    _scheduledLine->setVisible(_deliveryDate && _deliveryTime);
    if (_deliveryDate)
        _scheduledText->setText(BidiText::labelled(translated("Models.Delivery.scheduled_at"), dateText(*_deliveryDate),
                                                   QStringLiteral(" : ")));

    // An edit always shows the contact fields. A new delivery shows them only for type "40", the
    // "others" entry; with no type chosen the comparison is false, so they stay hidden and are not
    // validated.
    _contactFields->setVisible(!_createMode || _receiverType == QLatin1String("40"));

    _employeesField->setCount(_employees.size());
    _teamsField->setCount(_teams.size());
    _ownersPanel->setVisible(!_employees.isEmpty() || !_teams.isEmpty());
    _ownersPanel->showOwners(_employees, _employeeRows, _teams, _teamRows);

    {
        // setChecked emits toggled when the state changes, and that handler calls _redraw.
        // Blocking the signal keeps a stored recurring delivery from running this method a second
        // time inside itself.
        const QSignalBlocker quiet(_recurringSwitch);
        _recurringSwitch->setChecked(_recurring);
    }
    _recurrencePanel->setVisible(_recurring);
    _recurrencePanel->redraw();

    _saveButton->setEnabled(!_saving);
    _saveButton->setText(_saving ? QString() : translated("Resources.Actions.save"));
    _savingIndicator->setVisible(_saving);
}
