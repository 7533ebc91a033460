#pragma once

#include "modules/leads/contact_person_widget.h"
#include "shared/local/manager_queue.h"
#include "shared/utilities/json.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QLoggingCategory>
#include <QMenu>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class AddressLeadsWidget;
class DefaultButton;
class LabelledDropdown;
class OutlinedTextField;
class ProgressCircle;
class QCheckBox;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class TextEditingController;

Q_DECLARE_LOGGING_CATEGORY(lcLeadForm)

// The form of one lead: name, business, status, owners, contact information
// with extra contact persons, the main address with extra addresses, files
// and description. The create and edit screens build on it; Differences
// holds what sets them apart, and each says how its request is queued.
class LeadFormFrame : public QWidget {
    Q_OBJECT
public:
    // A document picked during this visit, with the upload's answer once it went up.
    struct PickedFile {
        QString path;
        std::optional<Json::Value> answer;
        int serial = 0;
    };

    // The look-ups. A failure leaves the list as it was; only the answer
    // for the latest country asked replaces the provinces.
    QCoro::Task<> fetchStatus();
    QCoro::Task<> fetchCountries();
    QCoro::Task<> fetchEmployees();
    QCoro::Task<> fetchTeamNames();
    QCoro::Task<> fetchProvinces(QString countryCode);

    // An empty contact row; an address row that starts with the country and
    // province last chosen in any address row.
    void addContactPersonWidget();
    void addAddressWidget();

    // The assign-type items: "0" and "10", and a third for any other current value.
    Json::Array _getAssignTypeItems(const std::optional<QString> &current) const;
    // What the assign-type drop-down shows: the current value when "0" or "10", else "0".
    static QString _getValidAssignTypeValue(const std::optional<QString> &current);
    // The employees while the assign type is "0", else the teams.
    const Json::Array &_getMenuItems() const;
    // Toggles the id in the chosen ones; an empty id changes nothing.
    void _onMenuItemSelected(const QString &id);
    // The names of the offered entries whose ids are chosen, in list order.
    QStringList _getSelectedNames() const;

    // The sheet with the upload tile; the tile starts _pickDocuments and closes it.
    void _showAttachmentDialog();
    QCoro::Task<> _pickDocuments();

    bool isLoading() const { return _isLoading; }
    bool isSaving() const { return _saving; }
    // Look-ups started and not yet answered.
    int loadsRunning() const { return _loadsRunning; }
    const Json::Array &statuses() const { return _statuses; }
    const Json::Array &employees() const { return _employees; }
    const Json::Array &teams() const { return _teams; }
    const Json::Array &countries() const { return _countries; }
    const Json::Array &provinces() const { return _provinces; }
    bool isBusinessChecked() const { return _isBusiness; }
    const std::optional<QString> &status() const { return _status; }
    const std::optional<QString> &assignType() const { return _assignType; }
    const QStringList &assignTo() const { return _assignTo; }
    const std::optional<QString> &country() const { return _country; }
    const std::optional<QString> &province() const { return _prov; }
    const std::optional<QString> &lastAddressCountry() const { return _lastAddressCountry; }
    const std::optional<QString> &lastAddressProvince() const { return _lastAddressProv; }
    const QList<Leads::ContactPersonWidget *> &contactRows() const { return _contactPersonWidgets; }
    const QList<AddressLeadsWidget *> &addressRows() const { return _addressWidgets; }
    const Json::Array &storedFiles() const { return _files; }
    QStringList pickedFiles() const;
    QMenu *assignToMenu() const { return _assignToMenu; }

protected:
    // What the create and edit forms do differently.
    struct Differences {
        QString title;
        QString saveLabel;
        // The edit form: its own text fields and contact rows, "N/A" and
        // "Unknown" items, stored documents, "branch" before "department"
        // in an extra address.
        bool edit = false;
    };

    LeadFormFrame(Differences differences, QWidget *parent);

    // Text fields and drop-downs show the held values.
    void _redraw();
    // The drop-downs get their items anew.
    void _showItems();
    // The Files panel's lines anew.
    void _showFiles();
    // Extra rows as the edit form fills them from the lead.
    Leads::ContactPersonWidget *_addContactRow(const std::optional<Leads::ContactPersonWidget::Opening> &opening);
    AddressLeadsWidget *_addAddressRow(const QStringList &texts, std::optional<QString> country,
                                       std::optional<QString> province);
    void _setLoading(bool loading);
    void _close();
    void resizeEvent(QResizeEvent *event) override;

    // Checks, uploads what is not yet up, queues the request and ends as the form says.
    QCoro::Task<> _save();
    // The request body: the 21 members in their order.
    Json::Object _body() const;
    // The outbox request of that body.
    virtual QueueRequest _request(Json::Object body) const = 0;
    // Runs once the outbox took the request.
    virtual void _queued() = 0;

    QString _baseUrl;
    QString _storageUrl;
    QString _token;
    Json::Array _statuses;
    Json::Array _employees;
    Json::Array _teams;
    Json::Array _countries;
    Json::Array _provinces;
    bool _isBusiness = false;
    std::optional<QString> _status;
    std::optional<QString> _assignType;
    QStringList _assignTo;
    std::optional<QString> _country;
    std::optional<QString> _prov;
    std::optional<QString> _lastAddressCountry;
    std::optional<QString> _lastAddressProv;
    QList<Leads::ContactPersonWidget *> _contactPersonWidgets;
    QList<AddressLeadsWidget *> _addressWidgets;
    // The edit form's stored documents, less those removed.
    Json::Array _files;
    QList<PickedFile> _pickedFiles;
    bool _isLoading = false;

    TextEditingController *_nameController;
    TextEditingController *_organizationNameController;
    TextEditingController *_departmentController;
    TextEditingController *_emailController;
    TextEditingController *_phoneController;
    TextEditingController *_websiteController;
    TextEditingController *_unitController;
    TextEditingController *_branchController;
    TextEditingController *_leadsDepartmentController;
    TextEditingController *_cityController;
    TextEditingController *_postalController;
    TextEditingController *_descriptionController;

    QScrollArea *_scroll;

private:
    // The five texts of an extra address row.
    struct RowTexts {
        TextEditingController *unit;
        TextEditingController *branch;
        TextEditingController *department;
        TextEditingController *city;
        TextEditingController *postal;
    };

    OutlinedTextField *_textField(QVBoxLayout *column, TextEditingController *controller, const char *labelKey,
                                  const QString &name, std::function<bool()> required);
    QLabel *_sectionTitle(const char *key) const;
    LabelledDropdown *_buildDropdownField(const char *labelKey, std::function<void(const QString &)> onChanged,
                                          const QString &name);
    // The items a drop-down offers for the held value: the create form's as
    // given; the edit form's without repeated values, with "N/A" and an
    // "Unknown" item for a value none carries. shown: the value to show.
    Json::Array _dropdownItems(const Json::Array &items, const std::optional<QString> &value, QString &shown) const;
    // The pixels the listed names of the field are cut to; 0: not cut.
    int _nameWidth(const LabelledDropdown *field) const;
    void _setDropdown(LabelledDropdown *field, const Json::Array &items, const std::optional<QString> &value);
    QWidget *_buildColumns(QWidget *start, QWidget *end);
    QWidget *_buildBusinessColumn();
    QWidget *_buildOwnersColumn();
    QWidget *_buildFilesColumn();
    QWidget *_buildDescriptionColumn();
    QVBoxLayout *_listSection(QVBoxLayout *column, const char *titleKey, const QString &buttonName,
                              std::function<void()> add);
    void _showAssignMenu();
    QWidget *_fileLine(const QString &name, std::function<void()> remove, std::function<void()> open);
    void _removeContactRow(Leads::ContactPersonWidget *row);
    void _removeAddressRow(AddressLeadsWidget *row);
    QCoro::Task<> _load(QString endpoint, bool sendsContentType, Json::Array LeadFormFrame::*list, QString errorLine,
                        QString refusedText);
    // Marks every field that fails its check; true when none does.
    bool _validate();
    // Uploads the picked documents without an answer, one at a time; the
    // failure's text when one fails.
    QCoro::Task<std::optional<QString>> _uploadPending();
    void _showFailure(const QString &text);

    Differences _differences;
    QList<OutlinedTextField *> _checkedFields;
    QHash<AddressLeadsWidget *, RowTexts> _rowTexts;
    bool _saving = false;
    int _loadsRunning = 0;
    int _provinceLookup = 0;
    int _nextSerial = 0;
    QCheckBox *_businessBox;
    QWidget *_businessFields;
    LabelledDropdown *_statusField;
    LabelledDropdown *_assignTypeField;
    QLabel *_assignToNames;
    QToolButton *_assignToArrow;
    QPointer<QMenu> _assignToMenu;
    LabelledDropdown *_countryField;
    LabelledDropdown *_provinceField;
    QVBoxLayout *_contactColumn;
    QVBoxLayout *_addressColumn;
    QWidget *_filesBox;
    QVBoxLayout *_fileLines;
    DefaultButton *_saveButton;
    ProgressCircle *_spinner;
};
