#pragma once

#include "shared/utilities/json.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>

// How the customer list reads and shows the fields of a customer record.
namespace CustomerFields {

// The value as text: texts as they are, numbers and flags in their text form;
// nothing when the key is absent or null.
std::optional<QString> valueText(const Json::Object &customer, std::string_view key);
// The value as text, else the empty text.
QString textOrEmpty(const Json::Object &customer, std::string_view key);

// The customer's last transaction: false, absent or anything but a map is
// none (0.0, "Payment"); a map gives its "amount" in cents as currency units
// and its "type".
struct LastTransaction {
    double amount = 0.0;
    QString type = QStringLiteral("Payment");

    bool isPayment() const { return type == QLatin1String("Payment"); }
};
LastTransaction lastTransaction(const Json::Object &customer);

// The shortest decimal form that reads back to the amount, with at least one
// digit after the point: 0.0, 2.5, 0.05.
QString amountText(double amount);

// "is_business" equal to the number 1.
bool isBusiness(const Json::Object &customer);

// The cells of a table row: the account number (empty when absent), the
// organisation for a business else the name, e-mail, phone (each "N/A" when
// absent) and the last change as "yyyy-MM-dd hh:mm a" in the zone the text
// carries ("N/A" when absent or unreadable).
QStringList tableCells(const Json::Object &customer);

inline const QString notAvailable = QStringLiteral("N/A");

} // namespace CustomerFields
