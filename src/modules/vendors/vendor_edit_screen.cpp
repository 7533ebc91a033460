/*
 * Fills the vendor form from a stored record and sends the edited values to the outbox. The
 * constructor starts the country look-up and then the filling, which copies the plain members
 * first and may wait for countries before it adds address blocks and contact rows. Members that
 * could not be read are gathered in _unread; it is given the body as first filled, and on save it
 * works on the new body before that is queued.
 */
#include "modules/vendors/vendor_edit_screen.h"

#include "core/translations/app_translations.h"
#include "modules/vendors/vendor_contact_rows.h"
#include "platform/text_editing_controller.h"
#include "widgets/address/other_address_blocks.h"

#include <QPointer>

VendorEditScreen::VendorEditScreen(Json::Object record, QWidget *parent)
    : VendorFormFrame({AppTranslations::tr(QStringLiteral("Resources.Actions.edit")), QStringLiteral("Save"),
                       [](VendorBody::Contact contact, std::function<void(VendorContactRow *)> onRemove) {
                           return new VendorEdit::ContactPersonWidget(std::move(contact), std::move(onRemove));
                       }},
                      parent),
      _record(std::move(record))
{
    setObjectName(QStringLiteral("VendorEditScreen"));
    // Neither task is awaited: each runs to its first suspension and returns here, so the
    // constructor ends before the look-up has answered.
    fetchCountries();
    initializeFields();
}

QCoro::Task<> VendorEditScreen::_save()
{
    return update();
}

QCoro::Task<> VendorEditScreen::initializeFields()
{
    // The screen can be closed during the wait below, which turns this pointer null.
    const QPointer<VendorEditScreen> self(this);
    RecordFill read(_record, lcVendorForm());
    _isBusiness = Json::isOn(_record, "is_business") ? 1 : 0;
    _country = read.text("country");
    _province = read.text("prov");
    const std::pair<std::string_view, TextEditingController *> texts[] = {{"name", _name},       {"email", _email},
                                                                          {"phone", _phone},     {"unit", _unit},
                                                                          {"address", _address}, {"postal", _postal}};
    for (const auto &[key, controller] : texts)
        controller->setText(read.text(key).value_or(QString()));
    // The city has no field, so it is held here only to go back into the body on save.
    _city = read.text("city").value_or(QString());
    // Asked for after the last text() call on this record, so that all of its reads are done.
    _unread.add(read.unreadKeys());
    _redraw();

    if (const Json::Array *stored = Json::array(_record, "other_addresses")) {
        // A copy in the coroutine's own frame, so the loop after the wait does not depend on a
        // pointer into _record.
        const Json::Array addresses = *stored;
        // If this look-up fails too, the blocks are added with an empty list, and a later
        // successful one hands them its countries.
        if (_countries.empty()) {
            co_await fetchCountries();
            if (!self)
                co_return;
        }
        for (const Json::Value &entry : addresses) {
            const Json::Object *address = entry.if_object();
            if (!address)
                continue;
            RecordFill block(*address, lcVendorForm());
            QStringList blockTexts;
            for (std::string_view key : {"unit", "address", "city", "postal"})
                blockTexts.append(block.text(key).value_or(QString()));
            const std::optional<QString> country = block.text("country");
            _otherAddresses->add({}, _countries, blockTexts, country, block.text("prov"));
            // One unreadable member in a single entry marks the whole "other_addresses" member,
            // not just that entry.
            if (!block.unreadKeys().empty())
                _unread.add({"other_addresses"});
        }
        _redraw();
    }
    if (const Json::Array *contacts = Json::array(_record, "other_contacts")) {
        for (const Json::Value &entry : *contacts) {
            const Json::Object *contact = entry.if_object();
            if (!contact)
                continue;
            RecordFill row(*contact, lcVendorForm());
            const QString name = row.text("name").value_or(QString());
            const QString email = row.text("email").value_or(QString());
            _addContactRow({name, email, row.text("phone").value_or(QString())});
            if (!row.unreadKeys().empty())
                _unread.add({"other_contacts"});
        }
    }
    // Taken last, when all blocks and rows exist; taken earlier, the rows filled in afterwards
    // would be missing from this body.
    _unread.filled(VendorBody::build(_formValues()));
}

QCoro::Task<> VendorEditScreen::update()
{
    if (!_validate())
        co_return;
    QueueRequest request{VendorBody::model, VendorBody::build(_formValues()), false};
    _unread.leaveOut(request.body);
    // The id goes out as text, so a stored 12 becomes "12"; an absent or null one leaves recordId
    // unset.
    if (const Json::Value *id = _record.if_contains("id"); id && !id->is_null())
        request.recordId = Json::Value(Json::mapText(*id));
    request.oldData = _record;
    co_await _queue(std::move(request));
}
