#pragma once

#include "shared/utilities/json.h"
#include "shared/utilities/result.h"

#include <QString>

#include <optional>

// The customer block that both user records may carry.
struct CustomerData {
    std::optional<QString> organizationName;
    std::optional<QString> phone;
    std::optional<QString> unit;
    std::optional<QString> address;
    std::optional<QString> city;
    std::optional<QString> country;
    std::optional<QString> prov;
    std::optional<QString> postal;
    std::optional<QString> fax;
    std::optional<QString> ext;

    // Each member a text, null or missing; any other kind fails the parse.
    static Result<CustomerData> fromJson(const Json::Object &json);
};
