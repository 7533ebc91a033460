/*
 * Runs the account operations as coroutines and reports their course through _emit, which stores a
 * state and signals it. Profile update and language change write stored data only after the server
 * accepted them, while logout clears it even when the server refuses. A picture goes from
 * pickImage through openImageEditor into _image, and is uploaded when updateUserData is given its
 * path. The holder can be destroyed during any wait, so operations that go on using it keep a
 * QPointer to it and test that first.
 */
#include "modules/AppCubit/app_cubit.h"

#include "Api/api_client.h"
#include "Api/form_body.h"
#include "generated/l10n.h"
#include "models/user/auth_user.h"
#include "models/user/user_model.h"
#include "platform/app_session.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "shared/local/log_sink.h"
#include "shared/local/manager_queue.h"
#include "shared/network/dio_helper.h"
#include "shared/utilities/messenger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>

#include <array>

Q_LOGGING_CATEGORY(lcAccount, "orvane.account")

using namespace std::chrono_literals;

namespace {

const QString error = QStringLiteral("ERROR");
const QString warning = QStringLiteral("WARNING");

std::optional<QString> storedText(const QString &key)
{
    const Json::Value value = CacheHelper::getData(key);
    if (!value.is_string())
        return std::nullopt;
    return Json::toQString(value.get_string());
}

std::optional<qint64> storedInteger(const QString &key)
{
    const Json::Value value = CacheHelper::getData(key);
    // Only a value held as an integer counts: the text "7" or the number 7.5 gives nothing, the
    // same as a missing key.
    if (!value.is_int64())
        return std::nullopt;
    return value.get_int64();
}

// An empty text is treated like an absent one, so a form field left blank does not overwrite
// anything with an empty value.
bool given(const std::optional<QString> &value)
{
    return value && !value->isEmpty();
}

// Why a call was not accepted, or nothing when the server answered 200.
QString refusalOf(const Result<DioResponse> &answer)
{
    if (!answer)
        return answer.error();
    if (answer.value().statusCode != 200)
        return QStringLiteral("The server answered with status %1").arg(answer.value().statusCode);
    // The empty text stands for acceptance, so callers test isEmpty(). It also tells them that the
    // answer holds a value and that value() may be called.
    return {};
}

QCoro::Task<Json::Object> storedUserRecord()
{
    const QString key = QString::fromLatin1(AuthUser::boxKey.data(), qsizetype(AuthUser::boxKey.size()));
    Json::Value record = co_await HiveService::readData(key);
    // Anything but an object, including a record that was never stored, becomes an empty object,
    // so callers can look up and add keys without a check of their own.
    if (!record.is_object())
        co_return Json::Object();
    co_return std::move(record.get_object());
}

// The form fields of a profile update, in their order. The name, the phone
// and the e-mail address fall back to the stored record's; only text values
// can be form-encoded, so a field with nothing to send is left out.
QList<QPair<QString, QString>> profileFields(const AppCubit::ProfileUpdate &update, const Json::Object &record,
                                             const std::optional<QString> &imageUrl)
{
    QList<QPair<QString, QString>> fields;
    const std::array<std::pair<const char *, const std::optional<QString> *>, 3> withFallback{
        {{"name", &update.name}, {"phone", &update.phone}, {"email", &update.email}}};
    for (const auto &[key, value] : withFallback) {
        // With the name "Ann" given, the phone blank and "555" stored as phone, the form gets
        // name=Ann and phone=555. An e-mail address found in neither place adds no field.
        if (given(*value))
            fields.append({QString::fromLatin1(key), **value});
        else if (const Json::Value *stored = record.if_contains(key); stored && stored->is_string())
            fields.append({QString::fromLatin1(key), Json::toQString(stored->get_string())});
    }
    // These three have no fallback to the stored record: when they are not given, the request does
    // not mention them.
    const std::array<std::pair<const char *, const std::optional<QString> *>, 3> onlyGiven{
        {{"language", &update.language}, {"username", &update.username}, {"password", &update.password}}};
    for (const auto &[key, value] : onlyGiven) {
        if (given(*value))
            fields.append({QString::fromLatin1(key), **value});
    }
    // The text "null" asks for removal and is sent as "unknown". For a file path the uploaded
    // address is sent instead of the path; without an address the field is left out and the other
    // fields still go.
    if (given(update.image)) {
        if (*update.image == QLatin1String("null"))
            fields.append({QStringLiteral("image"), QStringLiteral("unknown")});
        else if (imageUrl)
            fields.append({QStringLiteral("image"), *imageUrl});
    }
    return fields;
}

SnackBar bar(const QString &text, QRgb colour)
{
    return SnackBar{text, QColor::fromRgba(colour), 4s};
}

// Colours are written as alpha, red, green, blue. The leading FF makes them opaque, and it matters
// because bar() uses fromRgba, which keeps the alpha part.
constexpr QRgb red = 0xFFF44336;
constexpr QRgb green = 0xFF4CAF50;

} // namespace

// The name given to the base matches _state, which starts as AppInitialState because that is the
// variant's first alternative. Reordering AppStates would break this match.
AppCubit::AppCubit(AccountUi &ui, QObject *parent)
    : Cubit(QStringLiteral("AppCubit"), QString::fromLatin1(AppInitialState::name), parent), _ui(ui)
{
}

AppCubit *AppCubit::get(const QObject *context)
{
    return CubitProvider::of<AppCubit>(context);
}

void AppCubit::_emit(AppStates next)
{
    _change(appStateName(next));
    // Stored before the signal goes out, so a slot that calls state() sees the state it is being
    // told about.
    _state = next;
    emit stateChanged(_state);
}

QUrl AppCubit::_endpoint(const QString &name)
{
    const std::optional<QString> link = storedText(QStringLiteral("link"));
    // The parts are joined without a separator, so the stored link has to end in a slash itself.
    // Reading it on each call lets a changed link take effect with the next request.
    return link && !link->isEmpty() ? QUrl(*link + QStringLiteral("api/") + name) : QUrl();
}

// Path and token are taken by value because the coroutine goes on after the caller's expression
// has ended. After the wait it uses only locals and static functions, so it needs no check that
// the holder still exists.
QCoro::Task<std::optional<QString>> AppCubit::_uploadImage(QString path, QString token)
{
    const HttpHeaders headers{ApiHeaders::authorization(token)};
    const ApiResponse response =
        co_await ApiClient::uploadFile(_endpoint(QStringLiteral("upload-image")), headers, path, "image");
    if (!response.answered()) {
        LogSink::write(QStringLiteral("❌ Exception during image upload: ") + response.error, error);
        co_return std::nullopt;
    }
    if (response.status != 200) {
        LogSink::write(QStringLiteral("❌ Image upload failed. Status code: %1\nResponse: ").arg(response.status) +
                           response.bodyText(),
                       error);
        co_return std::nullopt;
    }
    const std::optional<Json::Value> decoded = response.json();
    if (!decoded || !decoded->is_object()) {
        LogSink::write(QStringLiteral("❌ Exception during image upload: the answer is not a JSON object"), error);
        co_return std::nullopt;
    }
    // A missing "imageUrl", or one that is not a text, leaves the result empty although the status
    // was 200. The caller then treats the picture as not uploaded.
    const Json::Value *address = decoded->get_object().if_contains("imageUrl");
    std::optional<QString> imageUrl;
    if (address && address->is_string())
        imageUrl = Json::toQString(address->get_string());
    LogSink::write(QStringLiteral("✅ Image uploaded successfully: ") + imageUrl.value_or(QStringLiteral("null")),
                   QStringLiteral("INFO"));
    co_return imageUrl;
}

QCoro::Task<bool> AppCubit::updateUserData(ProfileUpdate update)
{
    // Becomes null when the holder is destroyed. Each co_await below is followed by a test of it,
    // and a new wait needs the same test before _emit or a member is used.
    const QPointer<AppCubit> self(this);
    const std::optional<QString> token = storedText(QStringLiteral("token"));
    const std::optional<qint64> id = storedInteger(QStringLiteral("id"));

    std::optional<QString> imageUrl;
    if (given(update.image) && *update.image != QLatin1String("null")) {
        if (!QFileInfo::exists(*update.image)) {
            LogSink::write(QStringLiteral("❌ File does not exist: ") + *update.image, error);
            // The profile screen waits for an outcome: a missing file is a failed update.
            _emit(AppErrorUpdateUserState{});
            co_return false;
        }
        // The upload comes first because the form carries the address it returns. An empty result
        // does not stop the update: the other fields are still sent, and _image keeps the picture
        // for a later save.
        imageUrl = co_await _uploadImage(*update.image, token.value_or(QString()));
        if (!self)
            co_return false;
    }

    if (!id || !token) {
        LogSink::write(QStringLiteral("❌ Missing user ID or token"), error);
        _emit(AppErrorUpdateUserState{});
        co_return false;
    }

    const Json::Object record = co_await storedUserRecord();
    if (!self)
        co_return false;
    // Only text values can be form-encoded: a field with nothing to send is left out.
    const QList<QPair<QString, QString>> fields = profileFields(update, record, imageUrl);

    const HttpHeaders headers{ApiHeaders::acceptJson, ApiHeaders::authorization(*token), FormBody::contentType};
    // The id travels in the query and not in the form: id 7 gives "updateUserProfile?id=7" after
    // the "api/" part.
    const QUrl url = _endpoint(QStringLiteral("updateUserProfile?id=%1").arg(*id));
    const ApiResponse response = co_await ApiClient::post(url, headers, FormBody::encode(fields));
    if (!self)
        co_return false;
    if (!response.answered()) {
        LogSink::write(QStringLiteral("❌ Exception while updating user: ") + response.error, error);
        _emit(AppErrorUpdateUserState{});
        co_return false;
    }
    if (response.status != 200) {
        LogSink::write(QStringLiteral("❌ Failed to update user: ") + response.bodyText(), error);
        _emit(AppErrorUpdateUserState{});
        co_return false;
    }
    const std::optional<Json::Value> decoded = response.json();
    // Status 200 alone is not enough: the body must also parse as a UserModel. Its contents are
    // not used further; what gets stored below are the values that were sent.
    const Result<UserModel> answer = decoded && decoded->is_object()
                                         ? UserModel::fromJson(decoded->get_object())
                                         : Result<UserModel>(Error{QStringLiteral("the answer is not a JSON object")});
    if (!answer) {
        LogSink::write(QStringLiteral("❌ Exception while updating user: ") + answer.error(), error);
        _emit(AppErrorUpdateUserState{});
        co_return false;
    }

    // The record is read again because it may have changed while the request was under way.
    // Writing back the earlier copy would undo such a change in keys this update did not send.
    Json::Object updated = co_await storedUserRecord();
    if (!self)
        co_return false;
    for (const auto &[key, value] : fields) {
        // The password goes to the server only; without this skip it would end up in both the
        // stored record and the cache.
        if (key == QLatin1String("password"))
            continue;
        updated[key.toStdString()] = Json::fromQString(value);
        CacheHelper::saveData(key, Json::fromQString(value));
    }
    const QString recordKey = QString::fromLatin1(AuthUser::boxKey.data(), qsizetype(AuthUser::boxKey.size()));
    co_await HiveService::writeData(recordKey, std::move(updated));
    if (!self)
        co_return false;
    // The picture is on the server now: a later save does not send it again.
    if (imageUrl && _image == update.image)
        _image.reset();
    _emit(AppSuccessUpdateUserState{});
    co_return true;
}

QCoro::Task<> AppCubit::pickImage(QPointer<QObject> context)
{
    const QPointer<AppCubit> self(this);
    const std::optional<QString> path = co_await _ui.choosePicture(context);
    if (!self)
        co_return;
    if (!path) {
        LogSink::write(QStringLiteral("❌ No image selected"), warning);
        co_return;
    }
    const QFileInfo file(*path);
    if (!file.isFile()) {
        LogSink::write(QStringLiteral("❌ Error picking image: the file cannot be read: ") + *path, error);
        co_return;
    }
    // The limit itself is allowed: 2000000 bytes pass, 2000001 are refused. The test comes before
    // _image is set, so a refused file leaves the earlier choice in place.
    if (file.size() > maxPictureBytes) {
        LogSink::write(QStringLiteral("❌ Image too large (>2MB)"), warning);
        Messenger::show(nullptr, bar(QStringLiteral("Image is too large. Please select an image less than 2MB."), red));
        co_return;
    }
    // Set before the editor opens, so the unedited picture remains the choice when the editor is
    // left without finishing or fails.
    _image = *path;
    _ui.showProcessing(context);
    // The processing dialog stays up for the whole edit. openImageEditor returns normally on
    // failure too, so closeProcessing is reached in each of its outcomes while the holder exists.
    co_await openImageEditor(*path, context);
    if (!self)
        co_return;
    _ui.closeProcessing();
}

QCoro::Task<> AppCubit::openImageEditor(QString path, QPointer<QObject> context)
{
    const QPointer<AppCubit> self(this);
    const Result<std::optional<QByteArray>> edited = co_await _ui.editPicture(path, context);
    if (!self)
        co_return;
    const auto failed = [](const QString &reason) {
        LogSink::write(QStringLiteral("❌ Error opening image editor: ") + reason, error);
        Messenger::show(nullptr, bar(QStringLiteral("Error processing image."), red));
    };
    if (!edited) {
        failed(edited.error());
        co_return;
    }
    // Two layers are unpacked here: the Result says whether editing failed, the optional inside it
    // whether the user finished. Leaving the editor is not an error and shows no message.
    if (!edited.value()) {
        LogSink::write(QStringLiteral("⚠️ No changes were made to the image."), warning);
        co_return;
    }
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString target = folder + QStringLiteral("/edited_image.jpg");
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // write leaves an earlier edited picture whole.
    QSaveFile out(target);
    // The order matters: the folder must exist before the file is opened, and the permissions are
    // narrowed to the owner before any bytes are written. A short write counts as a failure.
    if (!QDir().mkpath(folder) || !out.open(QIODevice::WriteOnly) ||
        !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        out.write(*edited.value()) != edited.value()->size() || !out.commit()) {
        failed(out.errorString());
        co_return;
    }
    // The file name is fixed, so each edit replaces the last one and image() returns the same path
    // although the content differs.
    _image = target;
    Messenger::show(nullptr, bar(QStringLiteral("Image edited Successfully"), green));
}

void AppCubit::changePasswordVisibility()
{
    _isPassword = !_isPassword;
    _emit(changePasswordVisibilityState{});
}

void AppCubit::deleteUser(QPointer<QObject> context)
{
    // The returned task is dropped, which does not cancel it. The coroutine starts at once, so the
    // loading state is emitted before deleteUser returns.
    _deleteUser(std::move(context));
}

QCoro::Task<> AppCubit::_deleteUser(QPointer<QObject> context)
{
    const QPointer<AppCubit> self(this);
    _emit(AppLoadingDeleteUserState{});
    Json::Object data{{"id", CacheHelper::getData(QStringLiteral("id"))}};
    const QString token = AppSession::instance().token().value_or(QString());
    const Result<DioResponse> answer =
        co_await DioHelper::postData(QStringLiteral("deleteUser"), std::move(data), token);
    if (!self)
        co_return;
    // Only an accepted deletion signs the user out: a refusal (401, 403,
    // 422 …) keeps the account and the session.
    QString failure = refusalOf(answer);
    if (failure.isEmpty()) {
        // Reached only with an empty failure, so the answer holds a value. A body that is no
        // object or does not parse as a UserModel counts as a failed deletion, and the user stays
        // signed in.
        if (!answer.value().data.is_object())
            failure = QStringLiteral("The answer is not a JSON object");
        else if (const Result<UserModel> account = UserModel::fromJson(answer.value().data.get_object()); !account)
            failure = account.error();
    }
    if (!failure.isEmpty()) {
        qCWarning(lcAccount).noquote() << failure;
        _emit(AppErrorDeleteUserState{});
        co_return;
    }
    _emit(AppSuccessDeleteUserState{});
    _ui.signOut(context);
}

QCoro::Task<bool> AppCubit::changeLanguageServer(QString code)
{
    const QPointer<AppCubit> self(this);
    _emit(AppLoadingChangeLanguageServerState{});
    Json::Object data{{"lang", Json::fromQString(code)}};
    const QString token = AppSession::instance().token().value_or(QString());
    const Result<DioResponse> answer =
        co_await DioHelper::postData(QStringLiteral("updateLang"), std::move(data), token);
    if (!self)
        co_return false;
    // Only an accepted change applies the language.
    const QString failure = refusalOf(answer);
    if (!failure.isEmpty()) {
        qCWarning(lcAccount).noquote() << "ERROR changeLanguageServer" << failure;
        _emit(AppErrorChangeLanguageServerState{});
        co_return false;
    }
    // The language is saved, set in the session and loaded before the success state is emitted, so
    // a listener that rebuilds its texts on that state already gets the new language.
    CacheHelper::saveData(QStringLiteral("lang"), Json::fromQString(code));
    AppSession::instance().setLocale(code);
    S::load(QLocale(code));
    _emit(AppSuccessChangeLanguageServerState{});
    co_return true;
}

QCoro::Task<> AppCubit::logout(QPointer<QObject> context)
{
    const QPointer<AppCubit> self(this);
    AppSession &session = AppSession::instance();
    session.setNotificationCount(0);
    session.notifications() = Json::Array();
    _emit(AppLoadingLogoutUserState{});

    // Copied before the clean-up below, which empties the cache they come from. Later reads would
    // find nothing to send or to restore.
    const std::optional<QString> link = storedText(QStringLiteral("link"));
    const std::optional<QString> token = storedText(QStringLiteral("token"));
    const std::optional<QString> organizationLogo = storedText(QStringLiteral("organizationLogo"));
    const std::optional<QString> organizationName = storedText(QStringLiteral("organizationName"));

    if (!token || !link) {
        LogSink::write(QStringLiteral("⚠️ Missing token or link during logout"), QStringLiteral("WARN"));
        _emit(AppErrorLogoutUserState{});
    } else {
        const HttpHeaders headers{ApiHeaders::json, ApiHeaders::authorization(*token)};
        const QUrl url(*link + QStringLiteral("api/logout"));
        const ApiResponse response = co_await ApiClient::post(url, headers, QByteArray());
        if (!self)
            co_return;
        // None of the three outcomes returns early: a failed request is logged and reported as a
        // state, then the local data is cleared as after a success.
        if (!response.answered()) {
            LogSink::write(QStringLiteral("❌ Exception during logout: ") + response.error, error);
            _emit(AppErrorLogoutUserState{});
        } else if (response.status != 200) {
            LogSink::write(QStringLiteral("❌ Logout failed: ") + _parseError(response.bodyText()), error);
            _emit(AppErrorLogoutUserState{});
        } else {
            _emit(AppSuccessLogoutUserState{});
        }
    }

    // From here to the test of self only static functions and locals are used, so a clean-up once
    // begun runs to its end even if the holder is destroyed meanwhile.
    co_await HiveService::deleteAllData();
    co_await CacheHelper::clearData();
    co_await QueueSystem::clearAll();
    // What survives a logout: the server address and the organisation's name and logo.
    QList<QPair<QString, QString>> kept;
    if (organizationLogo)
        kept.append({QStringLiteral("organizationLogo"), *organizationLogo});
    if (link)
        kept.append({QStringLiteral("link"), *link});
    if (organizationName)
        kept.append({QStringLiteral("organizationName"), *organizationName});
    // Must follow clearData, which would otherwise wipe these values again. Values that were not
    // stored before are not created.
    for (const auto &[key, value] : kept) {
        Json::Value text = Json::fromQString(value);
        co_await CacheHelper::saveData(key, std::move(text));
    }
    if (!self)
        co_return;
    _ui.signOut(context);
}

QString AppCubit::_parseError(const QString &body)
{
    // {"message":"Expired"} gives Expired, while {"message":5} or a body that is not JSON comes
    // back unchanged, so the log line keeps whatever the server sent.
    const std::optional<Json::Value> decoded = Json::parse(body.toUtf8());
    if (!decoded || !decoded->is_object())
        return body;
    const Json::Value *message = decoded->get_object().if_contains("message");
    if (!message || !message->is_string())
        return body;
    return Json::toQString(message->get_string());
}
