/*
 * Declares a form widget that keeps its values in private members and lets callers read them but
 * not assign them. The values sit in optionals, string lists and text controllers, the option
 * lists in JSON arrays, and the widgets that show them in raw pointers. Steps that may have to
 * wait, such as loading, saving and the date, time and country choices, are coroutines; the
 * receiver choices are plain calls. The part pointers start out null and _buildForm() belongs
 * after the lists are loaded, so code that runs earlier has to expect null parts.
 */
#pragma once

#include "modules/deliveries/delivery_control_body.h"
#include "modules/deliveries/delivery_recurrence_panel.h"
#include "shared/components/default_form_field.h"
#include "shared/utilities/json.h"

#include <QCoroTask>
#include <QDate>
#include <QLoggingCategory>
#include <QPointer>
#include <QStringList>
#include <QTime>
#include <QWidget>

#include <optional>

// Pointers to these classes are all the header needs, so forward declarations keep their headers
// out of every file that includes the form.
class QCheckBox;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class ProgressCircle;
class TextEditingController;

namespace DeliveryFields {
class EnhancedDropdown;
class EnhancedTextField;
class MultiSelectField;
class PickerField;
class SelectedOwnersPanel;
} // namespace DeliveryFields

// Only declares the category; exactly one source file has to define it with Q_LOGGING_CATEGORY, or
// the link fails.
Q_DECLARE_LOGGING_CATEGORY(lcDeliveryForm)

// The create and edit form of a delivery and its recurrence plan: it loads
// its option lists once, and Save hands a "DeliveryControl" create or edit
// to the outbox and closes the form.
class DeliveryControlFormScreen : public QWidget {
    Q_OBJECT
public:
    // The board opens a new delivery with (true) alone and an edit with (false, std::nullopt,
    // row). The record is taken by value, so the form works on its own copy and later changes to
    // the board's row do not reach it.
    DeliveryControlFormScreen(bool createMode, std::optional<QString> presetDeliveryType = std::nullopt,
                              std::optional<Json::Object> existingRecord = std::nullopt, QWidget *parent = nullptr);

    // Loads the option lists and the record, then shows the form; runs once.
    QCoro::Task<> _loadData();
    // As a member coroutine it uses this again after each suspension, so the form has to outlive
    // the wait or be guarded by a QPointer.
    QCoro::Task<> _saveData();
    QCoro::Task<> _selectDate();
    QCoro::Task<> _selectTime();
    QCoro::Task<> _selectEndDate();
    // The country is passed by value on purpose: a coroutine keeps its parameters in its frame,
    // while a reference could dangle once the caller's string is gone after a suspension.
    QCoro::Task<> _chooseCountry(QString country);
    // These two can take references because they are ordinary functions that finish before the
    // caller's string goes away.
    void _chooseReceiverType(const QString &type);
    void _chooseReceiver(const QString &receiver);
    // The tick dialog of the employees or the teams.
    QCoro::Task<> _showMultiSelectDialog(bool employees);

    bool isLoading() const { return _loading; }
    bool isSaving() const { return _saving; }
    // The getters below return references into the form: they show later changes and die with it,
    // so copy a value that must be kept. An empty optional means no value is held, which differs
    // from one holding an empty string.
    const std::optional<QString> &deliveryType() const { return _deliveryType; }
    const std::optional<QString> &deliveryStatus() const { return _deliveryStatus; }
    const std::optional<QDate> &deliveryDate() const { return _deliveryDate; }
    const std::optional<QTime> &deliveryTime() const { return _deliveryTime; }
    const std::optional<QString> &receiverType() const { return _receiverType; }
    const std::optional<QString> &receiver() const { return _receiver; }
    const std::optional<QString> &country() const { return _country; }
    const std::optional<QString> &province() const { return _province; }
    const QStringList &employees() const { return _employees; }
    const QStringList &teams() const { return _teams; }
    bool recurring() const { return _recurring; }
    const DeliveryControlBody::Recurrence &recurrence() const { return _recurrence; }
    const Json::Array &types() const { return _types; }
    const Json::Array &statuses() const { return _statuses; }
    const Json::Array &receivers() const { return _receivers; }
    const Json::Array &provinces() const { return _provinces; }
    // Province look-ups not answered yet.
    int provinceLookups() const { return _provinceLookups; }

    // The parts, once the form is shown.
    DeliveryFields::EnhancedDropdown *dropdown(const QString &name) const;
    DeliveryFields::EnhancedTextField *textField(const QString &name) const;
    // This and the other part getters return null as long as the part has not been made.
    DeliveryFields::PickerField *dateField() const { return _dateField; }
    DeliveryFields::PickerField *timeField() const { return _timeField; }
    DeliveryFields::MultiSelectField *employeesField() const { return _employeesField; }
    DeliveryFields::MultiSelectField *teamsField() const { return _teamsField; }
    DeliveryFields::SelectedOwnersPanel *ownersPanel() const { return _ownersPanel; }
    DeliveryFields::RecurrencePanel *recurrencePanel() const { return _recurrencePanel; }
    QWidget *contactFields() const { return _contactFields; }
    QWidget *scheduledLine() const { return _scheduledLine; }
    QCheckBox *recurringSwitch() const { return _recurringSwitch; }
    QPushButton *saveButton() const { return _saveButton; }
    QPushButton *cancelButton() const { return _cancelButton; }

private:
    // Both loading coroutines are private steps; callers outside the class start from _loadData().
    QCoro::Task<> _loadDropdownOptions();
    void _loadFallbackData();
    QCoro::Task<> _loadEmployeesAndTeams();
    void _loadExistingData();
    void _autoFillReceiverDetails(const QString &receiver);
    // The receiver rows of the look-up answer for that type.
    Json::Array _receiversOf(const QString &type) const;

    // The form's parts, made once the lists are loaded.
    void _buildForm();
    QWidget *_buildOverview();
    QWidget *_buildDateTimeField();
    QWidget *_buildReceiver();
    QWidget *_buildAssignment();
    QWidget *_buildRecurrence();
    QWidget *_buildBar();
    DeliveryFields::EnhancedTextField *_buildEnhancedTextFormField(TextEditingController *controller,
                                                                   const char *labelKey, const QString &name,
                                                                   bool required = false,
                                                                   KeyboardType keyboard = KeyboardType::text);
    // The callback is taken by value, so the caller can hand over a temporary lambda without
    // keeping it alive.
    DeliveryFields::EnhancedDropdown *_buildEnhancedDropdown(const char *labelKey, const QString &name,
                                                             std::function<void(const QString &)> onChanged,
                                                             bool required = false);
    // Shows the held values, lists and flags.
    void _redraw();
    void _close();

    // The mode, the preset type and the record are const: they are set in the constructor's
    // initialiser list and stay the same for the life of the form, so code after a wait can still
    // rely on them.
    const bool _createMode;
    const std::optional<QString> _presetDeliveryType;
    const std::optional<Json::Object> _existingRecord;

    bool _loading = false;
    bool _saving = false;
    std::optional<QString> _deliveryType;
    std::optional<QString> _deliveryStatus;
    std::optional<QDate> _deliveryDate;
    std::optional<QTime> _deliveryTime;
    std::optional<QString> _receiverType;
    std::optional<QString> _receiver;
    // The seven controllers have no initialiser, unlike the part pointers further down, so the
    // constructor has to set each one before anything reads it.
    TextEditingController *_name;
    TextEditingController *_phone;
    TextEditingController *_email;
    TextEditingController *_unit;
    TextEditingController *_city;
    TextEditingController *_address;
    TextEditingController *_postal;
    std::optional<QString> _province;
    std::optional<QString> _country;
    QStringList _employees;
    QStringList _teams;
    bool _recurring = false;
    DeliveryControlBody::Recurrence _recurrence;
    Json::Object _lookups;
    Json::Array _types;
    Json::Array _statuses;
    Json::Array _receiverTypes;
    Json::Array _receivers;
    Json::Array _countries;
    Json::Array _provinces;
    Json::Array _employeeRows;
    Json::Array _teamRows;
    const DeliveryFields::RecurrenceOptions _recurrenceOptions;
    // Two counters whose names differ by one letter: provinceLookups() returns the second one, so
    // check which is meant before changing either.
    int _provinceLookup = 0;
    int _provinceLookups = 0;

    // Also without an initialiser, so it has to be set in the constructor; the form page below may
    // stay null until it is built.
    QStackedWidget *_pages;
    QWidget *_form = nullptr;
    // Both lists hold plain pointers and delete nothing; the widgets' lifetime has to come from
    // their Qt parents.
    QList<DeliveryFields::EnhancedDropdown *> _dropdowns;
    QList<DeliveryFields::EnhancedTextField *> _contactTexts;
    DeliveryFields::EnhancedTextField *_emailField = nullptr;
    QWidget *_contactFields = nullptr;
    DeliveryFields::PickerField *_dateField = nullptr;
    DeliveryFields::PickerField *_timeField = nullptr;
    QWidget *_scheduledLine = nullptr;
    // Writing class here declares QLabel on the spot, so it needs no forward declaration at the
    // top.
    class QLabel *_scheduledText = nullptr;
    DeliveryFields::MultiSelectField *_employeesField = nullptr;
    DeliveryFields::MultiSelectField *_teamsField = nullptr;
    DeliveryFields::SelectedOwnersPanel *_ownersPanel = nullptr;
    QCheckBox *_recurringSwitch = nullptr;
    DeliveryFields::RecurrencePanel *_recurrencePanel = nullptr;
    QPushButton *_cancelButton = nullptr;
    QPushButton *_saveButton = nullptr;
    ProgressCircle *_savingIndicator = nullptr;
};
