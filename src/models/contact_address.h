#pragma once

#include "shared/utilities/json.h"

#include <QList>
#include <QString>

#include <optional>

// A chosen code, or null when none is chosen.
Json::Value codeOrNull(const std::optional<QString> &code);

// One extra address of a customer or vendor as the forms write it.
struct OtherAddress {
    std::optional<QString> province;
    QString city;
    std::optional<QString> country;
    QString unit;
    QString address;
    QString postal;

    // {"prov", "city", "country", "unit", "address", "postal"}; a choice not made is null.
    Json::Object toJson() const;
};

// The main contact and addresses of a customer or vendor as the forms write
// them; texts go as they are, nothing is trimmed.
struct ContactAddress {
    QString name;
    QString email;
    QString phone;
    QString unit;
    QString address;
    QString city;
    std::optional<QString> province;
    std::optional<QString> country;
    QString postal;
    QList<OtherAddress> otherAddresses;

    // Appends "name", "email", "phone", "unit", "address", "city", "prov",
    // "country", "postal" and "other_addresses", in that order.
    void writeTo(Json::Object &body) const;
};
