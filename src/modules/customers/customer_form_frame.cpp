/*
 * Builds the customer form and holds its state for the forms derived from it. Texts live in
 * controllers, while flags, chosen values and option lists are members: handlers write the
 * members, and _redraw carries them back to the widgets. Look-ups fill the option lists while the
 * form is already on screen, and choosing a country starts the one for its provinces. To save, a
 * derived form calls _validate and then collects the input with _formValues. The form may be
 * deleted during a wait, so each coroutine that waits here checks a QPointer to it before touching
 * a member again.
 */
#include "modules/customers/customer_form_frame.h"

#include "Api/address_lookups.h"
#include "core/translations/app_translations.h"
#include "platform/date_dialogs.h"
#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "platform/progress_circle.h"
#include "platform/text_editing_controller.h"
#include "shared/components/default_button.h"
#include "shared/components/form_check.h"
#include "shared/components/form_page.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/messenger.h"
#include "widgets/address/address_dropdown.h"
#include "widgets/address/address_widget.h"
#include "widgets/address/other_address_blocks.h"
#include "widgets/container/custom_container_border.h"
#include "widgets/formFields/custom_text_form_field.h"
#include "widgets/text/plain_label.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

// Shared with the edit form, whose record readers are given this category.
Q_LOGGING_CATEGORY(lcCustomerForm, "orvane.customers.form")

using namespace std::chrono_literals;

namespace {

const QColor failedRed = QColor::fromRgba(0xFFF44336);

QString translated(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

QLabel *sectionHeader(const char *key)
{
    return FormPage::sectionHeader(translated(key));
}

// The language items as the drop-down reads them: the code as the id.
Json::Array languageItems(const Json::Array &languages)
{
    Json::Array items;
    for (const Json::Value &language : languages) {
        const Json::Object *entry = language.if_object();
        // An entry that is not a map is skipped, and the rest of the list is still offered.
        if (!entry)
            continue;
        // With the code as the id, the drop-down reports the code, which _selectedLanguageId holds
        // and _formValues passes on.
        items.push_back(Json::Object{{"id", Json::fromQString(Json::text(*entry, "code"))},
                                     {"name", Json::fromQString(Json::text(*entry, "name"))}});
    }
    return items;
}

} // namespace

// The controllers have the form as parent, so Qt deletes them with it. They are made before the
// body runs, because the fields built there are bound to them.
CustomerFormFrame::CustomerFormFrame(const Differences &differences, QWidget *parent)
    : QWidget(parent), _accountNumber(new TextEditingController({}, this)),
      _organizationName(new TextEditingController({}, this)), _department(new TextEditingController({}, this)),
      _name(new TextEditingController({}, this)), _email(new TextEditingController({}, this)),
      _phone(new TextEditingController({}, this)), _unit(new TextEditingController({}, this)),
      _address(new TextEditingController({}, this)), _city(new TextEditingController({}, this)),
      _postal(new TextEditingController({}, this)), _username(new TextEditingController({}, this)),
      _password(new TextEditingController({}, this)), _billingStartDate(new TextEditingController({}, this)),
      _billingEndDate(new TextEditingController({}, this))
{
    QVBoxLayout *fields = FormPage::build(this, AppTranslations::tr(differences.titleKey));

    // Whether a field is required is passed as a function, not a flag, so that it is asked at each
    // validation and follows the boxes as they stand then.
    const auto always = [] { return true; };
    // Shown but not editable, and with an empty condition, so a missing account number does not
    // stop a save.
    _textField(fields, _accountNumber, "Models.Customer.account_id", QStringLiteral("accountId"), {}, false);

    QVBoxLayout *business = _group(fields, "Models.Customer.is_business", &CustomerFormFrame::_isBusiness,
                                   QStringLiteral("business"), &_businessBox, &_businessFields);
    // Fields of a closed group are still validated. Without this condition an empty organisation
    // name would block the save while its field is hidden.
    const auto whileBusiness = [this] { return _isBusiness; };
    _textField(business, _organizationName, "Models.Customer.organization_name", QStringLiteral("organizationName"),
               whileBusiness);
    _textField(business, _department, "Models.Customer.department", QStringLiteral("department"), whileBusiness);

    fields->addWidget(sectionHeader("Resources.Sections.contact_information"));
    _salutationField = new AddressDropdown(translated("Models.Customer.salutation"),
                                           [this](const QString &value) { _selectedSalutation = value; });
    _salutationField->setObjectName(QStringLiteral("salutation"));
    fields->addWidget(_salutationField);
    _textField(fields, _name, "Models.Customer.name", QStringLiteral("name"), always);
    _textField(fields, _email, "Models.Customer.email", QStringLiteral("email"), always);
    _textField(fields, _phone, "Models.Customer.phone", QStringLiteral("phone"), always);

    _rowsColumn = _listSection(fields, "Resources.Sections.contact_information", "Models.Customer.other_contacts",
                               QStringLiteral("addContact"), [this] { addContactPersonWidget(); });

    fields->addWidget(sectionHeader("Resources.Sections.address_information"));
    _lookupIndicator = new ProgressCircle(36, 4, ColorManager::mainColor);
    _lookupIndicator->setObjectName(QStringLiteral("lookupIndicator"));
    fields->addWidget(_lookupIndicator, 0, Qt::AlignHCenter);
    _textField(fields, _unit, "Models.Customer.unit", QStringLiteral("unit"), always);
    _textField(fields, _address, "Models.Customer.address", QStringLiteral("address"), always);
    // The handlers of the two drop-downs work on members, so the country's may use _provinceField
    // although that is created after it: it runs only once a country is chosen.
    _countryField = _buildDropdownField(
        "Models.Customer.country",
        [this](const QString &value) {
            _country = value;
            // The chosen province belongs to the former country. It is dropped before the look-up
            // starts, because fetchProvinces hands _province to the drop-down with the new list.
            _province.reset();
            _provinceField->setValue(_province);
            fetchProvinces(value);
        },
        QStringLiteral("country"));
    fields->addWidget(_countryField);
    _provinceField = _buildDropdownField(
        "Models.Customer.prov", [this](const QString &value) { _province = value; }, QStringLiteral("province"));
    fields->addWidget(_provinceField);
    _textField(fields, _city, "Models.Customer.city", QStringLiteral("city"), always);
    _textField(fields, _postal, "Models.Customer.postal", QStringLiteral("postal"), always);

    _otherAddresses = new OtherAddressBlocks(_listSection(fields, "Resources.Sections.address_information",
                                                          "Models.Customer.other_addresses",
                                                          QStringLiteral("addAddress"), [this] { addAddressWidget(); }),
                                             this);

    QVBoxLayout *remote = _group(fields, "Models.Customer.remote_access", &CustomerFormFrame::_remoteAccess,
                                 QStringLiteral("remoteAccess"), &_remoteAccessBox, &_remoteAccessFields);
    _textField(remote, _username, "Models.Customer.username", QStringLiteral("username"),
               [this] { return _remoteAccess; });
    remote->addWidget(_passwordField());

    QVBoxLayout *billing = _group(fields, "Resources.Sections.billing", &CustomerFormFrame::_billing,
                                  QStringLiteral("billing"), &_billingBox, &_billingFields);
    _frequencyField = new AddressDropdown(translated("Models.Customer.billing_type"),
                                          [this](const QString &value) { _billingFrequency = value; });
    _frequencyField->setObjectName(QStringLiteral("billingFrequency"));
    // Like the conditions of the text fields: a frequency is demanded only while the billing box
    // is on.
    _frequencyField->setValidator([this, required = FormCheck::required()](const QString &value) {
        return _billing ? required(value) : std::nullopt;
    });
    billing->addWidget(_frequencyField);
    _dateField(billing, _billingStartDate, "Models.Customer.billing_start_date", QStringLiteral("billingStartDate"),
               [this] { _selectStartDate(); });
    // Only the field is optional. The controller of the end date exists in either case, so reading
    // its text is possible in a form without the field.
    if (differences.hasEndDate)
        _dateField(billing, _billingEndDate, "Models.Customer.billing_end_date", QStringLiteral("billingEndDate"),
                   [this] { _selectEndDate(); });

    fields->addWidget(sectionHeader("Resources.Sections.advanced_information"));
    LabelledDropdown::Options languageOptions;
    languageOptions.icon = MaterialIcon::pixmap(MaterialIcon::language, 22, ColorManager::mainColor);
    _languageField = new AddressDropdown(
        translated("Models.User.language"), [this](const QString &code) { _selectedLanguageId = code; },
        std::move(languageOptions));
    _languageField->setObjectName(QStringLiteral("language"));
    _languageField->setValidator(FormCheck::required());
    fields->addWidget(_languageField);

    fields->addWidget(_buildSaveButton());
    fields->addStretch();
    // Both calls reach into nearly all the widgets made above, so they stay at the end of the
    // constructor. The options go in first, then _redraw selects among them and hides the closed
    // groups.
    _showItems();
    _redraw();
}

OutlinedTextField *CustomerFormFrame::_textField(QVBoxLayout *column, TextEditingController *controller,
                                                 const char *labelKey, const QString &name,
                                                 std::function<bool()> required, bool enabled)
{
    // An empty condition means the field is never required. The condition is asked first, so the
    // check for content runs only while it holds.
    FieldValidator validator = [required = std::move(required),
                                check = FormCheck::required()](const QString &text) -> std::optional<QString> {
        return required && required() ? check(text) : std::nullopt;
    };
    auto *field =
        new GeneralField::CustomTextFormField(controller, translated(labelKey), std::move(validator), enabled);
    field->setObjectName(name);
    column->addWidget(field);
    // _validate goes through this list, so a field that is not added here is never checked.
    _checkedFields.append(field);
    return field;
}

// Builds a bordered group whose box opens and closes its fields. The flag is a pointer to a
// member, so that one function serves all three groups; the box and the field container go back
// through the last two parameters for _redraw, and the returned layout takes the group's fields.
QVBoxLayout *CustomerFormFrame::_group(QVBoxLayout *column, const char *labelKey, bool CustomerFormFrame::*flag,
                                       const QString &name, QCheckBox **box, QWidget **fields)
{
    auto *inside = new QWidget;
    auto *rows = new QVBoxLayout(inside);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    auto *header = new QHBoxLayout;
    auto *label = new PlainLabel(translated(labelKey), inside);
    label->setFont(FormPage::dmSans(16, QFont::Bold));
    label->setWordWrap(true);
    header->addWidget(label, 1);
    *box = new QCheckBox(inside);
    (*box)->setObjectName(name + QStringLiteral("Box"));
    (*box)->setCursor(Qt::PointingHandCursor);
    // The box only writes the flag; showing or hiding the fields is left to _redraw, which does
    // the same when the flag is set by code.
    connect(*box, &QCheckBox::toggled, this, [this, flag](bool on) {
        this->*flag = on;
        _redraw();
    });
    header->addWidget(*box);
    rows->addLayout(header);
    *fields = new QWidget(inside);
    // This layout belongs to the container that _redraw hides, so whatever the caller adds to it
    // disappears with the group. The header lies outside and stays visible.
    auto *shown = new QVBoxLayout(*fields);
    shown->setContentsMargins(0, 8, 0, 0);
    shown->setSpacing(16);
    rows->addWidget(*fields);
    auto *group = new CustomContainerBorder(ColorManager::gray, CrossAxisAlignment::stretch, std::nullopt, inside);
    group->setObjectName(name);
    column->addWidget(group);
    return shown;
}

QWidget *CustomerFormFrame::_passwordField()
{
    auto *place = new QWidget;
    auto *row = new QHBoxLayout(place);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // A plain outlined field: no length limit.
    _passwordInput = new OutlinedTextField(
        _password, translated("Models.Customer.password"),
        [this, required = FormCheck::required()](const QString &text) -> std::optional<QString> {
            // Asked at validation, when the derived form exists in full, so its own
            // _passwordRequired decides. With remote access off the password is never demanded.
            return _remoteAccess && _passwordRequired() ? required(text) : std::nullopt;
        },
        true, GeneralField::look(), false, 1, 0);
    _passwordInput->setObjectName(QStringLiteral("password"));
    _checkedFields.append(_passwordInput);
    row->addWidget(_passwordInput, 1);
    _passwordEye = new QToolButton(place);
    _passwordEye->setObjectName(QStringLiteral("passwordEye"));
    _passwordEye->setAutoRaise(true);
    _passwordEye->setCursor(Qt::PointingHandCursor);
    // The press only flips the flag; _redraw sets both the echo mode and the icon from it, so the
    // two cannot disagree.
    connect(_passwordEye, &QToolButton::clicked, this, [this] {
        _passwordHidden = !_passwordHidden;
        _redraw();
    });
    row->addWidget(_passwordEye, 0, Qt::AlignTop);
    return place;
}

void CustomerFormFrame::_dateField(QVBoxLayout *column, TextEditingController *controller, const char *labelKey,
                                   const QString &name, std::function<void()> pick)
{
    auto *place = new QWidget;
    auto *row = new QHBoxLayout(place);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto *field = new OutlinedTextField(controller, translated(labelKey), {}, true, GeneralField::look(), false, 1, 0);
    field->setObjectName(name);
    // The text can change only through the controller, which keeps it in the form that _selectDate
    // writes or the record brings.
    field->lineEdit()->setReadOnly(true);
    field->lineEdit()->setCursor(Qt::PointingHandCursor);
    field->lineEdit()->installEventFilter(this);
    // Stored as a copy, because the same function is moved into the calendar button's connection
    // below. Both ways lead to the same dialog.
    _datePickers.insert(field->lineEdit(), pick);
    row->addWidget(field, 1);
    auto *calendar = new QToolButton(place);
    calendar->setObjectName(name + QStringLiteral("Calendar"));
    calendar->setAutoRaise(true);
    calendar->setCursor(Qt::PointingHandCursor);
    calendar->setIcon(MaterialIcon::icon(MaterialIcon::calendarToday, 22, ColorManager::mainColor));
    connect(calendar, &QToolButton::clicked, this, std::move(pick));
    row->addWidget(calendar, 0, Qt::AlignTop);
    column->addWidget(place);
}

// Opens the date dialog for a left click in one of the read-only date fields. The filter is set on
// their line edits, and _datePickers tells which dialog belongs to which.
bool CustomerFormFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *edit = qobject_cast<QLineEdit *>(watched);
        // The cast is valid only because the event type was tested first; the pointer is not used
        // for other events.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (edit && mouse->button() == Qt::LeftButton && _datePickers.contains(edit)) {
            const std::function<void()> pick = _datePickers.value(edit);
            pick();
            // Keeps the release from the line edit, as the click has been dealt with. A right
            // click falls through and is handled as usual.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

AddressDropdown *CustomerFormFrame::_buildDropdownField(const char *labelKey,
                                                        std::function<void(const QString &)> onChanged,
                                                        const QString &name)
{
    auto *field = new AddressDropdown(translated(labelKey), std::move(onChanged));
    field->setObjectName(name);
    return field;
}

QVBoxLayout *CustomerFormFrame::_listSection(QVBoxLayout *column, const char *headerKey, const char *buttonKey,
                                             const QString &buttonName, std::function<void()> add)
{
    column->addWidget(sectionHeader(headerKey));
    // The list gets its place between the header and the button while still empty, so rows added
    // later appear above the button.
    auto *list = new QVBoxLayout;
    list->setSpacing(16);
    column->addLayout(list);
    column->addWidget(FormPage::addButton(translated(buttonKey), buttonName, std::move(add)), 0, Qt::AlignLeading);
    return list;
}

QWidget *CustomerFormFrame::_buildSaveButton()
{
    // The press calls the virtual _save, so the derived form decides what saving means. Its task
    // is not awaited here.
    const FormPage::SaveRow row = FormPage::saveRow([this] { _save(); }, translated("Resources.Actions.save"));
    _saveButton = row.button;
    _savingIndicator = row.spinner;
    return row.place;
}

// Hands each drop-down its options together with the current choice. Needed after an option list
// has changed outside the look-ups, which refresh their own drop-down.
void CustomerFormFrame::_showItems()
{
    _salutationField->setItems(CustomerBody::optionItems(_salutationOptions), _selectedSalutation);
    _countryField->setItems(_countries, _country);
    _provinceField->setItems(_provinces, _province);
    _frequencyField->setItems(CustomerBody::optionItems(_frequencyOptions), _billingFrequency);
    _languageField->setItems(languageItems(_languages), _selectedLanguageId);
}

// Brings the widgets in line with the members. It changes no member itself, so it can be called
// after any change and as often as needed; option lists are not its concern but that of
// _showItems.
void CustomerFormFrame::_redraw()
{
    const struct {
        QCheckBox *box;
        QWidget *fields;
        bool on;
    } groups[] = {{_businessBox, _businessFields, _isBusiness},
                  {_remoteAccessBox, _remoteAccessFields, _remoteAccess},
                  {_billingBox, _billingFields, _billing}};
    for (const auto &group : groups) {
        // Without the blocker a changed box would emit toggled, and its handler would run _redraw
        // again from inside this loop.
        const QSignalBlocker quiet(group.box);
        group.box->setChecked(group.on);
        group.fields->setVisible(group.on);
    }
    _passwordInput->lineEdit()->setEchoMode(_passwordHidden ? QLineEdit::Password : QLineEdit::Normal);
    _passwordEye->setIcon(MaterialIcon::icon(_passwordHidden ? MaterialIcon::visibilityOff : MaterialIcon::visibility,
                                             22, ColorManager::mainColor));
    _salutationField->setValue(_selectedSalutation);
    _countryField->setValue(_country);
    _provinceField->setValue(_province);
    _frequencyField->setValue(_billingFrequency);
    _languageField->setValue(_selectedLanguageId);
    _lookupIndicator->setVisible(_isLoading);
    // The button and the spinner take turns, so no save can be pressed while one is running.
    _saveButton->setVisible(!_saving);
    _savingIndicator->setVisible(_saving);
}

// Shows the progress circle. Each look-up calls this before its wait and _lookupEnded after it,
// unless the form is gone by then.
void CustomerFormFrame::_lookupStarted()
{
    ++_lookupsRunning;
    _isLoading = true;
    _redraw();
}

void CustomerFormFrame::_lookupEnded()
{
    --_lookupsRunning;
    // One flag for all: the first look-up to end lowers it.
    _isLoading = false;
    _redraw();
}

void CustomerFormFrame::_setSaving(bool saving)
{
    _saving = saving;
    _redraw();
}

QCoro::Task<> CustomerFormFrame::fetchCountries()
{
    const QPointer<CustomerFormFrame> self(this);
    _lookupStarted();
    const GetListApi::LookupOutcome read = co_await AddressLookups::countries();
    if (!self)
        co_return;
    // After a failed look-up the countries listed before stay, and the look-up still ends below.
    if (read.kind == GetListApi::LookupOutcome::Kind::Read) {
        _countries = read.items;
        // The choice goes along with the new list, since it may have been set from a record before
        // any countries were there.
        _countryField->setItems(_countries, _country);
    }
    _lookupEnded();
}

// Takes the country by value, because the coroutine outlives the call of the handler that passes
// it.
QCoro::Task<> CustomerFormFrame::fetchProvinces(QString country)
{
    const QPointer<CustomerFormFrame> self(this);
    // Numbers the look-ups so that only the latest may fill the list. If country A starts number 1
    // and B number 2, a late answer for A finds 1 against 2 and is dropped, so B never shows A's
    // provinces.
    const int lookup = ++_provinceLookup;
    _lookupStarted();
    const GetListApi::LookupOutcome read = co_await AddressLookups::provinces(country);
    if (!self)
        co_return;
    if (read.kind == GetListApi::LookupOutcome::Kind::Read && lookup == _provinceLookup) {
        _provinces = read.items;
        _provinceField->setItems(_provinces, _province);
    }
    // Called for a dropped answer as well, since each started look-up has to be ended.
    _lookupEnded();
}

QCoro::Task<> CustomerFormFrame::fetchLanguages()
{
    const QPointer<CustomerFormFrame> self(this);
    _lookupStarted();
    Json::Array languages = co_await GetListApi::fetchLanguages(nullptr);
    if (!self)
        co_return;
    // This look-up returns a bare list without an outcome, so whatever arrives replaces the
    // languages, even an empty list.
    _languages = std::move(languages);
    _languageField->setItems(languageItems(_languages), _selectedLanguageId);
    _lookupEnded();
}

void CustomerFormFrame::addContactPersonWidget()
{
    _addContactRow({});
}

// Adds a row for both an empty contact and one from a record. The row reports itself when it is to
// be removed, so the form needs no index that would shift as rows go.
ContactPersonWidget *CustomerFormFrame::_addContactRow(ContactPersonWidget::Entry entry)
{
    auto *row = new ContactPersonWidget([this](ContactPersonWidget *pressed) { _removeContactRow(pressed); },
                                        [this] { _redraw(); }, std::move(entry));
    _contactRows.append(row);
    // The row is created without a parent; adding it to the layout makes it a child of the widget
    // that holds the layout, which then owns it.
    _rowsColumn->addWidget(row);
    return row;
}

void CustomerFormFrame::_removeContactRow(ContactPersonWidget *row)
{
    // A row no longer in the list is ignored, so a second request for the same row does nothing.
    if (!_contactRows.removeOne(row))
        return;
    // Hidden at once but deleted later, because the request may come from a handler of the row
    // itself, which must still be alive when this returns.
    row->hide();
    row->deleteLater();
}

void CustomerFormFrame::addAddressWidget()
{
    // The new block is given the lists as they stand now, which may be empty while the look-ups
    // still run.
    _otherAddresses->addNext(_provinces, _countries);
}

const QList<AddressWidget *> &CustomerFormFrame::addressBlocks() const
{
    return _otherAddresses->blocks();
}

const std::optional<QString> &CustomerFormFrame::lastCountry() const
{
    return _otherAddresses->lastCountry();
}

const std::optional<QString> &CustomerFormFrame::lastProvince() const
{
    return _otherAddresses->lastProvince();
}

QCoro::Task<> CustomerFormFrame::_selectStartDate()
{
    return _selectDate(&CustomerFormFrame::_pickedStartDate, _billingStartDate);
}

QCoro::Task<> CustomerFormFrame::_selectEndDate()
{
    return _selectDate(&CustomerFormFrame::_pickedEndDate, _billingEndDate);
}

// Serves both dates: last points to the member that remembers the picked date, and field is the
// controller that shows it. The dialog opens on the remembered date, or on today when none was
// picked yet.
QCoro::Task<> CustomerFormFrame::_selectDate(std::optional<QDate> CustomerFormFrame::*last,
                                             TextEditingController *field)
{
    const QPointer<CustomerFormFrame> self(this);
    DateDialogOptions options;
    options.firstDate = QDate(2000, 1, 1);
    options.lastDate = QDate(2101, 1, 1);
    options.initialDate = (this->*last).value_or(QDate::currentDate());
    const std::optional<QDate> picked = co_await showDateDialog(this, options);
    // A cancelled dialog gives no date and leaves the field alone, as does picking the remembered
    // date again. The form is tested first, because last is read through it.
    if (!self || !picked || picked == this->*last)
        co_return;
    this->*last = picked;
    field->setText(CustomerBody::dateText(*picked));
}

bool CustomerFormFrame::_validate()
{
    bool valid = true;
    // validate() stands before valid on purpose: the other way round, && would skip the remaining
    // fields after the first failure and leave them unmarked.
    for (OutlinedTextField *field : std::as_const(_checkedFields))
        valid = field->validate() && valid;
    // The two drop-downs with a validator are not in _checkedFields and are checked on their own,
    // again without a short cut.
    valid = _frequencyField->validate() && valid;
    valid = _languageField->validate() && valid;
    // Runs after all checks, so that the first marked field is looked for among all of them.
    if (!valid)
        FormCheck::revealFirstMarked(this);
    return valid;
}

// Collects the input as it stands, without checking it. Values of a closed group are included
// together with its flag, and the account number and end date are left to the derived form.
CustomerBody::Values CustomerFormFrame::_formValues() const
{
    CustomerBody::Values values;
    values.business = _isBusiness;
    values.organizationName = _organizationName->text();
    values.department = _department->text();
    values.remoteAccess = _remoteAccess;
    values.username = _username->text();
    values.password = _password->text();
    values.billing = _billing;
    values.billingFrequency = _billingFrequency;
    values.billingStartDate = _billingStartDate->text();
    values.salutation = _selectedSalutation;
    // Filled by position, with the province before the country. Both are optional texts, so
    // exchanging them would compile and silently swap the two.
    values.main = {_name->text(), _email->text(), _phone->text(), _unit->text(),   _address->text(),
                   _city->text(), _province,      _country,       _postal->text(), _otherAddresses->values()};
    // The rows are in the order in which they were added, and the contacts keep it.
    for (const ContactPersonWidget *row : _contactRows)
        values.otherContacts.append(row->contact());
    values.language = _selectedLanguageId;
    return values;
}

// Tells the user why saving was refused and logs the same line, so that it can still be read after
// the message has gone.
void CustomerFormFrame::_showRefused(const QString &line)
{
    qCWarning(lcCustomerForm).noquote() << line;
    Messenger::show(nullptr, SnackBar{line, failedRed, 4s});
}
