/*
 * Turns the raw members of a customer record into the texts and numbers the customer list shows.
 * Single members are read through valueText, which tells an absent or null value from an empty
 * text; tableCells relies on that to place "N/A", and textOrEmpty gives the difference up.
 */
#include "modules/customers/customer_fields.h"

#include "shared/utilities/date_text.h"

namespace CustomerFields {

std::optional<QString> valueText(const Json::Object &customer, std::string_view key)
{
    const Json::Value *value = customer.if_contains(key);
    if (!value || value->is_null())
        return std::nullopt;
    if (value->is_string())
        return Json::toQString(value->get_string());
    return QString::fromStdString(Json::mapText(*value));
}

QString textOrEmpty(const Json::Object &customer, std::string_view key)
{
    return valueText(customer, key).value_or(QString());
}

LastTransaction lastTransaction(const Json::Object &customer)
{
    const Json::Object *last = Json::object(customer, "last_transaction");
    if (!last)
        return {};
    LastTransaction transaction;
    const Json::Value *cents = last->if_contains("amount");
    // 1250 cents become 12.5; an amount that is absent or no number becomes 0.0.
    transaction.amount = cents && cents->is_number() ? cents->to_number<double>() / 100 : 0.0;
    // A map without a type gets an empty one, not the default "Payment", so isPayment() is false
    // for it.
    transaction.type = textOrEmpty(*last, "type");
    return transaction;
}

QString amountText(double amount)
{
    return QString::fromStdString(Json::formatReal(amount));
}

bool isBusiness(const Json::Object &customer)
{
    return Json::isOn(customer, "is_business");
}

QStringList tableCells(const Json::Object &customer)
{
    const std::optional<QString> updated = valueText(customer, "updated_at");
    QString changed = updated ? DateText::reformat(*updated, u"yyyy-MM-dd hh:mm a") : QString();
    if (changed.isEmpty())
        changed = notAvailable;
    // A stored empty text stays an empty cell, since only absent and null values turn into "N/A".
    return {textOrEmpty(customer, "account_id"),
            valueText(customer, isBusiness(customer) ? "organization_name" : "name").value_or(notAvailable),
            valueText(customer, "email").value_or(notAvailable), valueText(customer, "phone").value_or(notAvailable),
            changed};
}

} // namespace CustomerFields
