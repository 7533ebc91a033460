#pragma once

#include "shared/utilities/date_text.h"
#include "shared/utilities/json.h"
#include "shared/utilities/result.h"
#include "shared/utilities/timer_source.h"
#include "widgets/formFields/labelled_dropdown.h"

#include <QCoroTask>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class DefaultButton;
class FlowLayout;
class OutlinedTextField;
class QAbstractButton;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class TextEditingController;

Q_DECLARE_LOGGING_CATEGORY(lcEmployeeForm)

// The form through which an employee is created (no record) or edited (the
// record as the details screen holds it). It loads the roles, employees and
// languages, fills itself from the record, checks the shown required fields
// on save, hands a create or an edit to the outbox and closes with true 1.5 s
// later.
class EmployeeFormScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString model = QStringLiteral("Employee");
    static constexpr std::chrono::milliseconds closeDelay{1500};

    EmployeeFormScreen(QString title, std::optional<Json::Object> employee, QWidget *parent = nullptr);
    // The close after a save waits on the given timers.
    EmployeeFormScreen(QString title, std::optional<Json::Object> employee, TimerSource &timers,
                       QWidget *parent = nullptr);

    // A record value's text form; absent and null give an empty text.
    static QString _textForm(const Json::Value *value);

    bool isEditMode() const { return _employee.has_value(); }
    bool isLoading() const { return _isLoading; }

    // The state the sections read and write.
    TextEditingController *nameController() const { return _nameController; }
    TextEditingController *daysOffController() const { return _daysOffController; }
    TextEditingController *usernameController() const { return _usernameController; }
    TextEditingController *passwordController() const { return _passwordController; }
    bool active() const { return _active; }
    bool worksNoMore() const { return _worksNoMore; }
    bool remoteAccess() const { return _remoteAccess; }
    bool emailTwoFactor() const { return _emailTwoFactor; }
    const std::optional<DateTimeValue> &startDate() const { return _startDate; }
    const std::optional<DateTimeValue> &endDate() const { return _endDate; }
    const std::optional<QString> &selectedManager() const { return _selectedManager; }
    const std::optional<QString> &selectedSupervisor() const { return _selectedSupervisor; }
    const std::optional<QString> &selectedLanguage() const { return _selectedLanguage; }
    const Json::Array &selectedRoles() const { return _selectedRoles; }
    const Json::Array &roleList() const { return _roleList; }
    const Json::Array &employeeList() const { return _employeeList; }
    const Json::Array &languageList() const { return _languageList; }

    // Sets the loading flag, loads the look-up lists while the fields are
    // filled, tells a failure in a red bar and clears the flag.
    QCoro::Task<> prepareData();
    QCoro::Task<> loadAllData();
    // Edit mode: fills the state from the record, each member on its own;
    // fails when a member could not be read. Create mode: nothing.
    Status prepareFormData();
    // Checks the shown fields, queues the request and closes 1.5 s later.
    QCoro::Task<> save();
    // The request body in its key order, from the state as it stands.
    Json::Object _requestBody() const;

    QCoro::Task<> _pickStartDate();
    QCoro::Task<> _pickEndDate();
    // The roles dialog over the role list; a confirmed selection becomes the chosen roles.
    QCoro::Task<> showSelectionDialog();
    // The names the role chips show, in the order of the chosen roles.
    QStringList _chosenRoleNames() const;
    // A chip's delete: takes out the chosen role of the first role of that name.
    void _removeRoleChip(const QString &name);

private:
    void _build(const QString &title);
    QWidget *_section(const char *headingKey, int glyph, const QString &name, QWidget *content);
    QWidget *_buildBasicInfoSection();
    QWidget *_buildContactInfoSection();
    QWidget *_buildPayRateSection();
    QWidget *_buildOnlineAccessSection();
    QWidget *_buildWorkInfoSection();
    QWidget *_buildSaveButton();
    QWidget *_buildLoadingScreen();
    // A text field bound to the controller; a required one is checked while shown.
    OutlinedTextField *_textField(TextEditingController *controller, const char *captionKey, const QString &name,
                                  std::function<bool()> checked = {});
    QWidget *_switchRow(const char *captionKey, const QString &name, bool EmployeeFormScreen::*flag);
    QWidget *_dateBox(const QString &name, std::function<void()> pick, QLabel **text);
    QCoro::Task<> _pickDate(std::optional<DateTimeValue> EmployeeFormScreen::*date);

    LabelledDropdown *_buildManagerDropdown();
    LabelledDropdown *_buildSupervisorDropdown();
    LabelledDropdown *_buildLanguageDropdown();
    // The common drop-down: a value no option carries shows none and is kept;
    // without options it is disabled and reads "No options available".
    LabelledDropdown *_buildDropdownField(const QString &caption, const QString &name,
                                          std::optional<QString> EmployeeFormScreen::*value);
    QWidget *_buildRolesMultiSelect();
    QWidget *_buildDropdown(const QString &title);

    // Marks every shown field that fails its check; true when none does.
    bool _validate();
    // Shows the state: visibility by the switches and the mode, dates, choices, roles.
    void _redraw();
    void _showItems();
    void _showRoles();
    void _closeQueued();

    TimerSource &_timers;
    std::optional<Json::Object> _employee;

    TextEditingController *_nameController;
    TextEditingController *_personalPhoneController;
    TextEditingController *_personalEmailController;
    TextEditingController *_addressController;
    TextEditingController *_cityController;
    TextEditingController *_postalController;
    TextEditingController *_daysOffController;
    TextEditingController *_usernameController;
    TextEditingController *_passwordController;
    TextEditingController *_workPhoneController;
    TextEditingController *_workEmailController;

    bool _active = true;
    bool _worksNoMore = false;
    bool _remoteAccess = true;
    bool _emailTwoFactor = false;
    std::optional<DateTimeValue> _startDate;
    std::optional<DateTimeValue> _endDate;
    std::optional<QString> _selectedManager;
    std::optional<QString> _selectedSupervisor;
    std::optional<QString> _selectedLanguage;
    Json::Array _selectedRoles;
    // The chosen roles are still the record's own list: an edit leaves them out.
    bool _rolesFromRecord = false;
    Json::Array _roleList;
    Json::Array _employeeList;
    Json::Array _languageList;
    bool _isLoading = false;
    bool _closed = false;

    QScrollArea *_form = nullptr;
    QWidget *_loadingScreen = nullptr;
    QList<OutlinedTextField *> _checkedFields;
    std::vector<std::pair<QAbstractButton *, bool EmployeeFormScreen::*>> _switches;
    OutlinedTextField *_daysOffField = nullptr;
    OutlinedTextField *_usernameField = nullptr;
    OutlinedTextField *_passwordField = nullptr;
    QWidget *_endDateBox = nullptr;
    QLabel *_startDateText = nullptr;
    QLabel *_endDateText = nullptr;
    LabelledDropdown *_managerField = nullptr;
    LabelledDropdown *_supervisorField = nullptr;
    LabelledDropdown *_languageField = nullptr;
    QString _rolesTitle;
    QWidget *_rolesEmpty = nullptr;
    QWidget *_rolesBox = nullptr;
    QLabel *_rolesTitleText = nullptr;
    QWidget *_chips = nullptr;
    FlowLayout *_chipsLayout = nullptr;
    DefaultButton *_saveButton = nullptr;
    std::vector<std::unique_ptr<SingleShotTimer>> _closeTimers;
};
