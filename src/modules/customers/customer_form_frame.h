#pragma once

#include "modules/customers/contact_person_widget.h"
#include "modules/customers/customer_body.h"
#include "shared/utilities/json.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QLoggingCategory>
#include <QWidget>

#include <functional>
#include <optional>

class AddressDropdown;
class AddressWidget;
class OtherAddressBlocks;
class DefaultButton;
class LabelledDropdown;
class OutlinedTextField;
class ProgressCircle;
class QCheckBox;
class QLineEdit;
class QToolButton;
class QVBoxLayout;
class TextEditingController;

Q_DECLARE_LOGGING_CATEGORY(lcCustomerForm)

// The form of one customer: account number, business, main and other
// contacts, main and other addresses, online access, billing and language,
// with Save. The create and edit screens build on it and differ in how they
// fill it, which fields the password rule and the end date add, and how they save.
class CustomerFormFrame : public QWidget {
    Q_OBJECT
public:
    // The look-ups the form asks itself. Each raises the one look-up flag
    // as it starts and lowers it as it ends; a failure keeps the options.
    QCoro::Task<> fetchCountries();
    // Only the answer for the latest country chosen replaces the provinces.
    QCoro::Task<> fetchProvinces(QString country);
    QCoro::Task<> fetchLanguages();

    // An empty other-contact row; an other-address block that starts with
    // the last country and province chosen in a block.
    void addContactPersonWidget();
    void addAddressWidget();

    // The date dialogs from 1 January 2000 to 1 January 2101, each opened on
    // the date last picked for its field (today before any).
    QCoro::Task<> _selectStartDate();
    QCoro::Task<> _selectEndDate();

    bool isLoading() const { return _isLoading; }
    // Look-ups started and not yet answered.
    int lookupsRunning() const { return _lookupsRunning; }
    const Json::Array &countries() const { return _countries; }
    const Json::Array &provinces() const { return _provinces; }
    const Json::Array &languages() const { return _languages; }
    const QList<ContactPersonWidget *> &contactRows() const { return _contactRows; }
    const QList<AddressWidget *> &addressBlocks() const;
    const std::optional<QString> &selectedCountry() const { return _country; }
    const std::optional<QString> &selectedProvince() const { return _province; }
    const std::optional<QString> &lastCountry() const;
    const std::optional<QString> &lastProvince() const;
    const QString &selectedLanguageId() const { return _selectedLanguageId; }

protected:
    struct Differences {
        QString titleKey;
        bool hasEndDate = false;
    };

    CustomerFormFrame(const Differences &differences, QWidget *parent);

    // A press on a date field opens its dialog.
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Marks every shown field that fails its rule; true when none does.
    bool _validate();
    // The body's values as the form holds them: texts as typed, the
    // password given, no account number and no end date.
    CustomerBody::Values _formValues() const;
    // Shows the held flags and choices.
    void _redraw();
    // Gives the drop-downs their options.
    void _showItems();
    void _lookupStarted();
    void _lookupEnded();
    // Whether the password field, while shown, must not be empty.
    virtual bool _passwordRequired() const = 0;
    // Save's action.
    virtual QCoro::Task<> _save() = 0;

    ContactPersonWidget *_addContactRow(ContactPersonWidget::Entry entry);
    void _removeContactRow(ContactPersonWidget *row);
    // The outbox refused the request: the line goes to the console and the
    // user reads it in a red bar; the form stays as it is.
    void _showRefused(const QString &line);
    void _setSaving(bool saving);

    TextEditingController *_accountNumber;
    TextEditingController *_organizationName;
    TextEditingController *_department;
    TextEditingController *_name;
    TextEditingController *_email;
    TextEditingController *_phone;
    TextEditingController *_unit;
    TextEditingController *_address;
    TextEditingController *_city;
    TextEditingController *_postal;
    TextEditingController *_username;
    TextEditingController *_password;
    TextEditingController *_billingStartDate;
    TextEditingController *_billingEndDate;

    bool _isBusiness = false;
    bool _remoteAccess = false;
    bool _billing = false;
    bool _passwordHidden = true;
    bool _isLoading = false;
    bool _saving = false;

    std::optional<QString> _selectedSalutation;
    std::optional<QString> _country;
    std::optional<QString> _province;
    QString _billingFrequency;
    QString _selectedLanguageId;
    std::optional<QDate> _pickedStartDate;
    std::optional<QDate> _pickedEndDate;

    Json::Array _countries;
    Json::Array _provinces;
    Json::Array _languages;
    QStringList _salutationOptions = CustomerBody::salutations;
    QStringList _frequencyOptions = CustomerBody::billingFrequencies;

    QList<ContactPersonWidget *> _contactRows;
    OtherAddressBlocks *_otherAddresses;

private:
    OutlinedTextField *_textField(QVBoxLayout *column, TextEditingController *controller, const char *labelKey,
                                  const QString &name, std::function<bool()> required, bool enabled = true);
    // A bordered group whose box shows or hides its fields; gives their column.
    QVBoxLayout *_group(QVBoxLayout *column, const char *labelKey, bool CustomerFormFrame::*flag, const QString &name,
                        QCheckBox **box, QWidget **fields);
    QWidget *_passwordField();
    void _dateField(QVBoxLayout *column, TextEditingController *controller, const char *labelKey, const QString &name,
                    std::function<void()> pick);
    // The country and province drop-downs of the main address: a value that
    // no option carries shows no choice.
    AddressDropdown *_buildDropdownField(const char *labelKey, std::function<void(const QString &)> onChanged,
                                         const QString &name);
    // A titled list of rows or blocks over its add button; gives the list's column.
    QVBoxLayout *_listSection(QVBoxLayout *column, const char *headerKey, const char *buttonKey,
                              const QString &buttonName, std::function<void()> add);
    QWidget *_buildSaveButton();
    // Opens on the date last picked; a different one picked becomes the field's text.
    QCoro::Task<> _selectDate(std::optional<QDate> CustomerFormFrame::*last, TextEditingController *field);

    QList<OutlinedTextField *> _checkedFields;
    QHash<QLineEdit *, std::function<void()>> _datePickers;
    QCheckBox *_businessBox;
    QCheckBox *_remoteAccessBox;
    QCheckBox *_billingBox;
    QWidget *_businessFields;
    QWidget *_remoteAccessFields;
    QWidget *_billingFields;
    OutlinedTextField *_passwordInput;
    QToolButton *_passwordEye;
    LabelledDropdown *_salutationField;
    AddressDropdown *_countryField;
    AddressDropdown *_provinceField;
    LabelledDropdown *_frequencyField;
    LabelledDropdown *_languageField;
    ProgressCircle *_lookupIndicator;
    QVBoxLayout *_rowsColumn;
    DefaultButton *_saveButton;
    ProgressCircle *_savingIndicator;
    int _provinceLookup = 0;
    int _lookupsRunning = 0;
};
