#pragma once

#include "modules/vendors/vendor_body.h"
#include "shared/local/manager_queue.h"
#include "shared/utilities/json.h"

#include <QCoroTask>
#include <QList>
#include <QLoggingCategory>
#include <QWidget>

#include <functional>
#include <optional>

class AddressDropdown;
class AddressWidget;
class DefaultButton;
class OtherAddressBlocks;
class OutlinedTextField;
class ProgressCircle;
class QVBoxLayout;
class TextEditingController;
class VendorContactRow;

Q_DECLARE_LOGGING_CATEGORY(lcVendorForm)

// The form of one vendor: contact fields, extra contact rows, the main
// address with country and province from the server's lists, extra address
// blocks, and Save, which hands the vendor to the outbox and closes. The
// create and edit screens give its differences and how it is filled and saved.
class VendorFormFrame : public QWidget {
    Q_OBJECT
public:
    // The form's own look-ups: a failure leaves the list as it was.
    QCoro::Task<> fetchCountries();
    // Clears nothing itself; only the answer for the latest country asked replaces the provinces.
    QCoro::Task<> fetchProvinces(QString countryCode);

    // An empty contact row at the end.
    void addContactPersonWidget();
    // An address block at the end that starts with the last country and
    // province chosen in any block.
    void addAddressWidget();

    bool isSaving() const { return _saving; }
    // Look-ups started and not yet answered.
    int lookupsRunning() const { return _lookupsRunning; }
    const Json::Array &countries() const { return _countries; }
    const Json::Array &provinces() const { return _provinces; }
    const QList<VendorContactRow *> &contactRows() const { return _contactRows; }
    const QList<AddressWidget *> &addressBlocks() const;
    const std::optional<QString> &selectedCountry() const { return _country; }
    const std::optional<QString> &selectedProvince() const { return _province; }
    const std::optional<QString> &lastCountry() const;
    const std::optional<QString> &lastProvince() const;

protected:
    struct Differences {
        QString title;
        QString saveLabel;
        // A new contact row of the screen's own class.
        std::function<VendorContactRow *(VendorBody::Contact, std::function<void(VendorContactRow *)>)> makeRow;
    };

    VendorFormFrame(Differences differences, QWidget *parent);

    // Save's action.
    virtual QCoro::Task<> _save() = 0;

    // Marks every field that fails its rule, rows included; true when none does.
    bool _validate();
    // The body's values as the form holds them.
    VendorBody::Values _formValues() const;
    // Hands the request to the outbox while the spinner shows; closes the form
    // once it is stored, else keeps it as it is and shows why.
    QCoro::Task<> _queue(QueueRequest request);
    VendorContactRow *_addContactRow(VendorBody::Contact contact);
    void _removeContactRow(VendorContactRow *row);
    // Shows the held choices, lists and flags.
    void _redraw();

    TextEditingController *_name;
    TextEditingController *_email;
    TextEditingController *_phone;
    TextEditingController *_unit;
    TextEditingController *_address;
    TextEditingController *_postal;
    // No field shows the city.
    QString _city;
    int _isBusiness = 0;
    std::optional<QString> _country;
    std::optional<QString> _province;
    Json::Array _countries;
    Json::Array _provinces;
    QList<VendorContactRow *> _contactRows;
    OtherAddressBlocks *_otherAddresses;

private:
    void _textField(QVBoxLayout *column, TextEditingController *controller, const char *labelKey, const QString &name);
    // The country and province drop-downs of the main address: a code that
    // no item carries shows no choice.
    AddressDropdown *_buildDropdownField(const char *labelKey, std::function<void(const QString &)> onChanged,
                                         const QString &name);
    // A heading, the empty notice, the list's column and its add button; gives the column.
    QVBoxLayout *_listSection(QVBoxLayout *column, const QString &heading, QWidget **notice, const char *buttonKey,
                              const QString &buttonName, std::function<void()> add);

    Differences _differences;
    bool _saving = false;
    int _lookupsRunning = 0;
    int _provinceLookup = 0;
    QList<OutlinedTextField *> _checkedFields;
    QVBoxLayout *_rowsColumn;
    QWidget *_noContacts;
    QWidget *_noAddresses;
    AddressDropdown *_countryField;
    AddressDropdown *_provinceField;
    DefaultButton *_saveButton;
    ProgressCircle *_savingIndicator;
};
