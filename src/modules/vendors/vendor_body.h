#pragma once

#include "models/contact_address.h"
#include "shared/utilities/json.h"

#include <QList>
#include <QString>

// The body in which the vendor forms write a vendor.
namespace VendorBody {

// The server model of vendors.
inline const QString model = QStringLiteral("VendorForm");

struct Contact {
    QString name;
    QString email;
    QString phone;
};

// What a form gives.
struct Values {
    int business = 0; // 0 or 1
    ContactAddress main;
    QList<Contact> otherContacts;
};

// The keys in their order, the lists last.
Json::Object build(const Values &values);

} // namespace VendorBody
