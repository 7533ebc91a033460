#pragma once

#include "models/contact_address.h"
#include "shared/utilities/json.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The body in which the forms write a customer, and its fixed option sets.
namespace CustomerBody {

// The server model of customers.
inline const QString model = QStringLiteral("Customer");

inline const QStringList salutations{QStringLiteral("dr"),  QStringLiteral("mr"),   QStringLiteral("ms"),
                                     QStringLiteral("llb"), QStringLiteral("prof"), QStringLiteral("s")};
inline const QStringList billingFrequencies{QStringLiteral("ondemand"), QStringLiteral("monthly"),
                                            QStringLiteral("monthly_firstofmonth")};
// Sent for an empty frequency.
inline const QString defaultFrequency = QStringLiteral("ondemand");

// {"id": value, "name": the translated "Resources.Selects." + value} per value, in order.
Json::Array optionItems(const QStringList &values);

// A local calendar date as the body writes it: "yyyy-MM-dd".
QString dateText(QDate date);

using OtherAddress = ::OtherAddress;

struct OtherContact {
    std::optional<QString> salutation;
    QString name;
    QString email;
    QString phone;
    // Keys of a loaded entry that the row does not edit, sent back after its four.
    Json::Object further;
};

// What a form gives; texts go as they are, nothing is trimmed.
struct Values {
    Json::Value accountId = nullptr; // an integer or null
    bool business = false;
    QString organizationName;
    QString department;
    bool remoteAccess = false;
    QString username;
    std::optional<QString> password; // none: the key is left out
    bool billing = false;
    QString billingFrequency; // empty: the default frequency
    QString billingStartDate;
    std::optional<QString> billingEndDate; // none: the key is left out
    std::optional<QString> salutation;
    ContactAddress main;
    QList<OtherContact> otherContacts;
    QString language;
};

// The keys in their order; "billing_end_date" after the start date when given.
Json::Object build(const Values &values);

} // namespace CustomerBody
