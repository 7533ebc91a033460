/*
 * Turns the plain values of a customer form into the JSON object that is sent. build() first makes
 * the contact entries, then assigns the keys one after another; the object keeps insertion order,
 * so the order of the statements is the order of the keys. Optional values are either left out or
 * written as null, depending on the key.
 */
#include "modules/customers/customer_body.h"

#include "core/translations/app_translations.h"
#include "shared/utilities/date_text.h"

namespace CustomerBody {

namespace {

Json::Value flag(bool on)
{
    // Switches are written as the numbers 1 and 0, not as JSON booleans.
    return on ? 1 : 0;
}

Json::Object contactObject(const OtherContact &row)
{
    Json::Object contact{{"salutation", codeOrNull(row.salutation)},
                         {"name", Json::fromQString(row.name)},
                         {"email", Json::fromQString(row.email)},
                         {"phone", Json::fromQString(row.phone)}};
    // The row's own four keys win: a further "name" is skipped, while a key such as "position" is
    // added after them.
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
    // Only a missing password drops the key; one that is present but empty is sent as "".
    if (values.password)
        body["password"] = Json::fromQString(*values.password);
    body["activate"] = flag(values.billing);
    body["billing_frequency"] =
        Json::fromQString(values.billingFrequency.isEmpty() ? defaultFrequency : values.billingFrequency);
    body["billing_start_date"] = Json::fromQString(values.billingStartDate);
    if (values.billingEndDate)
        body["billing_end_date"] = Json::fromQString(*values.billingEndDate);
    body["salutation"] = codeOrNull(values.salutation);
    // Writes into the same object, so this call's place puts the main contact's keys after
    // "salutation" and before "other_contacts".
    values.main.writeTo(body);
    body["other_contacts"] = std::move(contacts);
    body["language"] = Json::fromQString(values.language);
    return body;
}

} // namespace CustomerBody
