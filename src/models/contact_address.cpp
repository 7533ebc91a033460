/*
 * Copies the contact details of a customer or vendor into a caller's JSON object. writeTo builds
 * the nested address list through OtherAddress::toJson, and both use codeOrNull, so an unselected
 * province or country still sends its key, with null as the value.
 */
#include "models/contact_address.h"

Json::Value codeOrNull(const std::optional<QString> &code)
{
    return code ? Json::fromQString(*code) : Json::Value(nullptr);
}

Json::Object OtherAddress::toJson() const
{
    return Json::Object{{"prov", codeOrNull(province)},          {"city", Json::fromQString(city)},
                        {"country", codeOrNull(country)},        {"unit", Json::fromQString(unit)},
                        {"address", Json::fromQString(address)}, {"postal", Json::fromQString(postal)}};
}

void ContactAddress::writeTo(Json::Object &body) const
{
    Json::Array addresses;
    for (const OtherAddress &block : otherAddresses)
        addresses.push_back(block.toJson());
    // A key already in body gets the new value instead of a second entry, so a repeated call is
    // harmless.
    body["name"] = Json::fromQString(name);
    body["email"] = Json::fromQString(email);
    body["phone"] = Json::fromQString(phone);
    body["unit"] = Json::fromQString(unit);
    body["address"] = Json::fromQString(address);
    body["city"] = Json::fromQString(city);
    body["prov"] = codeOrNull(province);
    body["country"] = codeOrNull(country);
    body["postal"] = Json::fromQString(postal);
    body["other_addresses"] = std::move(addresses);
}
