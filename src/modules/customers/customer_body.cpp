#include "modules/customers/customer_body.h"

#include "core/translations/app_translations.h"
#include "shared/utilities/date_text.h"

namespace CustomerBody {

namespace {

Json::Value textOrNull(const std::optional<QString> &text)
{
    return text ? Json::fromQString(*text) : Json::Value(nullptr);
}

Json::Value flag(bool on)
{
    return on ? 1 : 0;
}

Json::Object addressObject(const OtherAddress &block)
{
    return Json::Object{{"prov", textOrNull(block.province)},          {"city", Json::fromQString(block.city)},
                        {"country", textOrNull(block.country)},        {"unit", Json::fromQString(block.unit)},
                        {"address", Json::fromQString(block.address)}, {"postal", Json::fromQString(block.postal)}};
}

Json::Object contactObject(const OtherContact &row)
{
    Json::Object contact{{"salutation", textOrNull(row.salutation)},
                         {"name", Json::fromQString(row.name)},
                         {"email", Json::fromQString(row.email)},
                         {"phone", Json::fromQString(row.phone)}};
    for (const auto &entry : row.further) {
        if (!contact.contains(entry.key()))
            contact.emplace(entry.key(), entry.value());
    }
    return contact;
}

} // namespace

Json::Array optionItems(const QStringList &values)
{
    Json::Array items;
    for (const QString &value : values)
        items.push_back(Json::Object{
            {"id", Json::fromQString(value)},
            {"name", Json::fromQString(AppTranslations::tr(QStringLiteral("Resources.Selects.") + value))}});
    return items;
}

QString dateText(QDate date)
{
    return DateText::format(date, u"yyyy-MM-dd");
}

Json::Object build(const Values &values)
{
    Json::Array addresses;
    for (const OtherAddress &block : values.otherAddresses)
        addresses.push_back(addressObject(block));
    Json::Array contacts;
    for (const OtherContact &row : values.otherContacts)
        contacts.push_back(contactObject(row));

    Json::Object body;
    body["account_id"] = values.accountId;
    body["is_business"] = flag(values.business);
    body["organization_name"] = Json::fromQString(values.organizationName);
    body["department"] = Json::fromQString(values.department);
    body["remote_access"] = flag(values.remoteAccess);
    body["username"] = Json::fromQString(values.username);
    if (values.password)
        body["password"] = Json::fromQString(*values.password);
    body["activate"] = flag(values.billing);
    body["billing_frequency"] =
        Json::fromQString(values.billingFrequency.isEmpty() ? defaultFrequency : values.billingFrequency);
    body["billing_start_date"] = Json::fromQString(values.billingStartDate);
    if (values.billingEndDate)
        body["billing_end_date"] = Json::fromQString(*values.billingEndDate);
    body["salutation"] = textOrNull(values.salutation);
    body["name"] = Json::fromQString(values.name);
    body["email"] = Json::fromQString(values.email);
    body["phone"] = Json::fromQString(values.phone);
    body["unit"] = Json::fromQString(values.unit);
    body["address"] = Json::fromQString(values.address);
    body["city"] = Json::fromQString(values.city);
    body["prov"] = textOrNull(values.province);
    body["country"] = textOrNull(values.country);
    body["postal"] = Json::fromQString(values.postal);
    body["other_addresses"] = std::move(addresses);
    body["other_contacts"] = std::move(contacts);
    body["language"] = Json::fromQString(values.language);
    return body;
}

} // namespace CustomerBody
