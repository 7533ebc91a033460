#include "modules/customers/customer_edit_screen.h"

#include "platform/navigator.h"
#include "platform/text_editing_controller.h"
#include "shared/local/manager_queue.h"
#include "widgets/address/other_address_blocks.h"

#include <QPointer>

namespace {

// Reads the record's members as the filling expects them: null or missing
// gives nothing, another kind than a text is an error.
class RecordReader {
public:
    explicit RecordReader(const Json::Object &record) : _record(record) {}

    bool text(std::string_view key, std::optional<QString> &into)
    {
        const Json::Value *value = _record.if_contains(key);
        if (!value || value->is_null()) {
            into.reset();
            return true;
        }
        if (!value->is_string()) {
            _error = QStringLiteral("\"%1\" is not a text").arg(QString::fromUtf8(key.data(), qsizetype(key.size())));
            return false;
        }
        into = Json::toQString(value->get_string());
        return true;
    }

    // Into the controller, the empty text when missing.
    bool text(std::string_view key, TextEditingController *into)
    {
        std::optional<QString> read;
        if (!text(key, read))
            return false;
        into->setText(read.value_or(QString()));
        return true;
    }

    bool flag(std::string_view key) const
    {
        const Json::Value *value = _record.if_contains(key);
        return value &&
               ((value->is_int64() && value->get_int64() == 1) || (value->is_uint64() && value->get_uint64() == 1));
    }

    QString error() const { return _error; }

private:
    const Json::Object &_record;
    QString _error;
};

bool isInteger(const Json::Value *value)
{
    return value && (value->is_int64() || value->is_uint64());
}

} // namespace

CustomerEditScreen::CustomerEditScreen(Json::Object customer, QWidget *parent)
    : CustomerFormFrame(Differences{QStringLiteral("Resources.Actions.edit"), true}, parent),
      _customer(std::move(customer))
{
    setObjectName(QStringLiteral("CustomerEditScreen"));
    fetchLanguages();
    initializeFields();
    fetchCountries();
}

QCoro::Task<> CustomerEditScreen::_save()
{
    return update();
}

bool CustomerEditScreen::_passwordRequired() const
{
    const Json::Value *stored = _customer.if_contains("password");
    return !stored || stored->is_null() || (stored->is_string() && stored->get_string().empty());
}

std::optional<QString> CustomerEditScreen::_fillFromRecord()
{
    RecordReader read(_customer);
    const Json::Value *account = _customer.if_contains("account_id");
    if (!isInteger(account))
        return QStringLiteral("\"account_id\" is not an integer");
    _accountId = *account;
    _accountNumber->setText(QString::fromStdString(Json::mapText(*account)));
    _remoteAccess = read.flag("remote_access");
    if (!read.text("username", _username))
        return read.error();
    _billing = read.flag("activate");
    std::optional<QString> frequency;
    if (!read.text("billing_frequency", frequency))
        return read.error();
    _billingFrequency = frequency.value_or(CustomerBody::defaultFrequency);
    if (!_billingFrequency.isEmpty() && !_frequencyOptions.contains(_billingFrequency))
        _frequencyOptions.append(_billingFrequency);
    if (!read.text("billing_start_date", _billingStartDate) || !read.text("billing_end_date", _billingEndDate))
        return read.error();
    std::optional<QString> salutation;
    if (!read.text("salutation", salutation))
        return read.error();
    _selectedSalutation = salutation.value_or(QString());
    // A salutation of its own, or none, is offered after the six and chosen.
    if (!_salutationOptions.contains(*_selectedSalutation))
        _salutationOptions.append(*_selectedSalutation);
    _isBusiness = read.flag("is_business");
    const std::pair<std::string_view, TextEditingController *> texts[] = {{"organization_name", _organizationName},
                                                                          {"department", _department},
                                                                          {"name", _name},
                                                                          {"email", _email},
                                                                          {"phone", _phone},
                                                                          {"unit", _unit},
                                                                          {"address", _address}};
    for (const auto &[key, controller] : texts) {
        if (!read.text(key, controller))
            return read.error();
    }
    if (!read.text("country", _country) || !read.text("prov", _province))
        return read.error();
    if (!read.text("postal", _postal) || !read.text("city", _city))
        return read.error();
    std::optional<QString> language;
    if (!read.text("language", language))
        return read.error();
    _selectedLanguageId = language.value_or(QString());
    return std::nullopt;
}

QCoro::Task<std::optional<QString>> CustomerEditScreen::_fillOtherAddresses()
{
    const Json::Array *entries = Json::array(_customer, "other_addresses");
    if (!entries)
        co_return std::nullopt;
    struct Block {
        QStringList texts; // unit, address, city, postal code
        std::optional<QString> country;
        std::optional<QString> province;
    };
    QList<Block> blocks;
    for (const Json::Value &entry : *entries) {
        if (!entry.is_object())
            co_return QStringLiteral("an entry of \"other_addresses\" is not a map");
        RecordReader read(entry.get_object());
        std::optional<QString> unit, address, city, postal;
        Block block;
        if (!read.text("unit", unit) || !read.text("address", address) || !read.text("city", city) ||
            !read.text("postal", postal) || !read.text("country", block.country) || !read.text("prov", block.province))
            co_return read.error();
        block.texts = {unit.value_or(QString()), address.value_or(QString()), city.value_or(QString()),
                       postal.value_or(QString())};
        blocks.append(std::move(block));
    }
    if (_countries.empty()) {
        const QPointer<CustomerEditScreen> self(this);
        co_await fetchCountries();
        if (!self)
            co_return std::nullopt;
    }
    _otherAddresses->clear();
    for (const Block &block : std::as_const(blocks))
        _otherAddresses->add(_provinces, _countries, block.texts, block.country, block.province);
    co_return std::nullopt;
}

std::optional<QString> CustomerEditScreen::_fillOtherContacts()
{
    const Json::Array *entries = Json::array(_customer, "other_contacts");
    if (!entries)
        return std::nullopt;
    QList<ContactPersonWidget::Entry> rows;
    for (const Json::Value &element : *entries) {
        if (!element.is_object())
            return QStringLiteral("an entry of \"other_contacts\" is not a map");
        RecordReader read(element.get_object());
        std::optional<QString> name, email, salutation, phone;
        if (!read.text("name", name) || !read.text("email", email) || !read.text("salutation", salutation) ||
            !read.text("phone", phone))
            return read.error();
        ContactPersonWidget::Entry row{
            name.value_or(QString()), email.value_or(QString()), phone.value_or(QString()), salutation, {}};
        // Copied in their order: erasing from a JSON object moves its last member.
        for (const auto &member : element.get_object()) {
            const std::string_view key = member.key();
            if (key != "salutation" && key != "name" && key != "email" && key != "phone")
                row.further.emplace(key, member.value());
        }
        rows.append(std::move(row));
    }
    for (ContactPersonWidget *row : QList<ContactPersonWidget *>(_contactRows))
        _removeContactRow(row);
    for (ContactPersonWidget::Entry &row : rows)
        _addContactRow(std::move(row));
    return std::nullopt;
}

QCoro::Task<> CustomerEditScreen::initializeFields()
{
    const QPointer<CustomerEditScreen> self(this);
    std::optional<QString> stopped = _fillFromRecord();
    _showItems();
    _redraw();
    if (!stopped) {
        stopped = co_await _fillOtherAddresses();
        if (!self)
            co_return;
    }
    if (!stopped) {
        stopped = _fillOtherContacts();
        _redraw();
    }
    if (stopped)
        qCWarning(lcCustomerForm).noquote() << QStringLiteral("Error preparing fields: ") + *stopped;
}

QCoro::Task<> CustomerEditScreen::update()
{
    if (!_validate())
        co_return;
    CustomerBody::Values values = _formValues();
    values.accountId = _accountId;
    if (_password->text().isEmpty())
        values.password.reset(); // the stored password stays
    values.billingEndDate = _billingEndDate->text();

    QueueRequest request;
    request.model = CustomerBody::model;
    request.body = CustomerBody::build(values);
    request.isCreate = false;
    if (const Json::Value *id = _customer.if_contains("id"); id && !id->is_null())
        request.recordId = Json::Value(Json::mapText(*id));
    request.oldData = _customer;

    const QPointer<CustomerEditScreen> self(this);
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
    const qsizetype at = routes.indexOf(this);
    // The page beneath is the details screen; the first route never closes.
    QWidget *details = at > 1 ? routes.at(at - 1) : nullptr;
    navigator->close(this);
    if (details)
        navigator->close(details);
}
