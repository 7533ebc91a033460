#pragma once

#include "models/user/customer_model.h"
#include "shared/utilities/json.h"
#include "shared/utilities/result.h"

#include <QString>

#include <optional>

// The account answer of a profile update or an account deletion; parsing it
// checks that the answer has the expected shape.
struct UserModel {
    // The smaller user record of the account answer.
    struct UserData {
        qint64 id = 0;
        QString name;
        QString email;
        QString username;
        Json::Array roles;
        // The account answer spells this key "organicationName".
        std::optional<QString> organicationName;
        std::optional<QString> image;
        std::optional<CustomerData> customer;

        static Result<UserData> fromJson(const Json::Object &json);
    };

    bool status = false;
    std::optional<QString> message;
    std::optional<UserData> data;

    static Result<UserModel> fromJson(const Json::Object &json);
};
