#include "modules/vendors/vendor_edit_screen.h"

#include "core/translations/app_translations.h"
#include "modules/vendors/vendor_contact_rows.h"
#include "platform/text_editing_controller.h"
#include "widgets/address/other_address_blocks.h"

#include <QPointer>

namespace {

// A stored code: a text, else none.
std::optional<QString> codeOf(const Json::Object &record, std::string_view key)
{
    const Json::Value *value = record.if_contains(key);
    if (!value || !value->is_string())
        return std::nullopt;
    return Json::toQString(value->get_string());
}

} // namespace

VendorEditScreen::VendorEditScreen(Json::Object record, QWidget *parent)
    : VendorFormFrame({AppTranslations::tr(QStringLiteral("Resources.Actions.edit")), QStringLiteral("Save"),
                       [](VendorBody::Contact contact, std::function<void(VendorContactRow *)> onRemove) {
                           return new VendorEdit::ContactPersonWidget(std::move(contact), std::move(onRemove));
                       }},
                      parent),
      _record(std::move(record))
{
    setObjectName(QStringLiteral("VendorEditScreen"));
    fetchCountries();
    initializeFields();
}

QCoro::Task<> VendorEditScreen::_save()
{
    return update();
}

QCoro::Task<> VendorEditScreen::initializeFields()
{
    const QPointer<VendorEditScreen> self(this);
    const Json::Value *business = _record.if_contains("is_business");
    _isBusiness = business && ((business->is_int64() && business->get_int64() == 1) ||
                               (business->is_uint64() && business->get_uint64() == 1))
                      ? 1
                      : 0;
    _country = codeOf(_record, "country");
    _province = codeOf(_record, "prov");
    const std::pair<std::string_view, TextEditingController *> texts[] = {{"name", _name},       {"email", _email},
                                                                          {"phone", _phone},     {"unit", _unit},
                                                                          {"address", _address}, {"postal", _postal}};
    for (const auto &[key, controller] : texts)
        controller->setText(Json::text(_record, key));
    _city = Json::text(_record, "city");
    _redraw();

    if (const Json::Array *stored = Json::array(_record, "other_addresses")) {
        const Json::Array addresses = *stored;
        if (_countries.empty()) {
            co_await fetchCountries();
            if (!self)
                co_return;
        }
        for (const Json::Value &entry : addresses) {
            const Json::Object *address = entry.if_object();
            if (!address)
                continue;
            _otherAddresses->add({}, _countries,
                                 {Json::text(*address, "unit"), Json::text(*address, "address"),
                                  Json::text(*address, "city"), Json::text(*address, "postal")},
                                 codeOf(*address, "country"), codeOf(*address, "prov"));
        }
        _redraw();
    }
    if (const Json::Array *contacts = Json::array(_record, "other_contacts")) {
        for (const Json::Value &entry : *contacts) {
            const Json::Object *contact = entry.if_object();
            if (!contact)
                continue;
            _addContactRow(
                {Json::text(*contact, "name"), Json::text(*contact, "email"), Json::text(*contact, "phone")});
        }
    }
}

QCoro::Task<> VendorEditScreen::update()
{
    if (!_validate())
        co_return;
    QueueRequest request{VendorBody::model, VendorBody::build(_formValues()), false};
    if (const Json::Value *id = _record.if_contains("id"); id && !id->is_null())
        request.recordId = Json::Value(Json::mapText(*id));
    request.oldData = _record;
    co_await _queue(std::move(request));
}
