/*
 * Reads the phone settings from the backend and a live snapshot from the PBX, and turns loosely
 * shaped JSON into typed models. The stored link and token serve the settings request, while the
 * PBX request takes its address and token from the settings passed in, so the settings have to be
 * fetched first. A decoded PBX answer goes through parsePbxStatus(), which walks organizations and
 * their entries with tolerant readers that try several key names in order. Errors travel as Result
 * values, and some expected PBX faults come back as empty snapshots with a message instead.
 */
#include "modules/calls/services/phone_api_service.h"

#include "shared/local/cache_helper.h"
#include "shared/network/network_access.h"

#include <QUrl>

namespace {

// A stored value that is not a string reads as empty, and fetchPhoneSettings() treats an empty
// link or token as not set.
QString storedText(const QString &key)
{
    const Json::Value value = CacheHelper::getData(key);
    return value.is_string() ? Json::toQString(value.get_string()) : QString();
}

QString textForm(const Json::Value &value)
{
    return QString::fromStdString(Json::mapText(value));
}

// A whole decimal number, optionally signed.
std::optional<qint64> wholeNumber(const QString &text)
{
    // The flag turns false for empty text, stray characters and numbers beyond 64 bits: " -3 "
    // gives -3, while "1.5" and "" give none.
    bool ok = false;
    const qint64 number = text.trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

// A section the answer is read through: absent (or null) reads as empty,
// anything but an object is a malformed answer.
Result<const Json::Object *> section(const Json::Object &answer, std::string_view key)
{
    // The pointer handed back leads into the answer itself, so the answer must outlive each use of
    // the section.
    const Json::Value *value = answer.if_contains(key);
    if (!value || value->is_null())
        return static_cast<const Json::Object *>(nullptr);
    if (!value->is_object())
        return Error{QStringLiteral("PBX section \"%1\" is not an object")
                         .arg(QLatin1String(key.data(), qsizetype(key.size())))};
    return &value->get_object();
}

// Passes a null section through, so a missing section and a missing key look the same to
// _readList(), which makes an empty list of both.
const Json::Value *member(const Json::Object *object, std::string_view key)
{
    return object ? object->if_contains(key) : nullptr;
}

} // namespace

QString PhoneApiService::_link()
{
    return storedText(QStringLiteral("link"));
}

QString PhoneApiService::_token()
{
    return storedText(QStringLiteral("token"));
}

HttpHeaders PhoneApiService::_apiHeaders()
{
    return {ApiHeaders::acceptJson, ApiHeaders::authorization(_token())};
}

// A missing link, a 204 and an answer without "data" are successes holding nothing. The caller can
// thus tell "no phone for this user" from a failed request, which comes as an Error.
QCoro::Task<Result<std::optional<PhoneSettingsModel>>> PhoneApiService::fetchPhoneSettings() const
{
    using Answer = Result<std::optional<PhoneSettingsModel>>;
    // The path is appended as is, so the stored link has to end with a slash.
    const QString link = _link();
    if (link.isEmpty() || _token().isEmpty())
        co_return Answer(std::nullopt);
    const ApiResponse response =
        co_await ApiClient::get(QUrl(link + QStringLiteral("api/getPhoneSettings")), _apiHeaders(), settingsTimeout);
    if (!response.answered())
        co_return Error{response.error};
    if (!response.is2xx())
        co_return Error{QStringLiteral("Exception: Failed to load phone settings (%1)").arg(response.status)};
    // No content: nothing to read, as for an answer without "data".
    if (response.status == 204)
        co_return Answer(std::nullopt);
    const Json::Parsed decoded = Json::parseWithError(response.body);
    if (!decoded.value)
        co_return Error{QString::fromStdString(decoded.error)};
    // An answer that is valid JSON but not an object, such as a list, also ends as "no settings"
    // and not as an error.
    const Json::Object *data = decoded.value->is_object() ? Json::object(decoded.value->get_object(), "data") : nullptr;
    if (!data)
        co_return Answer(std::nullopt);
    co_return Answer(PhoneSettingsModel::fromJson(*data));
}

// The settings are taken by value because the coroutine still needs them after it was suspended,
// when the caller's copy may be gone.
QCoro::Task<Result<PbxLiveStatusModel>> PhoneApiService::fetchPbxStatus(PhoneSettingsModel settings) const
{
    if (!settings.pbxStatusEnabled())
        co_return PbxLiveStatusModel::empty(QStringLiteral("PBX disabled"));
    // This check has to stay ahead of the dereferences of apiBaseUrl() and pbxApiToken() below,
    // which have no guard of their own.
    if (!settings.hasPbxStatusAccess())
        co_return PbxLiveStatusModel::empty(settings.pbxAccessMessage());
    // The PBX gets its own token, never the backend's.
    const QUrl url(*settings.apiBaseUrl() + QStringLiteral("/api/dev-orvane/organization-status"));
    // Tested before the headers are built and the request is made, so on a refusal the token never
    // leaves this method.
    if (!carriesCredentialsSafely(url))
        co_return Error{QStringLiteral("The PBX status address is not https; its token was not sent")};
    const HttpHeaders headers{ApiHeaders::acceptJson, ApiHeaders::authorization(*settings.pbxApiToken())};
    const ApiResponse response = co_await ApiClient::get(url, headers, pbxTimeout);
    if (!response.answered())
        co_return Error{response.error};
    // A refused status is a successful Result with an empty snapshot, unlike in
    // fetchPhoneSettings(). PhoneService therefore shows the snapshot's message and leaves its own
    // status text alone.
    if (!response.is2xx())
        co_return PbxLiveStatusModel::empty(QStringLiteral("PBX fetch failed"));
    const Json::Parsed decoded = Json::parseWithError(response.body);
    if (!decoded.value)
        co_return Error{QString::fromStdString(decoded.error)};
    co_return parsePbxStatus(*decoded.value);
}

// Reads extensions, then queues, then parked calls. Missing sections leave their lists empty, but
// one section of the wrong type fails the whole answer and the part already read is dropped, so no
// half-filled snapshot is returned as live.
Result<PbxLiveStatusModel> PhoneApiService::parsePbxStatus(const Json::Value &answer)
{
    if (!answer.is_object())
        return PbxLiveStatusModel::empty(QStringLiteral("PBX invalid response"));
    const Json::Object &root = answer.get_object();
    PbxLiveStatusModel model;
    model.isLive = true;
    model.message = QStringLiteral("Live");

    const Result<const Json::Object *> extensions = section(root, "extensions_status");
    if (!extensions)
        return Error{extensions.error()};
    for (const Map &organization : _readList(member(extensions.value(), "organizations"))) {
        for (const Map &entry : _readList(organization.if_contains("extensions"))) {
            // An entry without an extension number is skipped, since nothing could identify it.
            // The other fields have fallbacks or may stay empty.
            std::optional<QString> number = _readString(entry, {"ext_num", "extension"});
            if (!number)
                continue;
            PbxExtensionStatus status;
            status.extension = std::move(*number);
            status.state = PbxExtensionStatus::normalizeState(
                _readString(entry, {"status", "state", "extension_state"}).value_or(QStringLiteral("unknown")));
            status.employeeName = _readString(entry, {"employee_name", "username", "name"});
            model.extensions.append(std::move(status));
        }
    }

    const Result<const Json::Object *> fifo = section(root, "fifo_calls");
    if (!fifo)
        return Error{fifo.error()};
    for (const Map &organization : _readList(member(fifo.value(), "organizations"))) {
        for (const Map &entry : _readList(organization.if_contains("queues"))) {
            PbxQueueStatus queue;
            queue.name = _readString(entry, {"ring_group_name", "queue_name"}).value_or(QStringLiteral("Queue"));
            queue.ringNumber = _readString(entry, {"ring_number"});
            // Queues are kept even without a waiting call, so an idle queue still appears in the
            // snapshot.
            for (const Map &waiting : _readList(entry.if_contains("calls"))) {
                PbxQueueCall call;
                call.callerName =
                    _readString(waiting, {"caller_id_name", "caller_name"}).value_or(QStringLiteral("Unknown"));
                call.callerNumber =
                    _readString(waiting, {"caller_id_number", "caller_number"}).value_or(QStringLiteral("-"));
                // Without a readable number the wait is 0, not "unknown".
                call.waitSeconds = _readInt(waiting, {"wait_seconds"});
                queue.calls.append(std::move(call));
            }
            model.queues.append(std::move(queue));
        }
    }

    const Result<const Json::Object *> parked = section(root, "parked_calls");
    if (!parked)
        return Error{parked.error()};
    const Result<const Json::Object *> callPark = section(root, "call_park");
    if (!callPark)
        return Error{callPark.error()};
    const Result<const Json::Object *> parkingLot = section(root, "parking_lot");
    if (!parkingLot)
        return Error{parkingLot.error()};
    // Parked calls may come under any of three sections, so the organizations of all three are
    // gathered into one list before any call is read.
    QList<Map> organizations;
    for (const Json::Object *source : {parked.value(), callPark.value(), parkingLot.value()})
        organizations.append(_readList(member(source, "organizations")));
    // When no section lists an organization, the calls may sit directly in the sections. They are
    // wrapped in one made-up organization under "parked_calls", so the loop below handles both
    // shapes. With no calls at all that organization is empty and adds nothing.
    if (organizations.isEmpty()) {
        Json::Array joined;
        for (const QList<Map> &list :
             {_readList(member(parked.value(), "calls")), _readList(member(parked.value(), "slots")),
              _readList(member(callPark.value(), "calls"))}) {
            for (const Map &entry : list)
                joined.push_back(entry);
        }
        organizations.append(Map{{"parked_calls", std::move(joined)}});
    }
    for (const Map &organization : organizations) {
        QList<Map> calls;
        // Only the first key that yields entries is used for an organization; the lists are not
        // merged. An empty "parked_calls" therefore does not hide a filled "calls".
        for (std::string_view key : {"parked_calls", "calls", "parking_slots"}) {
            calls = _readList(organization.if_contains(key));
            if (!calls.isEmpty())
                break;
        }
        if (calls.isEmpty())
            calls = _readList(organization.if_contains("slots"));
        for (const Map &entry : calls) {
            PbxParkedCall call;
            call.slot =
                _readString(entry, {"parking_slot", "park_slot", "slot", "orbit", "parking_orbit", "destination"})
                    .value_or(QStringLiteral("-"));
            call.callerLabel = _buildCallerLabel(entry);
            call.parkedBy =
                _readString(entry, {"parked_by", "parked_by_name", "parked_by_extension", "parked_by_user", "operator"})
                    .value_or(QStringLiteral("-"));
            // The raw value is kept, not its text, because _formatDuration() decides between a
            // count of seconds and ready-made text. The search stops at the first value that is
            // not null.
            const Json::Value *duration = nullptr;
            for (std::string_view key : {"parked_for", "parked_for_seconds", "parked_seconds", "duration",
                                         "duration_seconds", "age", "age_seconds"}) {
                const Json::Value *value = entry.if_contains(key);
                if (value && !value->is_null()) {
                    duration = value;
                    break;
                }
            }
            call.duration = _formatDuration(duration);
            model.parkedCalls.append(std::move(call));
        }
    }
    return model;
}

// The order of the keys is their priority. Null and blank values count as absent, so {"status": "
// ", "state": "busy"} read with those two keys gives "busy". Values that are not strings are read
// through their text form.
std::optional<QString> PhoneApiService::_readString(const Map &map, Keys keys)
{
    for (std::string_view key : keys) {
        const Json::Value *value = map.if_contains(key);
        if (!value || value->is_null())
            continue;
        QString text = textForm(*value).trimmed();
        if (!text.isEmpty())
            return text;
    }
    return std::nullopt;
}

// Accepts a JSON integer or text holding a whole number, so 42 and "42" both give 42. A value that
// cannot be read moves on to the next key, and 0 is the result when none fits.
qint64 PhoneApiService::_readInt(const Map &map, Keys keys)
{
    for (std::string_view key : keys) {
        const Json::Value *value = map.if_contains(key);
        if (!value)
            continue;
        if (value->is_int64())
            return value->get_int64();
        // Null becomes empty text here, which wholeNumber() rejects, so it falls through to the
        // next key.
        if (const std::optional<qint64> number = wholeNumber(value->is_null() ? QString() : textForm(*value)))
            return *number;
    }
    return 0;
}

// Elements that are not objects are dropped, and a value that is no array gives an empty list. The
// objects are copied into the list, so callers may loop over the returned temporary.
QList<PhoneApiService::Map> PhoneApiService::_readList(const Json::Value *value)
{
    QList<Map> list;
    if (!value || !value->is_array())
        return list;
    for (const Json::Value &element : value->get_array()) {
        if (element.is_object())
            list.append(element.get_object());
    }
    return list;
}

// Gives "Anna (201)" for a name and a different number. When both are equal the text appears once,
// as in "201" instead of "201 (201)".
QString PhoneApiService::_buildCallerLabel(const Map &map)
{
    const QString name = _readString(map, {"caller_id_name", "caller_name"}).value_or(QString());
    const QString number = _readString(map, {"caller_id_number", "caller_number", "from"}).value_or(QString());
    if (!name.isEmpty() && !number.isEmpty() && name != number)
        return name + QStringLiteral(" (") + number + QLatin1Char(')');
    if (!name.isEmpty())
        return name;
    if (!number.isEmpty())
        return number;
    return QStringLiteral("Unknown");
}

// Whole numbers are taken as seconds: 3725 is 1 hour, 2 minutes (125 / 60) and 5 seconds, giving
// "1h 2m 5s"; 125 gives "2m 5s" and 45 gives "45s".
QString PhoneApiService::_formatDuration(const Json::Value *value)
{
    if (!value || value->is_null())
        return QStringLiteral("-");
    const QString text = textForm(*value);
    if (text.trimmed().isEmpty())
        return QStringLiteral("-");
    const std::optional<qint64> number = wholeNumber(text);
    // Text that is not a whole number, such as "02:15", is taken as already formatted and passed
    // on unchanged.
    if (!number)
        return text;
    const qint64 hours = *number / 3600;
    const qint64 minutes = (*number % 3600) / 60;
    const qint64 seconds = *number % 60;
    // Once there are hours the minutes are shown even when zero, so 3600 reads "1h 0m 0s".
    if (hours >= 1)
        return QStringLiteral("%1h %2m %3s").arg(hours).arg(minutes).arg(seconds);
    if (minutes >= 1)
        return QStringLiteral("%1m %2s").arg(minutes).arg(seconds);
    return QStringLiteral("%1s").arg(seconds);
}
