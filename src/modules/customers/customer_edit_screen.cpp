/*
 * Fills the customer form from a stored record and queues the result as an edit. The constructor
 * starts the fill, which puts in the single members first, then the other addresses, which may
 * have to wait for the countries, and then the other contacts. Saving validates the form, builds a
 * body from it, takes out members that could not be read and hands the body to the queue together
 * with the record. The record itself stays as it was given, since it is the base the edit is
 * compared with.
 */
#include "modules/customers/customer_edit_screen.h"

#include "platform/navigator.h"
#include "platform/text_editing_controller.h"
#include "shared/local/manager_queue.h"
#include "widgets/address/other_address_blocks.h"

#include <QPointer>

CustomerEditScreen::CustomerEditScreen(Json::Object customer, QWidget *parent)
    : CustomerFormFrame(Differences{QStringLiteral("Resources.Actions.edit"), true}, parent),
      _customer(std::move(customer))
{
    setObjectName(QStringLiteral("CustomerEditScreen"));
    fetchLanguages();
    // The task is not awaited. A QCoro task runs at once up to its first wait, so the single
    // members are in their fields before the constructor returns; other addresses and contacts may
    // follow later.
    initializeFields();
    fetchCountries();
}

QCoro::Task<> CustomerEditScreen::_save()
{
    return update();
}

bool CustomerEditScreen::_passwordRequired() const
{
    // Only an absent, null or empty text password counts as none; a value of another kind, such as
    // a number, counts as stored.
    const Json::Value *stored = _customer.if_contains("password");
    return !stored || stored->is_null() || (stored->is_string() && stored->get_string().empty());
}

void CustomerEditScreen::_fillFromRecord()
{
    RecordFill read(_customer, lcCustomerForm());
    _accountId = read.integer("account_id");
    // The field shows the number as text, while _accountId keeps the Json value itself for
    // _editBody.
    _accountNumber->setText(_accountId.is_null() ? QString() : QString::fromStdString(Json::mapText(_accountId)));
    _remoteAccess = Json::isOn(_customer, "remote_access");
    _username->setText(read.text("username").value_or(QString()));
    _billing = Json::isOn(_customer, "activate");
    _billingFrequency = read.text("billing_frequency").value_or(CustomerBody::defaultFrequency);
    // A stored frequency outside the known ones becomes an option too, so that the drop-down can
    // show it; an empty one does not.
    if (!_billingFrequency.isEmpty() && !_frequencyOptions.contains(_billingFrequency))
        _frequencyOptions.append(_billingFrequency);
    _billingStartDate->setText(read.text("billing_start_date").value_or(QString()));
    _billingEndDate->setText(read.text("billing_end_date").value_or(QString()));
    _selectedSalutation = read.text("salutation").value_or(QString());
    // A salutation of its own, or none, is offered after the six and chosen.
    if (!_salutationOptions.contains(*_selectedSalutation))
        _salutationOptions.append(*_selectedSalutation);
    _isBusiness = Json::isOn(_customer, "is_business");
    const std::pair<std::string_view, TextEditingController *> texts[] = {{"organization_name", _organizationName},
                                                                          {"department", _department},
                                                                          {"name", _name},
                                                                          {"email", _email},
                                                                          {"phone", _phone},
                                                                          {"unit", _unit},
                                                                          {"address", _address},
                                                                          {"postal", _postal},
                                                                          {"city", _city}};
    for (const auto &[key, controller] : texts)
        controller->setText(read.text(key).value_or(QString()));
    _country = read.text("country");
    _province = read.text("prov");
    _selectedLanguageId = read.text("language").value_or(QString());
    // Taken after the last read, so that it covers all members read through the reader. The three
    // flags come from Json::isOn and are not among them.
    _unread.add(read.unreadKeys());
}

QCoro::Task<> CustomerEditScreen::_fillOtherAddresses()
{
    const Json::Array *entries = Json::array(_customer, "other_addresses");
    if (!entries)
        co_return;
    struct Block {
        QStringList texts; // unit, address, city, postal code
        std::optional<QString> country;
        std::optional<QString> province;
    };
    // All entries are read before the wait below, so the blocks on screen are replaced in one go.
    QList<Block> blocks;
    for (const Json::Value &entry : *entries) {
        if (!entry.is_object()) {
            RecordFill(_customer, lcCustomerForm()).markUnread("other_addresses", "a list of maps");
            _unread.add({"other_addresses"});
            continue;
        }
        RecordFill read(entry.get_object(), lcCustomerForm());
        Block block;
        for (std::string_view key : {"unit", "address", "city", "postal"})
            block.texts.append(read.text(key).value_or(QString()));
        block.country = read.text("country");
        block.province = read.text("prov");
        // Marked under the key of the whole list: a bare "address" from an entry would stand for
        // the customer's own address.
        if (!read.unreadKeys().empty())
            _unread.add({"other_addresses"});
        blocks.append(std::move(block));
    }
    // The blocks are given the country list when they are added, so an empty list is fetched
    // first. The form may be closed during that wait.
    if (_countries.empty()) {
        const QPointer<CustomerEditScreen> self(this);
        co_await fetchCountries();
        if (!self)
            co_return;
    }
    _otherAddresses->clear();
    for (const Block &block : std::as_const(blocks))
        _otherAddresses->add(_provinces, _countries, block.texts, block.country, block.province);
}

void CustomerEditScreen::_fillOtherContacts()
{
    const Json::Array *entries = Json::array(_customer, "other_contacts");
    if (!entries)
        return;
    QList<ContactPersonWidget::Entry> rows;
    for (const Json::Value &element : *entries) {
        if (!element.is_object()) {
            RecordFill(_customer, lcCustomerForm()).markUnread("other_contacts", "a list of maps");
            _unread.add({"other_contacts"});
            continue;
        }
        RecordFill read(element.get_object(), lcCustomerForm());
        ContactPersonWidget::Entry row{read.text("name").value_or(QString()),
                                       read.text("email").value_or(QString()),
                                       read.text("phone").value_or(QString()),
                                       read.text("salutation"),
                                       {}};
        if (!read.unreadKeys().empty())
            _unread.add({"other_contacts"});
        // Members without a field stay with the row: of {"name": "Ann", "floor": 3} the name goes
        // to its field and "floor" to further.
        for (const auto &member : element.get_object()) {
            const std::string_view key = member.key();
            if (key != "salutation" && key != "name" && key != "email" && key != "phone")
                row.further.emplace(key, member.value());
        }
        rows.append(std::move(row));
    }
    // Runs over a copy, because _removeContactRow takes each row out of _contactRows.
    for (ContactPersonWidget *row : QList<ContactPersonWidget *>(_contactRows))
        _removeContactRow(row);
    for (ContactPersonWidget::Entry &row : rows)
        _addContactRow(std::move(row));
}

QCoro::Task<> CustomerEditScreen::initializeFields()
{
    const QPointer<CustomerEditScreen> self(this);
    _fillFromRecord();
    // The fill may have added a salutation or a frequency, so the drop-downs get their options
    // before _redraw selects the values.
    _showItems();
    _redraw();
    co_await _fillOtherAddresses();
    if (!self)
        co_return;
    _fillOtherContacts();
    _redraw();
    // Has to come last: it records the body as the fill left it, against which a field that stays
    // untouched can be told from one the user changed.
    _unread.filled(_editBody());
}

Json::Object CustomerEditScreen::_editBody() const
{
    CustomerBody::Values values = _formValues();
    // _formValues leaves out the account number and the end date, so both are added here.
    values.accountId = _accountId;
    if (_password->text().isEmpty())
        values.password.reset(); // the stored password stays
    values.billingEndDate = _billingEndDate->text();
    return CustomerBody::build(values);
}

QCoro::Task<> CustomerEditScreen::update()
{
    if (!_validate())
        co_return;
    QueueRequest request;
    request.model = CustomerBody::model;
    request.body = _editBody();
    _unread.leaveOut(request.body);
    request.isCreate = false;
    // The id goes out as text, so 42 becomes "42"; without an id the request carries no recordId.
    if (const Json::Value *id = _customer.if_contains("id"); id && !id->is_null())
        request.recordId = Json::Value(Json::mapText(*id));
    request.oldData = _customer;

    const QPointer<CustomerEditScreen> self(this);
    // Hides the save button until the queue answers, so a second press cannot queue the edit
    // twice.
    _setSaving(true);
    const Status queued = co_await QueueSystem::add(std::move(request));
    if (!self)
        co_return;
    _setSaving(false);
    if (!queued) {
        _showRefused(QStringLiteral("Error updating customer: ") + queued.error());
        co_return;
    }
    _closeWithDetails();
}

void CustomerEditScreen::_closeWithDetails()
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    const QList<QWidget *> routes = navigator->routes();
    // With routes {list, details, edit} this form is at 2 and the page at 1 closes with it. At 1
    // the page beneath is the first route and stays; -1, when the form is not a route, gives no
    // page either.
    const qsizetype at = routes.indexOf(this);
    // The page beneath is the details screen; the first route never closes.
    QWidget *details = at > 1 ? routes.at(at - 1) : nullptr;
    // Only local variables are used from here on, as closing may delete this form.
    navigator->close(this);
    if (details)
        navigator->close(details);
}
