/*
 * Turns the values of a vendor form into the JSON object that is sent, with one entry for each
 * contact row in the order of the rows, blank texts included.
 */
#include "modules/vendors/vendor_body.h"

namespace VendorBody {

Json::Object build(const Values &values)
{
    Json::Array contacts;
    for (const Contact &row : values.otherContacts)
        contacts.push_back(Json::Object{{"name", Json::fromQString(row.name)},
                                        {"email", Json::fromQString(row.email)},
                                        {"phone", Json::fromQString(row.phone)}});

    Json::Object body;
    body["is_business"] = values.business;
    values.main.writeTo(body);
    body["other_contacts"] = std::move(contacts);
    return body;
}

} // namespace VendorBody
