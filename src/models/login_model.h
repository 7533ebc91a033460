#pragma once

#include "models/user/customer_model.h"
#include "shared/utilities/json.h"
#include "shared/utilities/result.h"

#include <QString>

#include <optional>

// The sign-in answer.
struct LoginModel {
    // The signed-in user as the sign-in answer describes it.
    struct UserData {
        qint64 id = 0;
        QString name;
        QString email;
        QString username;
        std::optional<QString> phone;
        Json::Array roles;
        Json::Array rolesName;
        std::optional<QString> image;
        std::optional<QString> lang;
        QString token;
        std::optional<CustomerData> customer;
        std::optional<QString> organizationName;
        Json::Array permissions;
        std::optional<QString> slug;
        std::optional<QString> prefix;
        bool phoneEnabled = false;
        bool organizationPhoneEnabled = false;
        bool hasPhoneSettings = false;
        bool hasPbxConfiguration = false;

        // The "data" object exactly as received, with the keys read above and
        // every other key the server sent: the record stored under "authUser".
        Json::Object record;

        static Result<UserData> fromJson(const Json::Object &json);
    };

    bool status = false;
    std::optional<QString> message;
    std::optional<UserData> data;

    static Result<LoginModel> fromJson(const Json::Object &json);
};
