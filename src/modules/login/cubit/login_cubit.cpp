/*
 * Signs a user in against a list of candidate servers and keeps the form's two toggles. userLogin
 * emits the loading state, fetches the server list, stores it under "links", appends the further
 * addresses and posts the credentials to one base after another until one accepts. The accepting
 * base is kept under "link" and the user's record under keys of its own before the success state
 * goes out, so whoever reacts to that state can read them. A failed sign-in ends in a bar, an
 * error and the error state. In userLogin a check that the holder still exists follows each wait.
 */
#include "modules/login/cubit/login_cubit.h"

#include "Api/api_client.h"
#include "Api/form_body.h"
#include "app_settings.h"
#include "core/translations/app_translations.h"
#include "modules/login/cubit/permission_manager.h"
#include "modules/login/cubit/role_manager.h"
#include "platform/app_session.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "shared/network/network_access.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QRegularExpression>

using namespace std::chrono_literals;

Q_LOGGING_CATEGORY(lcLogin, "orvane.login")

namespace {

// Built on first use, so it is ready whenever a test sets it; while the optional is empty the
// settings' candidates apply.
std::optional<LoginCubit::Candidates> &candidatesOverride()
{
    static std::optional<LoginCubit::Candidates> value;
    return value;
}

// "[a, b]", as the console shows a list.
QString listText(const QStringList &list)
{
    return QLatin1Char('[') + list.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// The messenger of the screen nearest above the context, else the application's.
Messenger *messengerOf(const QObject *context)
{
    // Only direct children are looked at on each level, so a messenger buried in a neighbouring
    // branch is not picked up. A null context skips the loop.
    for (const QObject *object = context; object; object = object->parent()) {
        if (auto *own = object->findChild<Messenger *>(QString(), Qt::FindDirectChildrenOnly))
            return own;
    }
    return nullptr;
}

bool storedFlag(const QString &key, bool fallback)
{
    // A value of another type counts as not stored: a text "false" under "rememberMe" still yields
    // the fallback, true.
    const Json::Value value = CacheHelper::getData(key);
    return value.is_bool() ? value.get_bool() : fallback;
}

} // namespace

LoginCubit::LoginCubit(QObject *parent)
    : Cubit(QStringLiteral("LoginCubit"), QString::fromLatin1(LoginInitialState::name), parent),
      _rememberMe(storedFlag(QStringLiteral("rememberMe"), true))
{
}

LoginCubit *LoginCubit::get(const QObject *context)
{
    return CubitProvider::of<LoginCubit>(context);
}

LoginCubit::Candidates LoginCubit::candidates()
{
    if (candidatesOverride())
        return *candidatesOverride();
    return {QUrl(QString::fromUtf8(AppSettings::serverListUrl)),
            {QString::fromUtf8(AppSettings::extraServer1), QString::fromUtf8(AppSettings::extraServer2)}};
}

void LoginCubit::setCandidatesForTesting(std::optional<Candidates> candidates)
{
    // An empty optional brings the settings' candidates back.
    candidatesOverride() = std::move(candidates);
}

void LoginCubit::_emit(LoginStates next)
{
    // The name is taken before next is moved from, and the signal goes out after _state is
    // replaced, so a slot that calls state() sees the new one.
    _change(QString::fromLatin1(loginStateName(next)));
    _state = std::move(next);
    emit stateChanged(_state);
}

QCoro::Task<QStringList> LoginCubit::getDomains()
{
    // Named first: GCC 12 mishandles temporaries in co_await arguments.
    const QUrl listUrl = candidates().listUrl;
    const HttpHeaders noHeaders;
    const ApiResponse response = co_await ApiClient::get(listUrl, noHeaders, requestTimeout);
    // Both kinds of failure give an empty list instead of an error, so userLogin carries on with
    // the further addresses alone.
    if (!response.answered()) {
        qCDebug(lcLogin).noquote() << "Failed to fetch domains:" << response.error;
        co_return QStringList();
    }
    if (response.status != 200) {
        qCDebug(lcLogin).noquote() << QStringLiteral("Failed to fetch domains. Status: %1, body: %2")
                                          .arg(response.status)
                                          .arg(response.bodyText());
        co_return QStringList();
    }
    // Each of the three line ends splits the text and empty parts are dropped: "a\r\n\r\nb\n"
    // gives the two lines a and b. Spaces around a line stay, as nothing trims them.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = response.bodyText().split(lineEnd, Qt::SkipEmptyParts);
    qCDebug(lcLogin).noquote() << QStringLiteral("Fetched domains (%1): %2").arg(lines.size()).arg(listText(lines));
    co_return lines;
}

QCoro::Task<> LoginCubit::userLogin(QPointer<QObject> context, QString username, QString password)
{
    // The holder can be deleted while a request is under way. This pointer lives in the coroutine
    // and turns null then, so the code can leave before it touches a member.
    const QPointer<LoginCubit> self(this);
    _emit(LoginLoadingState{});

    const QStringList fetched = co_await getDomains();
    if (!self)
        co_return;
    // Saved even when nothing was fetched, so an empty fetch replaces the earlier list rather than
    // falling back on it.
    Json::Array listed;
    for (const QString &line : fetched)
        listed.push_back(Json::fromQString(line));
    co_await StoredList::save(QStringLiteral("links"), std::move(listed));
    if (!self)
        co_return;

    QStringList bases;
    for (const Json::Value &link : StoredList::read(QStringLiteral("links"))) {
        if (link.is_string())
            bases.append(Json::toQString(link.get_string()));
    }
    qCDebug(lcLogin).noquote() << "Login domain list from cache:" << listText(bases);
    bases.append(candidates().further);

    const std::optional<Json::Object> accepted = co_await _tryCandidates(bases, username, password);
    if (!self)
        co_return;
    // Stands when no candidate accepted; it is replaced below when a server accepted but its
    // answer does not fit the model.
    QString failure = QStringLiteral("no server accepted the sign-in");
    if (accepted) {
        Result<LoginModel> answer = LoginModel::fromJson(*accepted);
        if (answer) {
            LoginModel model = std::move(answer).value();
            // _storeUser takes a copy, so the model is still whole when it is moved into the
            // success state.
            co_await _storeUser(model);
            if (!self)
                co_return;
            _emit(LoginSuccessState{std::move(model)});
            co_return;
        }
        failure = QStringLiteral("the answer cannot be read: ") + answer.error();
    }
    // In the case of an unreadable answer, "link" already holds the base of the server that gave
    // it.
    _showErrorMessage(context);
    qCWarning(lcLogin).noquote() << "Login failed:" << failure;
    addError(failure);
    _emit(LoginErrorState{});
}

QCoro::Task<std::optional<Json::Object>> LoginCubit::_tryCandidates(QStringList bases, QString username,
                                                                    QString password)
{
    const HttpHeaders form{FormBody::contentType};
    const QByteArray credentials =
        FormBody::encode({{QStringLiteral("username"), username}, {QStringLiteral("password"), password}});
    for (const QString &base : bases) {
        // The path is appended as it is, so a base has to end with a slash; without one, "api"
        // would run into the host name.
        const QUrl url(base + QStringLiteral("api/login"));
        // Tested before the post, so a base that fails the check never receives the name and
        // password; the loop goes on with the next one.
        if (!carriesCredentialsSafely(url)) {
            qCDebug(lcLogin).noquote() << "Skipping login at" << url.toString()
                                       << "- credentials are sent only over https";
            continue;
        }
        qCDebug(lcLogin).noquote() << "Trying login at:" << url.toString();
        // Candidates are asked one at a time, each with up to 60 s. With the list request before
        // them, three silent servers can hold the loading state for 4 × 60 s, four minutes.
        const ApiResponse response = co_await ApiClient::post(url, form, credentials, requestTimeout);
        if (!response.answered()) {
            qCDebug(lcLogin).noquote() << "Error with link" << base + QLatin1Char(':') << response.error;
            continue;
        }
        qCDebug(lcLogin).noquote() << QStringLiteral("Login response from %1: %2").arg(base).arg(response.status);
        std::optional<Json::Value> decoded = response.json();
        if (!decoded || !decoded->is_object()) {
            qCDebug(lcLogin).noquote() << "Error with link" << base + QLatin1Char(':')
                                       << "the answer is not a JSON object";
            continue;
        }
        const Json::Value *data = decoded->get_object().if_contains("data");
        // Status 200 alone is not acceptance. A 200 with {"data": null} moves on to the next
        // candidate, just as a 401 does.
        if (response.status == 200 && data && !data->is_null()) {
            co_await CacheHelper::saveData(QStringLiteral("link"), Json::fromQString(base));
            // data points into decoded, so it must not be used after this move.
            Json::Object answer = std::move(decoded->get_object());
            co_return answer;
        }
    }
    co_return std::nullopt;
}

QCoro::Task<> LoginCubit::_storeUser(LoginModel answer)
{
    // Without a user record nothing is written, and userLogin still goes on to the success state.
    if (!answer.data)
        co_return;
    // Refers into answer, which the coroutine holds by value, so it stays valid across the waits
    // below.
    const LoginModel::UserData &user = *answer.data;
    // A missing image is stored as an empty text, so the picture of an earlier user does not stay
    // behind.
    co_await CacheHelper::saveData(QStringLiteral("image"), Json::fromQString(user.image.value_or(QString())));
    co_await CacheHelper::saveData(QStringLiteral("current_page"), Json::Value("home"));
    co_await PermissionManager::savePermissions(answer);
    co_await RoleManager::saveRoles(answer);
    co_await HiveService::writeData(QStringLiteral("authUser"), Json::Value(user.record));
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    co_await HiveService::writeData(QStringLiteral("last_sync_time"), Json::fromQString(now));
    if (user.image)
        co_await CacheHelper::saveData(QStringLiteral("image"), Json::fromQString(*user.image));
    const QString organization = user.organizationName.value_or(QStringLiteral("none"));
    co_await CacheHelper::saveData(QStringLiteral("organizationName"), Json::fromQString(organization));
    co_await CacheHelper::saveData(QStringLiteral("username"), Json::fromQString(user.username));
    // A missing phone number is stored as the text "null", a string and not a JSON null.
    const QString phone = user.phone.value_or(QStringLiteral("null"));
    co_await CacheHelper::saveData(QStringLiteral("phone"), Json::fromQString(phone));

    const Json::Value storedLanguage = CacheHelper::getData(QStringLiteral("lang"));
    // True only when the record names a language and it equals the stored one. A record without a
    // language therefore goes on to "en" even when "en" is already stored.
    const bool same =
        user.lang && storedLanguage.is_string() && Json::toQString(storedLanguage.get_string()) == *user.lang;
    if (same)
        co_return;
    const QString language = user.lang.value_or(QStringLiteral("en"));
    co_await CacheHelper::saveData(QStringLiteral("lang"), Json::fromQString(language));
    AppSession::instance().setLocale(language);
    S::load(QLocale(language));
    co_await CacheHelper::saveData(QStringLiteral("username"), Json::fromQString(user.username));
    co_await CacheHelper::saveData(QStringLiteral("onBoarding"), Json::Value(true));
    // The screens after the sign-in read the server's texts in that language too.
    co_await AppTranslations::load(language);
}

SnackBar LoginCubit::failureBar()
{
    SnackBar bar{QStringLiteral("Incorrect username or password."), QColor(0xFFF44336u), 4s};
    bar.closeIcon = true;
    return bar;
}

void LoginCubit::_showErrorMessage(QPointer<QObject> context)
{
    // The context may have been deleted while the requests ran. It is null then, and so is the
    // messenger passed on.
    Messenger::show(messengerOf(context), failureBar());
}

void LoginCubit::changeRememberMe()
{
    // The write is started but not waited for. The new value is computed from the old member, so
    // this line has to stay before the flip; swapped, the old value would be stored.
    CacheHelper::saveData(QStringLiteral("rememberMe"), Json::Value(!_rememberMe));
    _rememberMe = !_rememberMe;
    _emit(changeRememberMeState{});
}

void LoginCubit::changePasswordVisibility()
{
    // Kept in memory only, so a new holder starts with the password hidden.
    _isPassword = !_isPassword;
    _emit(changePasswordVisibilityState{});
}
