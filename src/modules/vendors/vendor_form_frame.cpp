/*
 * Builds the vendor form that the concrete screens share and runs its look-ups, rows, checks and
 * hand-over to the outbox. The members hold the state (choices, item lists, rows, the saving flag)
 * and _redraw copies it to the widgets, so a change is made in the members first and drawn
 * afterwards. Look-ups run as coroutines and may answer in a different order than they were asked.
 * Save calls the subclass's _save, which has _validate, _formValues and _queue to work with, in
 * that order.
 */
#include "modules/vendors/vendor_form_frame.h"

#include "Api/address_lookups.h"
#include "core/translations/app_translations.h"
#include "modules/vendors/vendor_contact_rows.h"
#include "platform/navigator.h"
#include "platform/progress_circle.h"
#include "platform/text_editing_controller.h"
#include "shared/components/default_button.h"
#include "shared/components/form_check.h"
#include "shared/components/form_page.h"
#include "shared/utilities/messenger.h"
#include "widgets/address/address_dropdown.h"
#include "widgets/address/address_widget.h"
#include "widgets/address/other_address_blocks.h"
#include "widgets/container/custom_container_border.h"
#include "widgets/formFields/custom_text_form_field.h"
#include "widgets/text/plain_label.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcVendorForm, "orvane.vendors.form")

using namespace std::chrono_literals;

namespace {

// fromRgba reads the value as AARRGGBB, so the leading FF makes the colour opaque.
const QColor failedRed = QColor::fromRgba(0xFFF44336);
const QColor noticeBorder = QColor::fromRgba(0xFFFDE3B5);

QString translated(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

// The bordered box that stands in for an empty list.
QWidget *emptyNotice()
{
    auto *text = new PlainLabel(translated("Resources.Sections.empty"));
    text->setFont(FormPage::dmSans(12));
    text->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
    text->setWordWrap(true);
    auto *notice = new CustomContainerBorder(noticeBorder, CrossAxisAlignment::start, std::nullopt, text);
    notice->setObjectName(QStringLiteral("emptyNotice"));
    return notice;
}

} // namespace

// The controllers are children of the form, while the fields that show them are made in the body
// below. The order of the calls there is the order on the page.
VendorFormFrame::VendorFormFrame(Differences differences, QWidget *parent)
    : QWidget(parent), _name(new TextEditingController({}, this)), _email(new TextEditingController({}, this)),
      _phone(new TextEditingController({}, this)), _unit(new TextEditingController({}, this)),
      _address(new TextEditingController({}, this)), _postal(new TextEditingController({}, this)),
      _differences(std::move(differences))
{
    QVBoxLayout *fields = FormPage::build(this, _differences.title);

    fields->addWidget(FormPage::sectionHeader(translated("Resources.Sections.contact_information")));
    _textField(fields, _name, "Models.VendorForm.name", QStringLiteral("name"));
    _textField(fields, _email, "Models.VendorForm.email_address", QStringLiteral("email"));
    _textField(fields, _phone, "Models.VendorForm.phone_number", QStringLiteral("phone"));

    // _listSection also stores the notice through the pointer it is given, so that _redraw can
    // later show or hide it.
    _rowsColumn = _listSection(fields, translated("Resources.Sections.additional_contact_information_description"),
                               &_noContacts, "Resources.Actions.add_to_other_contacts", QStringLiteral("addContact"),
                               [this] { addContactPersonWidget(); });

    fields->addWidget(FormPage::sectionHeader(translated("Resources.Sections.address_information")));
    _textField(fields, _unit, "Models.VendorForm.unit", QStringLiteral("unit"));
    _textField(fields, _address, "Models.VendorForm.address", QStringLiteral("address"));
    _countryField = _buildDropdownField(
        "Models.VendorForm.country",
        [this](const QString &code) {
            _country = code;
            // The held province belongs to the former country, so it is dropped and its field
            // cleared at once, without waiting for the new list.
            _province.reset();
            _provinceField->setValue(_province);
            fetchProvinces(code);
        },
        QStringLiteral("country"));
    fields->addWidget(_countryField);
    _provinceField = _buildDropdownField(
        "Models.Customer.prov", [this](const QString &code) { _province = code; }, QStringLiteral("province"));
    fields->addWidget(_provinceField);
    _textField(fields, _postal, "Models.VendorForm.postal_code", QStringLiteral("postal"));

    // The button's lambda reads _otherAddresses only when pressed, so it does not matter that the
    // member is still unset while _listSection runs.
    _otherAddresses =
        new OtherAddressBlocks(_listSection(fields, translated("Resources.Actions.add_to_other_addresses"),
                                            &_noAddresses, "Resources.Actions.add_to_other_addresses",
                                            QStringLiteral("addAddress"), [this] { addAddressWidget(); }),
                               this);
    connect(_otherAddresses, &OtherAddressBlocks::countChanged, this, &VendorFormFrame::_redraw);

    // The task that _save returns is not awaited; the form learns of its progress through _saving.
    const FormPage::SaveRow save = FormPage::saveRow([this] { _save(); }, _differences.saveLabel);
    _saveButton = save.button;
    _savingIndicator = save.spinner;
    fields->addWidget(save.place);
    fields->addStretch();
    // Must stay last: it dereferences both drop-downs, both notices, the address blocks and the
    // save row.
    _redraw();
}

void VendorFormFrame::_textField(QVBoxLayout *column, TextEditingController *controller, const char *labelKey,
                                 const QString &name)
{
    auto *field =
        new GeneralField::CustomTextFormField(controller, translated(labelKey), GeneralField::markedWhenEmpty(), true);
    field->setObjectName(name);
    column->addWidget(field);
    // Only fields made here are in the list that _validate walks; the two drop-downs are not, so
    // they are not checked.
    _checkedFields.append(field);
}

// The field is returned without being placed, because the constructor needs the pointer for later
// updates and adds it to the column itself.
AddressDropdown *VendorFormFrame::_buildDropdownField(const char *labelKey,
                                                      std::function<void(const QString &)> onChanged,
                                                      const QString &name)
{
    auto *field = new AddressDropdown(translated(labelKey), std::move(onChanged));
    field->setObjectName(name);
    return field;
}

QVBoxLayout *VendorFormFrame::_listSection(QVBoxLayout *column, const QString &heading, QWidget **notice,
                                           const char *buttonKey, const QString &buttonName, std::function<void()> add)
{
    column->addWidget(FormPage::sectionHeader(heading));
    *notice = emptyNotice();
    column->addWidget(*notice);
    // A layout of its own keeps later rows between the notice and the add button, however many are
    // added.
    auto *list = new QVBoxLayout;
    list->setSpacing(16);
    column->addLayout(list);
    column->addWidget(FormPage::addButton(translated(buttonKey), buttonName, std::move(add)), 0, Qt::AlignLeading);
    return list;
}

// Draws everything from the members and changes none of them, so it can be repeated after any
// change.
void VendorFormFrame::_redraw()
{
    _countryField->setItems(_countries, _country);
    _provinceField->setItems(_provinces, _province);
    _noContacts->setVisible(_contactRows.isEmpty());
    _noAddresses->setVisible(_otherAddresses->blocks().isEmpty());
    // Button and spinner swap places, so Save cannot be pressed again while a request is being
    // stored.
    _saveButton->setVisible(!_saving);
    _savingIndicator->setVisible(_saving);
}

QCoro::Task<> VendorFormFrame::fetchCountries()
{
    const QPointer<VendorFormFrame> self(this);
    ++_lookupsRunning;
    const GetListApi::LookupOutcome read = co_await AddressLookups::countries();
    if (!self)
        co_return;
    // Counted down before the outcome is looked at, so a failed look-up does not stay in the
    // count.
    --_lookupsRunning;
    if (read.kind != GetListApi::LookupOutcome::Kind::Read)
        co_return;
    _countries = read.items;
    // Blocks added before the list came get it now.
    _otherAddresses->setCountries(_countries);
    _redraw();
}

// The code is taken by value, since the coroutine outlives the call and the caller's text may be
// gone when it resumes.
QCoro::Task<> VendorFormFrame::fetchProvinces(QString countryCode)
{
    const QPointer<VendorFormFrame> self(this);
    // Each call takes a number. If one country is chosen and then another, they get 1 and 2; when
    // answer 1 comes in last, _provinceLookup is 2 and the answer is dropped, so the list cannot
    // fall back to the first country's provinces.
    const int lookup = ++_provinceLookup;
    ++_lookupsRunning;
    const GetListApi::LookupOutcome read = co_await AddressLookups::provinces(countryCode);
    if (!self)
        co_return;
    --_lookupsRunning;
    if (read.kind != GetListApi::LookupOutcome::Kind::Read || lookup != _provinceLookup)
        co_return;
    _provinces = read.items;
    _redraw();
}

void VendorFormFrame::addContactPersonWidget()
{
    _addContactRow({});
}

VendorContactRow *VendorFormFrame::_addContactRow(VendorBody::Contact contact)
{
    // The subclass decides the row's class; the row gets a callback that hands itself back for
    // removal.
    VendorContactRow *row =
        _differences.makeRow(std::move(contact), [this](VendorContactRow *pressed) { _removeContactRow(pressed); });
    // The order in this list is the order in which _formValues puts the contacts into the body.
    _contactRows.append(row);
    _rowsColumn->addWidget(row);
    _redraw();
    return row;
}

void VendorFormFrame::_removeContactRow(VendorContactRow *row)
{
    // A row already taken out is no longer found, so a second press before its deletion does
    // nothing.
    if (!_contactRows.removeOne(row))
        return;
    row->hide();
    // Deletion waits for the event loop because the call can come from the row's own button, which
    // must live until its handler returns. Hiding the row first makes it vanish at once.
    row->deleteLater();
    _redraw();
}

void VendorFormFrame::addAddressWidget()
{
    // The list may still be empty here; fetchCountries passes it to the existing blocks once it
    // arrives.
    _otherAddresses->addNext({}, _countries);
}

const QList<AddressWidget *> &VendorFormFrame::addressBlocks() const
{
    return _otherAddresses->blocks();
}

const std::optional<QString> &VendorFormFrame::lastCountry() const
{
    return _otherAddresses->lastCountry();
}

const std::optional<QString> &VendorFormFrame::lastProvince() const
{
    return _otherAddresses->lastProvince();
}

// validate() stands left of && so that it runs for every field even after a failure. With name and
// e-mail both empty, both get marked; the other way round, the check would stop at the name.
bool VendorFormFrame::_validate()
{
    bool valid = true;
    for (OutlinedTextField *field : std::as_const(_checkedFields))
        valid = field->validate() && valid;
    for (VendorContactRow *row : std::as_const(_contactRows))
        valid = row->validate() && valid;
    if (!valid)
        FormCheck::revealFirstMarked(this);
    return valid;
}

VendorBody::Values VendorFormFrame::_formValues() const
{
    VendorBody::Values values;
    values.business = _isBusiness;
    // Filled by position: name, e-mail, phone, unit, address, city, province, country, postal
    // code, other addresses. Most are texts, so two swapped entries would still compile.
    values.main = {_name->text(), _email->text(), _phone->text(), _unit->text(),   _address->text(),
                   _city,         _province,      _country,       _postal->text(), _otherAddresses->values()};
    for (const VendorContactRow *row : _contactRows)
        values.otherContacts.append(row->contact());
    return values;
}

// Takes the request by value and moves it on, so nothing the caller holds has to outlive the wait.
QCoro::Task<> VendorFormFrame::_queue(QueueRequest request)
{
    const QPointer<VendorFormFrame> self(this);
    _saving = true;
    _redraw();
    const Status queued = co_await QueueSystem::add(std::move(request));
    // When the form was closed meanwhile, the request has still been handed over; only the drawing
    // and closing are skipped.
    if (!self)
        co_return;
    // Reset for both outcomes, so that after a failure the Save button is back.
    _saving = false;
    _redraw();
    if (!queued) {
        // The vendor stays in the form, so that the user can save again.
        const QString line = QStringLiteral("Error updating vendor: ") + queued.error();
        qCWarning(lcVendorForm).noquote() << line;
        Messenger::show(nullptr, SnackBar{line, failedRed, 4s});
        co_return;
    }
    // Without a navigator around it, the form simply stays open.
    if (Navigator *navigator = Navigator::of(this))
        navigator->close(this);
}
