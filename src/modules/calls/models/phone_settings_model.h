#pragma once

#include "shared/utilities/json.h"

#include <QString>
#include <QStringList>

#include <optional>

// The signed-in user's phone configuration, as the backend hands it out.
// The password, the PBX token and the TURN password are run-time
// credentials: they live in memory only.
class PhoneSettingsModel {
public:
    // From the settings answer's "data" object; always gives a model.
    static PhoneSettingsModel fromJson(const Json::Object &map);

    bool enabled() const { return _enabled; }
    bool pbxStatusEnabled() const { return _pbxStatusEnabled; }
    const std::optional<QString> &username() const { return _username; }
    const std::optional<QString> &password() const { return _password; }
    const std::optional<QString> &extension() const { return _extension; }
    const std::optional<QString> &callerId() const { return _callerId; }
    const std::optional<QString> &sipServer() const { return _sipServer; }
    const std::optional<QString> &domain() const { return _domain; }
    const std::optional<QString> &sipUri() const { return _sipUri; }
    const std::optional<QString> &apiBaseUrl() const { return _apiBaseUrl; }
    const std::optional<QString> &pbxApiToken() const { return _pbxApiToken; }
    const std::optional<QString> &turnServer() const { return _turnServer; }
    const std::optional<QString> &turnUsername() const { return _turnUsername; }
    const std::optional<QString> &turnPassword() const { return _turnPassword; }
    const QStringList &pbxMissingFields() const { return _pbxMissingFields; }

    // Enabled, with user name, password, SIP server and domain.
    bool canRegister() const;
    // PBX status enabled, with its base address and token.
    bool hasPbxStatusAccess() const;
    // "PBX live status ready", "PBX live status unavailable" or "Missing a + b".
    QString pbxAccessMessage() const;

private:
    PhoneSettingsModel() = default;

    bool _enabled = false;
    bool _pbxStatusEnabled = false;
    std::optional<QString> _username;
    std::optional<QString> _password;
    std::optional<QString> _extension;
    std::optional<QString> _callerId;
    std::optional<QString> _sipServer;
    std::optional<QString> _domain;
    std::optional<QString> _sipUri;
    std::optional<QString> _apiBaseUrl;
    std::optional<QString> _pbxApiToken;
    std::optional<QString> _turnServer;
    std::optional<QString> _turnUsername;
    std::optional<QString> _turnPassword;
    QStringList _pbxMissingFields;
};
