#pragma once

#include "Api/api_client.h"
#include "modules/calls/models/pbx_live_status_model.h"
#include "modules/calls/models/phone_settings_model.h"
#include "shared/utilities/json.h"
#include "shared/utilities/result.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <initializer_list>
#include <optional>
#include <string_view>

// The client of the backend's phone settings and of the PBX status service.
// It keeps no state: the stored "link" and "token" are read on every call.
class PhoneApiService {
public:
    static constexpr std::chrono::milliseconds settingsTimeout{60000};
    static constexpr std::chrono::milliseconds pbxTimeout{10000};

    // None without a stored link or token (nothing is sent) and for an answer
    // without a "data" object. Fails on a refused status
    // ("Exception: Failed to load phone settings (<status>)"), on a body that
    // is not JSON (the decoder's text) and on a transport failure.
    QCoro::Task<Result<std::optional<PhoneSettingsModel>>> fetchPhoneSettings() const;

    // The PBX snapshot under the settings' own base address, with their PBX
    // token. Expected faults come as empty snapshots ("PBX disabled", the
    // access message, "PBX fetch failed", "PBX invalid response"); fails on a
    // transport failure, a body that is not JSON and a malformed section, and
    // without sending anything when the address is neither https nor http to
    // this computer.
    QCoro::Task<Result<PbxLiveStatusModel>> fetchPbxStatus(PhoneSettingsModel settings) const;

    // A decoded PBX answer as a live snapshot; an answer that is not an
    // object gives "PBX invalid response".
    static Result<PbxLiveStatusModel> parsePbxStatus(const Json::Value &answer);

private:
    using Map = Json::Object;
    using Keys = std::initializer_list<std::string_view>;

    static QString _link();
    static QString _token();
    static HttpHeaders _apiHeaders();

    static std::optional<QString> _readString(const Map &map, Keys keys);
    static qint64 _readInt(const Map &map, Keys keys);
    static QList<Map> _readList(const Json::Value *value);
    static QString _buildCallerLabel(const Map &map);
    static QString _formatDuration(const Json::Value *value);
};
