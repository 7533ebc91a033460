// The account state holder and its second HTTP client against the stand-in backend.
#include "modules/AppCubit/app_cubit.h"
#include "modules/login/cubit/login_cubit.h"
#include "modules/login/login_screen.h"
#include "platform/account_screens.h"
#include "platform/app_session.h"
#include "platform/navigator.h"
#include "shared/local/box_database.h"
#include "shared/local/manager_queue.h"
#include "shared/network/dio_helper.h"
#include "support/account_test_helpers.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace std::chrono_literals;

// Drives the account holder through its public calls and checks what leaves it: emitted states,
// recorded HTTP requests, stored values, log lines and message bars. Before a test runs, init()
// starts the backend and seeds the cache, the user record and the session; a test then scripts
// answers, calls makeCubit() and awaits or polls the call. The stored token and the session token
// differ on purpose, so a request's Authorization header shows which one a call used. A recording
// fake replaces the screens except in the navigation test. Cache, boxes, queue and session are
// shared by the whole process, which is why they are reset around the tests. ScriptedAnswer is
// registered as a metatype because it travels through data columns and QFETCH.
Q_DECLARE_METATYPE(ScriptedAnswer)

namespace {

// Stands in for the screens: records what the holder asks and answers as told.
class RecordingAccountUi : public AccountUi {
public:
    // Only counts the call. Whatever the logout test finds cleared was therefore cleared by the
    // holder itself, not by the screens.
    void signOut(QPointer<QObject>) override { ++signOuts; }
    QCoro::Task<std::optional<QString>> choosePicture(QPointer<QObject>) override
    {
        // An empty optional plays a user who closes the chooser without picking anything.
        co_return std::optional<QString>(picture);
    }
    void showProcessing(QPointer<QObject>) override
    {
        ++processingShown;
        // showProcessing() and closeProcessing() toggle this flag, so a test can tell both that
        // the indicator was shown and that it was not left open.
        processingOpen = true;
    }
    void closeProcessing() override { processingOpen = false; }
    QCoro::Task<Result<std::optional<QByteArray>>> editPicture(QString path, QPointer<QObject>) override
    {
        edited.append(path);
        // Samples the indicator at the moment the editor is asked for. This proves the order of
        // the two calls, which the final value of processingOpen could not.
        editedWhileProcessing = processingOpen;
        co_return Result<std::optional<QByteArray>>(editorAnswer);
    }

    int signOuts = 0;
    std::optional<QString> picture;
    int processingShown = 0;
    bool processingOpen = false;
    bool editedWhileProcessing = false;
    QStringList edited;
    // Three outcomes can be set here: an Error for a picture that cannot be read, an empty
    // optional for an editor left without finishing, and bytes for an edited picture. The default
    // is the second one, so a test that sets nothing gets no edited file.
    Result<std::optional<QByteArray>> editorAnswer = std::optional<QByteArray>();
};

} // namespace

// Qt Test runs the private slots in declaration order and calls a slot's _data partner first to
// fill its table. init() and cleanup() run around every row, not just once per function. The
// helpers sit under plain private, so they are not taken for tests.
class TestAppCubit : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void logoutClearsEverythingButTheServerAndOrganisation_data();
    void logoutClearsEverythingButTheServerAndOrganisation();
    void logoutLeadsToTheSignInScreenAndEndsTheSession();

    void deleteUserSignsOutOnlyWhenAccepted_data();
    void deleteUserSignsOutOnlyWhenAccepted();
    void changeLanguageAppliesOnlyAnAcceptedChange_data();
    void changeLanguageAppliesOnlyAnAcceptedChange();

    void profileUpdateWithOnlyAPasswordStoresNoPassword();
    void profileUpdateRemovingThePicture();
    void profileUpdateUploadsThePictureFirst();
    void profileUpdateAfterARefusedUpload();
    void profileUpdateFailures_data();
    void profileUpdateFailures();
    void callsGoToTheServerStoredAtTheirMoment();
    void accountCallsGoToTheServerSignedInTo();
    void tokenFollowsNoRedirectToAnotherHost();
    void pickedPictureIsForgottenOnceSent_data();
    void pickedPictureIsForgottenOnceSent();

    void pickImageChecksTheSize_data();
    void pickImageChecksTheSize();
    void editedPictureIsWrittenToTheDocumentsFolder();
    void editorLeftOrFailing_data();
    void editorLeftOrFailing();

    void passwordVisibilityFlips();
    void parseError_data();
    void parseError();

private:
    void store(const QString &key, Json::Value value);
    void makeCubit();
    QStringList states() const { return _states; }
    Json::Object record();

    ApiFixture _api;
    std::unique_ptr<RecordingAccountUi> _ui;
    // Built from *_ui and declared after it, so it is destroyed first if cleanup() has not already
    // dropped it.
    std::unique_ptr<AppCubit> _cubit;
    QStringList _states;
    QString _documents;
};

// The order matters: the backend must be up before its address can be read, and the session is
// reset before the new token is put into it.
void TestAppCubit::init()
{
    // "tok-1" is the stored token, used by logout and profile updates; "tok-mem", set below in the
    // session, is the one deleteUser and changeLanguageServer send.
    QVERIFY(_api.setUp(QStringLiteral("tok-1")));
    _documents = _api.boxFolder();
    QCoro::waitFor(QueueSystem::resetForTesting());
    AppSession::instance().resetForTesting();
    _ui = std::make_unique<RecordingAccountUi>();
    _states.clear();

    const QString link = _api.server->baseUrl().toString();
    store(QStringLiteral("id"), 5);
    store(QStringLiteral("lang"), "en");
    AppSession::instance().setToken(QStringLiteral("tok-mem"));
    // The link is joined to "api/" as plain text, so it has to end in a slash. This points the
    // shared client at the first server; one test later checks that a sign-in moves it.
    DioHelper(link + QStringLiteral("api/")).init();
    // The name, phone and email here are what a profile update falls back to for fields left
    // unset. "extra" is a field no update sends, kept to show that saving a profile does not drop
    // unknown fields.
    QCoro::waitFor(HiveService::writeData(
        QStringLiteral("authUser"),
        parsed(R"({"id":5,"name":"Dana","email":"dana@example.com","phone":"+1 416","image":"u/5.png","extra":1})")));
}

void TestAppCubit::cleanup()
{
    // The holder goes first, then the events still posted are delivered, and only then are the
    // queue and the backend taken down. Tearing down the backend earlier would let late events run
    // against a server that is gone.
    _cubit.reset();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCoro::waitFor(QueueSystem::resetForTesting());
    _api.tearDown();
    AppSession::instance().resetForTesting();
}

void TestAppCubit::store(const QString &key, Json::Value value)
{
    // A failing QVERIFY returns from this helper only. The test is marked as failed, but its body
    // goes on after the call.
    QVERIFY(QCoro::waitFor(CacheHelper::saveData(key, std::move(value))));
}

// Call it after the test has scripted its answers and prepared the stored values. States are
// recorded from the connection onwards, so anything emitted inside the constructor would not be
// seen.
void TestAppCubit::makeCubit()
{
    _cubit = std::make_unique<AppCubit>(*_ui);
    // The name is taken at once, so _states keeps plain text and does not depend on the state
    // object living on.
    connect(_cubit.get(), &AppCubit::stateChanged, this,
            [this](const AppStates &state) { _states.append(appStateName(state)); });
}

// Reads the record from the box again on each call, so it shows what was really stored. A missing
// record, or one that is not an object, comes back as an empty object.
Json::Object TestAppCubit::record()
{
    Json::Value value = QCoro::waitFor(HiveService::readData(QStringLiteral("authUser")));
    return value.is_object() ? value.get_object() : Json::Object();
}

void TestAppCubit::logoutClearsEverythingButTheServerAndOrganisation_data()
{
    QTest::addColumn<bool>("withToken");
    QTest::addColumn<bool>("serverUp");
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<QString>("finalState");
    QTest::addColumn<QString>("logLine"); // level and message; empty for none

    QTest::newRow("accepted") << true << true << ScriptedAnswer::json(200, parsed(R"({"status":true})"))
                              << "AppSuccessLogoutUserState" << QString();
    QTest::newRow("refused") << true << true << ScriptedAnswer::json(401, parsed(R"({"message":"Unauthenticated."})"))
                             << "AppErrorLogoutUserState"
                             << "ERROR ❌ Logout failed: Unauthenticated.";
    QTest::newRow("refused without a message")
        << true << true << ScriptedAnswer::text(500, "Server Error") << "AppErrorLogoutUserState"
        << "ERROR ❌ Logout failed: Server Error";
    // No request leaves without a token, so the scripted answer is a mere placeholder in this row
    // and in the next.
    QTest::newRow("no token") << false << true << ScriptedAnswer() << "AppErrorLogoutUserState"
                              << "WARN ⚠️ Missing token or link during logout";
    // The expected line stops after the prefix because the rest is the network error's own text.
    // The test compares with startsWith for this reason.
    QTest::newRow("no server") << true << false << ScriptedAnswer() << "AppErrorLogoutUserState"
                               << "ERROR ❌ Exception during logout: ";
}

void TestAppCubit::logoutClearsEverythingButTheServerAndOrganisation()
{
    QFETCH(bool, withToken);
    QFETCH(bool, serverUp);
    QFETCH(ScriptedAnswer, answer);
    QFETCH(QString, finalState);
    QFETCH(QString, logLine);

    QString link = _api.server->baseUrl().toString();
    if (!serverUp) {
        // A backend that is started and then destroyed at the end of this block leaves a
        // well-formed address with nobody behind it, which gives a connection failure rather than
        // a bad link.
        StandInBackend gone;
        QVERIFY(gone.start() != 0);
        link = gone.baseUrl().toString();
        store(QStringLiteral("link"), Json::fromQString(link));
    }
    if (!withToken)
        QVERIFY(QCoro::waitFor(CacheHelper::removeData(QStringLiteral("token"))));
    // These two must survive the logout, while the role list, the cached ticket page and the
    // queued request below must not.
    store(QStringLiteral("organizationName"), "Northwind Facilities");
    store(QStringLiteral("organizationLogo"), "logos/northwind.png");
    store(QStringLiteral("roles_name"), R"(["Customer"])");
    QCoro::waitFor(HiveService::writeData(QStringLiteral("TicketF0P1"), parsed(R"({"data":[]})")));
    QVERIFY(
        QCoro::waitFor(QueueSystem::add({QStringLiteral("Ticket"), parsed(R"({"subject":"x"})").as_object(), true})));
    // Makes sure the queue file exists beforehand; otherwise the check for its absence after the
    // logout would pass without proving anything.
    QVERIFY(QFile::exists(_documents + QStringLiteral("/queue_system.hive")));
    AppSession::instance().notifications().push_back(Json::Object{{"id", 1}});
    AppSession::instance().setNotificationCount(3);
    // Scripted on the first server even when the link points elsewhere, so a call that ignored the
    // stored link would be answered and counted below.
    _api.server->script("POST", QStringLiteral("/api/logout"), answer);

    makeCubit();
    QCoro::waitFor(_cubit->logout(nullptr));

    const QList<RecordedRequest> sent = _api.server->requestsTo(QStringLiteral("/api/logout"));
    // One request is expected only when there is a token and a reachable server. In the "no
    // server" row the count is zero because the call went to the stored, dead address and not to
    // this backend.
    QCOMPARE(sent.size(), withToken && serverUp ? 1 : 0);
    if (!sent.isEmpty()) {
        QCOMPARE(sent[0].header("Authorization"), QByteArray("Bearer tok-1"));
        QCOMPARE(sent[0].header("Content-Type"), QByteArray("application/json"));
        QVERIFY(sent[0].body.isEmpty());
    }
    QCOMPARE(states(), (QStringList{QStringLiteral("AppLoadingLogoutUserState"), finalState}));
    if (!logLine.isEmpty()) {
        // Splits at the first space: "ERROR ❌ Logout failed: Unauthenticated." gives the level
        // "ERROR" and the message "❌ Logout failed: Unauthenticated.".
        const QString level = logLine.section(QLatin1Char(' '), 0, 0);
        const QString message = logLine.section(QLatin1Char(' '), 1);
        QVERIFY2(std::any_of(_api.log->lines.cbegin(), _api.log->lines.cend(),
                             [&](const auto &line) { return line.first == level && line.second.startsWith(message); }),
                 qPrintable(logLine));
    }

    // Only the server address and the organisation's name and logo are left.
    const std::optional<Json::Value> file = Json::parse(readFile(CacheHelper::filePath()));
    QVERIFY(file && file->is_object());
    QStringList keys;
    // Collects the keys in the order the file holds them, and the comparison below is
    // order-sensitive. The file carries a prefix on its keys that callers of getData() leave out.
    for (const auto &entry : file->get_object())
        keys.append(QString::fromUtf8(entry.key().data(), qsizetype(entry.key().size())));
    QCOMPARE(keys, (QStringList{QStringLiteral("orvane.organizationLogo"), QStringLiteral("orvane.link"),
                                QStringLiteral("orvane.organizationName")}));
    // The stored link must be the one this row used, including the dead address of the "no server"
    // row.
    QCOMPARE(CacheHelper::getData(QStringLiteral("link")), Json::fromQString(link));
    // Compared with a present but empty list, so a box that could not be read, giving no list at
    // all, would fail. Both the user record and the cached ticket page are gone.
    QCOMPARE(QCoro::waitFor(HiveService::getAllKeys()), std::optional<QStringList>(QStringList()));
    QVERIFY(!QFile::exists(_documents + QStringLiteral("/queue_system.hive")));
    QVERIFY(AppSession::instance().notifications().empty());
    QCOMPARE(AppSession::instance().notificationCount(), 0);
    // The user is signed out in every row, even when the server refused or was never asked: a
    // failed logout changes the final state but does not keep anyone signed in.
    QCOMPARE(_ui->signOuts, 1);
}

// Uses the real screens in place of the fake, since the fake would not touch a navigator.
void TestAppCubit::logoutLeadsToTheSignInScreenAndEndsTheSession()
{
    _api.server->script("POST", QStringLiteral("/api/logout"), ScriptedAnswer::json(200, parsed("{}")));
    QWidget window;
    window.resize(600, 400);
    // The window is its parent and so owns it; the window has to outlive the logout below.
    auto *navigator = new Navigator(&window);
    navigator->resize(600, 400);
    auto *settings = new QWidget;
    navigator->open(new QWidget);
    // Two pages are open now. The final depth of 1 therefore shows that the sign-in screen
    // replaced the stack instead of being put on top of it.
    navigator->open(settings);
    window.show();
    AccountScreens screens;
    AppCubit cubit(screens);
    // The spy has to exist before the logout starts, as it records only signals emitted after its
    // creation.
    QSignalSpy ended(&AppSession::instance(), &AppSession::sessionEnded);

    QCoro::waitFor(cubit.logout(settings));
    // Polled, so the screen change may also happen shortly after the logout task has finished.
    QTRY_VERIFY(qobject_cast<LoginScreen *>(navigator->top()));
    QCOMPARE(navigator->depth(), 1);
    QCOMPARE(ended.count(), 1);
}

void TestAppCubit::deleteUserSignsOutOnlyWhenAccepted_data()
{
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<bool>("signsOut");

    QTest::newRow("accepted") << ScriptedAnswer::jsonText(200, userAnswer) << true;
    // The refused rows reuse the body of the accepted one, so only the status code can make the
    // difference.
    QTest::newRow("unauthorised") << ScriptedAnswer::jsonText(401, userAnswer) << false;
    QTest::newRow("forbidden") << ScriptedAnswer::jsonText(403, userAnswer) << false;
    QTest::newRow("unprocessable") << ScriptedAnswer::jsonText(422, userAnswer) << false;
    QTest::newRow("not found, no status") << ScriptedAnswer::jsonText(404, R"({"message":"No user"})") << false;
    // Status 200 alone is not enough: the body must also read as an account answer, or the user
    // stays signed in.
    QTest::newRow("accepted, no account answer") << ScriptedAnswer::jsonText(200, R"({"message":"done"})") << false;
    QTest::newRow("accepted, not an object") << ScriptedAnswer::text(200, "deleted") << false;
    QTest::newRow("server error") << ScriptedAnswer::jsonText(500, userAnswer) << false;
    QTest::newRow("unavailable") << ScriptedAnswer::text(503, "down") << false;
    QTest::newRow("connection reset") << ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset) << false;
}

void TestAppCubit::deleteUserSignsOutOnlyWhenAccepted()
{
    QFETCH(ScriptedAnswer, answer);
    QFETCH(bool, signsOut);

    _api.server->script("POST", QStringLiteral("/api/deleteUser"), answer);
    makeCubit();
    // Not awaited: the loading state must already be there when the call returns, before the event
    // loop has run. The second state arrives while QTRY_COMPARE spins the loop.
    _cubit->deleteUser(nullptr);
    QCOMPARE(states(), QStringList{QStringLiteral("AppLoadingDeleteUserState")});
    QTRY_COMPARE(states().size(), 2);
    QCOMPARE(states().last(),
             signsOut ? QStringLiteral("AppSuccessDeleteUserState") : QStringLiteral("AppErrorDeleteUserState"));
    QCOMPARE(_ui->signOuts, signsOut ? 1 : 0);

    // Qt sends a request again once when the connection was reset under it.
    const QList<RecordedRequest> sent = _api.server->requestsTo(QStringLiteral("/api/deleteUser"));
    QVERIFY(!sent.isEmpty());
    QCOMPARE(sent[0].json(), std::optional<Json::Value>(parsed(R"({"id":5})")));
    // The session's token, not the stored "tok-1".
    QCOMPARE(sent[0].header("Authorization"), QByteArray("Bearer tok-mem"));
    QCOMPARE(sent[0].header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(sent[0].header("lang"), QByteArray("en"));
}

void TestAppCubit::changeLanguageAppliesOnlyAnAcceptedChange_data()
{
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<bool>("applied");

    QTest::newRow("accepted") << ScriptedAnswer::jsonText(200, R"({"status":true})") << true;
    // In contrast to deleting the user, the status decides alone here and an empty body is
    // accepted.
    QTest::newRow("accepted, any body") << ScriptedAnswer::text(200, "") << true;
    QTest::newRow("unauthorised") << ScriptedAnswer::jsonText(401, R"({"message":"Unauthenticated."})") << false;
    QTest::newRow("unprocessable") << ScriptedAnswer::jsonText(422, R"({"message":"bad"})") << false;
    QTest::newRow("unavailable") << ScriptedAnswer::text(503, "down") << false;
    // The server takes the request and never answers. The row passes only if the client gives up
    // by itself before QTRY_COMPARE runs out, which is five seconds by default.
    QTest::newRow("hangs") << ScriptedAnswer::failing(ScriptedAnswer::Fault::Hang) << false;
}

void TestAppCubit::changeLanguageAppliesOnlyAnAcceptedChange()
{
    QFETCH(ScriptedAnswer, answer);
    QFETCH(bool, applied);

    _api.server->script("POST", QStringLiteral("/api/updateLang"), answer);
    makeCubit();
    // The returned task is dropped on purpose. A QCoro task starts running at once and goes on
    // without its handle, so the outcome is awaited through the states.
    _cubit->changeLanguageServer(QStringLiteral("ar"));
    QTRY_COMPARE(states().size(), 2);
    QCOMPARE(states(), (QStringList{QStringLiteral("AppLoadingChangeLanguageServerState"),
                                    applied ? QStringLiteral("AppSuccessChangeLanguageServerState")
                                            : QStringLiteral("AppErrorChangeLanguageServerState")}));
    // Cache and session must agree: both move to "ar" on acceptance and both stay at "en"
    // otherwise, so a refused change cannot come back at the next start.
    QCOMPARE(CacheHelper::getData(QStringLiteral("lang")), Json::Value(applied ? "ar" : "en"));
    QCOMPARE(AppSession::instance().locale(), applied ? QStringLiteral("ar") : QStringLiteral("en"));
    const QList<RecordedRequest> sent = _api.server->requestsTo(QStringLiteral("/api/updateLang"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].json(), std::optional<Json::Value>(parsed(R"({"lang":"ar"})")));
    QCOMPARE(sent[0].header("Authorization"), QByteArray("Bearer tok-mem"));
    // Translations and layout direction belong to the process and outlive the holder, so they are
    // put back for the tests that follow.
    S::load(QLocale(QLocale::English));
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

void TestAppCubit::profileUpdateWithOnlyAPasswordStoresNoPassword()
{
    _api.server->script("POST", QStringLiteral("/api/updateUserProfile"), ScriptedAnswer::jsonText(200, userAnswer));
    makeCubit();
    AppCubit::ProfileUpdate update;
    // The ampersand would split the field in two if the form were not encoded: "n3w" would arrive
    // as the password and "secret" as a field of its own.
    update.password = QStringLiteral("n3w&secret");
    QCoro::waitFor(_cubit->updateUserData(update));

    // A single state: unlike logout or deleteUser, a profile update announces no loading state.
    QCOMPARE(states(), QStringList{QStringLiteral("AppSuccessUpdateUserState")});
    const QList<RecordedRequest> sent = _api.server->requestsTo(QStringLiteral("/api/updateUserProfile"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].query.queryItemValue(QStringLiteral("id")), QStringLiteral("5"));
    QCOMPARE(sent[0].header("Authorization"), QByteArray("Bearer tok-1"));
    QCOMPARE(sent[0].header("Accept"), QByteArray("application/json"));
    // Unset fields are filled from the stored record, and no image field is sent when no picture
    // was given. The order of the fields is compared as well.
    QCOMPARE(formOf(sent[0]),
             pairs<const char *>(
                 {{"name", "Dana"}, {"phone", "+1 416"}, {"email", "dana@example.com"}, {"password", "n3w&secret"}}));
    QVERIFY(_api.server->requestsTo(QStringLiteral("/api/upload-image")).isEmpty());
    // The password goes to the server only; it may appear neither in the user record nor in the
    // cache.
    QVERIFY(!record().contains("password"));
    QVERIFY(CacheHelper::getData(QStringLiteral("password")).is_null());
    // init() never cached an email, so this value was written by the update, although the update
    // itself left the email unset.
    QCOMPARE(CacheHelper::getData(QStringLiteral("email")), Json::Value("dana@example.com"));
    QCOMPARE(record().at("extra"), Json::Value(1));
}

void TestAppCubit::profileUpdateRemovingThePicture()
{
    _api.server->script("POST", QStringLiteral("/api/updateUserProfile"), ScriptedAnswer::jsonText(200, userAnswer));
    makeCubit();
    AppCubit::ProfileUpdate update;
    update.name = QStringLiteral("Dana W.");
    // The text "null" asks for the picture to be removed, in contrast to an unset image, which
    // leaves it alone. It is not treated as a path: nothing is uploaded, and "unknown" is sent and
    // stored in its place.
    update.image = QStringLiteral("null");
    QCoro::waitFor(_cubit->updateUserData(update));

    QVERIFY(_api.server->requestsTo(QStringLiteral("/api/upload-image")).isEmpty());
    const QList<RecordedRequest> sent = _api.server->requestsTo(QStringLiteral("/api/updateUserProfile"));
    QCOMPARE(formOf(sent.value(0)),
             pairs<const char *>(
                 {{"name", "Dana W."}, {"phone", "+1 416"}, {"email", "dana@example.com"}, {"image", "unknown"}}));
    QCOMPARE(record().at("image"), Json::Value("unknown"));
    QCOMPARE(record().at("name"), Json::Value("Dana W."));
    QCOMPARE(CacheHelper::getData(QStringLiteral("image")), Json::Value("unknown"));
}

void TestAppCubit::profileUpdateUploadsThePictureFirst()
{
    // The quotes in the file name are deliberate. Sent raw they would end the file name inside the
    // part's header early, so they must arrive as %22.
    const QString picture = _api.home->path() + QStringLiteral("/me \"1\".png");
    QFile file(picture);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("PNGDATA");
    file.close();
    _api.server->script("POST", QStringLiteral("/api/upload-image"),
                        ScriptedAnswer::jsonText(200, R"({"imageUrl":"profile/me.png"})"));
    _api.server->script("POST", QStringLiteral("/api/updateUserProfile"), ScriptedAnswer::jsonText(200, userAnswer));
    makeCubit();
    AppCubit::ProfileUpdate update;
    update.image = picture;
    QCoro::waitFor(_cubit->updateUserData(update));

    const QList<RecordedRequest> uploads = _api.server->requestsTo(QStringLiteral("/api/upload-image"));
    QCOMPARE(uploads.size(), 1);
    QCOMPARE(uploads[0].header("Authorization"), QByteArray("Bearer tok-1"));
    QCOMPARE(uploads[0].parts.size(), 1);
    QCOMPARE(uploads[0].parts[0].name, QByteArray("image"));
    QCOMPARE(uploads[0].parts[0].fileName, QByteArray("me %221%22.png"));
    // A fixed generic type is expected, although the file name ends in .png.
    QCOMPARE(uploads[0].parts[0].contentType, QByteArray("application/octet-stream"));
    QCOMPARE(uploads[0].parts[0].data, QByteArray("PNGDATA"));
    QVERIFY(
        _api.log->contains(QStringLiteral("INFO"), QStringLiteral("✅ Image uploaded successfully: profile/me.png")));
    const QList<RecordedRequest> sent = _api.server->requestsTo(QStringLiteral("/api/updateUserProfile"));
    // The update carries the address that the upload returned, not the local path, so the upload
    // has to finish before the form is built.
    QCOMPARE(formOf(sent.value(0)).last(), (QPair<QString, QString>{"image", "profile/me.png"}));
    QCOMPARE(record().at("image"), Json::Value("profile/me.png"));
    QCOMPARE(states(), QStringList{QStringLiteral("AppSuccessUpdateUserState")});
}

// A refused upload does not stop the update. The other fields are saved, the form leaves the image
// out, the stored picture stays "u/5.png" and the update still counts as a success.
void TestAppCubit::profileUpdateAfterARefusedUpload()
{
    const QString picture = _api.home->path() + QStringLiteral("/big.png");
    QFile file(picture);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    _api.server->script("POST", QStringLiteral("/api/upload-image"), ScriptedAnswer::text(413, "too big"));
    _api.server->script("POST", QStringLiteral("/api/updateUserProfile"), ScriptedAnswer::jsonText(200, userAnswer));
    makeCubit();
    AppCubit::ProfileUpdate update;
    update.name = QStringLiteral("Dana");
    update.image = picture;
    QCoro::waitFor(_cubit->updateUserData(update));

    QVERIFY(_api.log->contains(QStringLiteral("ERROR"),
                               QStringLiteral("❌ Image upload failed. Status code: 413\nResponse: too big")));
    const QList<QPair<QString, QString>> form =
        formOf(_api.server->requestsTo(QStringLiteral("/api/updateUserProfile")).value(0));
    QVERIFY(std::none_of(form.cbegin(), form.cend(), [](const auto &field) { return field.first == "image"; }));
    QCOMPARE(record().at("image"), Json::Value("u/5.png"));
    QCOMPARE(states(), QStringList{QStringLiteral("AppSuccessUpdateUserState")});
}

void TestAppCubit::profileUpdateFailures_data()
{
    QTest::addColumn<QString>("missing");  // stored key removed first; "" for none
    QTest::addColumn<bool>("missingFile"); // a picture path that does not exist
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<bool>("requested");

    // A path to a missing file ends the whole update before anything is sent, whereas a refused
    // upload only drops the picture.
    QTest::newRow("picture file is gone") << "" << true << ScriptedAnswer() << "❌ File does not exist: " << false;
    QTest::newRow("no token") << "token" << false << ScriptedAnswer() << "❌ Missing user ID or token" << false;
    QTest::newRow("no id") << "id" << false << ScriptedAnswer() << "❌ Missing user ID or token" << false;
    // The raw body is logged here, not just the message inside it, as logout does.
    QTest::newRow("refused") << "" << false << ScriptedAnswer::jsonText(422, R"({"message":"The email is taken."})")
                             << R"(❌ Failed to update user: {"message":"The email is taken."})" << true;
    // A 200 whose body is not a user answer still counts as a failure and leaves the stored
    // profile alone.
    QTest::newRow("accepted, answer does not parse")
        << "" << false << ScriptedAnswer::jsonText(200, R"({"message":"ok"})")
        << "❌ Exception while updating user: " << true;
    QTest::newRow("no answer") << "" << false << ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset)
                               << "❌ Exception while updating user: " << true;
}

void TestAppCubit::profileUpdateFailures()
{
    QFETCH(QString, missing);
    QFETCH(bool, missingFile);
    QFETCH(ScriptedAnswer, answer);
    QFETCH(QString, logged);
    QFETCH(bool, requested);

    if (!missing.isEmpty())
        QVERIFY(QCoro::waitFor(CacheHelper::removeData(missing)));
    _api.server->script("POST", QStringLiteral("/api/updateUserProfile"), answer);
    makeCubit();
    AppCubit::ProfileUpdate update;
    update.email = QStringLiteral("new@example.com");
    if (missingFile)
        update.image = _api.home->path() + QStringLiteral("/gone.png");
    QCoro::waitFor(_cubit->updateUserData(update));

    // Every failure ends in the error state, so the profile screen never waits for ever.
    QCOMPARE(states(), QStringList{QStringLiteral("AppErrorUpdateUserState")});
    QVERIFY2(std::any_of(_api.log->lines.cbegin(), _api.log->lines.cend(),
                         [&](const auto &line) { return line.first == "ERROR" && line.second.startsWith(logged); }),
             qPrintable(logged));
    // Compares whether the request was made rather than how often, because Qt may repeat it after
    // the reset connection.
    QCOMPARE(!_api.server->requestsTo(QStringLiteral("/api/updateUserProfile")).isEmpty(), requested);
    QVERIFY(_api.server->requestsTo(QStringLiteral("/api/upload-image")).isEmpty());
    QCOMPARE(record().at("email"), Json::Value("dana@example.com"));
    QVERIFY(CacheHelper::getData(QStringLiteral("email")).is_null());
}

void TestAppCubit::callsGoToTheServerStoredAtTheirMoment()
{
    // Without a stored link the update ends in the error state and sends nothing, even though the
    // shared client was already set up with an address.
    QVERIFY(QCoro::waitFor(CacheHelper::removeData(QStringLiteral("link"))));
    makeCubit();
    AppCubit::ProfileUpdate update;
    update.name = QStringLiteral("Dana");
    QCoro::waitFor(_cubit->updateUserData(update));
    QCOMPARE(states(), QStringList{QStringLiteral("AppErrorUpdateUserState")});
    QVERIFY(_api.server->requests().isEmpty());

    // A first sign-in stores the server after the holder was made.
    _api.server->script("POST", QStringLiteral("/api/updateUserProfile"), ScriptedAnswer::jsonText(200, userAnswer));
    store(QStringLiteral("link"), Json::fromQString(_api.server->baseUrl().toString()));
    // The same holder is used again without being rebuilt, so it passes only if the link is read
    // anew for each call.
    QVERIFY(QCoro::waitFor(_cubit->updateUserData(update)));
    QCOMPARE(_api.server->requestsTo(QStringLiteral("/api/updateUserProfile")).size(), 1);
}

void TestAppCubit::accountCallsGoToTheServerSignedInTo()
{
    // Start-up pointed everything at the first server; the sign-in picks the second candidate.
    StandInBackend second;
    QVERIFY(second.start() != 0);
    const QString secondLink = second.baseUrl().toString();
    // The list holds one address, the second server's, so the sign-in can end up there only.
    _api.server->script("GET", QStringLiteral("/domains.txt"),
                        ScriptedAnswer::text(200, (secondLink + QStringLiteral("\n")).toUtf8()));
    LoginCubit::setCandidatesForTesting(
        LoginCubit::Candidates{_api.server->baseUrl().resolved(QUrl(QStringLiteral("domains.txt"))), {}});
    // The candidates are static and would leak into later tests. The guard restores them even when
    // a failing check returns early.
    const auto restore = qScopeGuard([] { LoginCubit::setCandidatesForTesting(std::nullopt); });
    second.script(
        "POST", QStringLiteral("/api/login"),
        ScriptedAnswer::json(200, parsed(R"({"status":true,"data":{"id":5,"name":"Dana","email":"dana@example.com",
                      "username":"dana","phone":"+1 416","roles":[],"roles_name":[],"permissions":[],
                      "image":"","lang":"en","token":"tok-2"}})")));
    second.script("POST", QStringLiteral("/api/updateLang"), ScriptedAnswer::jsonText(200, R"({"status":true})"));
    second.script("POST", QStringLiteral("/api/deleteUser"), ScriptedAnswer::jsonText(200, userAnswer));
    makeCubit();
    {
        LoginCubit login;
        run(login.userLogin(nullptr, QStringLiteral("dana"), QStringLiteral("pw")));
        QVERIFY(std::holds_alternative<LoginSuccessState>(login.state()));
    }
    QCOMPARE(CacheHelper::getData(QStringLiteral("link")), Json::fromQString(secondLink));
    // As the sign-in screen does with the new token.
    AppSession::instance().setToken(QStringLiteral("tok-2"));
    // The sign-in has already made requests to the first server, such as the one for the list.
    // Remembering their number lets the end of the test show that no account call was added.
    const qsizetype firstSeen = _api.server->requests().size();

    // Asks for the language already in use, so the test checks the destination without switching
    // the process's locale.
    QVERIFY(QCoro::waitFor(_cubit->changeLanguageServer(QStringLiteral("en"))));
    _cubit->deleteUser(nullptr);
    // Signing out comes at the end of an accepted deletion, so waiting for it means that the
    // request has been answered.
    QTRY_COMPARE(_ui->signOuts, 1);

    for (const char *path : {"/api/updateLang", "/api/deleteUser"}) {
        const QList<RecordedRequest> sent = second.requestsTo(QLatin1String(path));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().header("Authorization"), QByteArray("Bearer tok-2"));
    }
    const QList<RecordedRequest> all = _api.server->requests();
    QCOMPARE(all.size(), firstSeen);
    // The first server must not have seen a token in any request, those made during the sign-in
    // included.
    for (const RecordedRequest &request : all)
        QVERIFY2(request.header("Authorization").isEmpty(), qPrintable(request.path));
}

void TestAppCubit::tokenFollowsNoRedirectToAnotherHost()
{
    // The server sends the account call on to another host: the token stays behind.
    StandInBackend elsewhere;
    QVERIFY(elsewhere.start() != 0);
    elsewhere.script("POST", QStringLiteral("/api/deleteUser"), ScriptedAnswer::jsonText(200, userAnswer));
    // Status 307 keeps the method and body, so a client that followed it would repeat the POST at
    // the new address. That server is scripted to accept it, so following would show up as a
    // success state and a sign-out.
    ScriptedAnswer moved = ScriptedAnswer::text(307, QByteArray());
    moved.headers.append(
        {"Location", elsewhere.baseUrl().resolved(QUrl(QStringLiteral("api/deleteUser"))).toEncoded()});
    _api.server->script("POST", QStringLiteral("/api/deleteUser"), moved);
    makeCubit();
    _cubit->deleteUser(nullptr);
    QTRY_COMPARE(states().size(), 2);
    QCOMPARE(states().last(), QStringLiteral("AppErrorDeleteUserState"));
    QCOMPARE(_ui->signOuts, 0);
    // No request at all may reach the other server, not even one without the token.
    QVERIFY(elsewhere.requests().isEmpty());
}

void TestAppCubit::pickedPictureIsForgottenOnceSent_data()
{
    QTest::addColumn<ScriptedAnswer>("upload");
    QTest::addColumn<ScriptedAnswer>("update");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("forgotten");

    const ScriptedAnswer uploaded = ScriptedAnswer::jsonText(200, R"({"imageUrl":"profile/edited_image.jpg"})");
    QTest::newRow("sent and accepted") << uploaded << ScriptedAnswer::jsonText(200, userAnswer) << true << true;
    QTest::newRow("update refused") << uploaded << ScriptedAnswer::jsonText(422, R"({"message":"no"})") << false
                                    << false;
    // The update succeeds, but the picture never reached the server. It must stay picked so that
    // the next save tries it again.
    QTest::newRow("upload refused") << ScriptedAnswer::text(413, "too big") << ScriptedAnswer::jsonText(200, userAnswer)
                                    << true << false;
}

void TestAppCubit::pickedPictureIsForgottenOnceSent()
{
    QFETCH(ScriptedAnswer, upload);
    QFETCH(ScriptedAnswer, update);
    QFETCH(bool, accepted);
    QFETCH(bool, forgotten);

    _api.server->script("POST", QStringLiteral("/api/upload-image"), upload);
    _api.server->script("POST", QStringLiteral("/api/updateUserProfile"), update);
    _ui->editorAnswer = std::optional<QByteArray>("JPEGBYTES");
    makeCubit();
    // Goes through the editor so that image() is set the way it is in use: the edited bytes are
    // written to a file and its path becomes the picked picture.
    QCoro::waitFor(_cubit->openImageEditor(QStringLiteral("/any/picture.png"), nullptr));
    const std::optional<QString> picked = _cubit->image();
    QVERIFY(picked);
    AppCubit::ProfileUpdate first;
    first.image = picked;
    QCOMPARE(QCoro::waitFor(_cubit->updateUserData(first)), accepted);
    // The picture is dropped only when both the upload and the update went through; otherwise the
    // same path remains.
    QCOMPARE(_cubit->image(), forgotten ? std::nullopt : picked);

    // What the next save hands over: nothing to upload once the picture was sent.
    AppCubit::ProfileUpdate next;
    next.image = _cubit->image();
    QCoro::waitFor(_cubit->updateUserData(next));
    // If the picture was forgotten, the second save has nothing to upload and the count stays at
    // 1. If it was kept, both saves upload it, which gives 2, whether or not the server accepts
    // them.
    QCOMPARE(_api.server->requestsTo(QStringLiteral("/api/upload-image")).size(), forgotten ? 1 : 2);
}

void TestAppCubit::pickImageChecksTheSize_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("accepted");

    // The limit is inclusive and decimal: 2,000,000 bytes pass and one more is refused, although 2
    // MiB would be 2,097,152.
    QTest::newRow("2,000,000 bytes") << qint64(2000000) << true;
    QTest::newRow("2,000,001 bytes") << qint64(2000001) << false;
}

void TestAppCubit::pickImageChecksTheSize()
{
    QFETCH(qint64, size);
    QFETCH(bool, accepted);

    const QString picture = _api.home->path() + QStringLiteral("/picked.jpg");
    QFile file(picture);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Sets the length without writing any content. That is enough because the size is what is
    // checked and the fake editor never opens the file.
    QVERIFY(file.resize(size));
    file.close();
    _ui->picture = picture;
    makeCubit();
    QCoro::waitFor(_cubit->pickImage(nullptr));

    QCOMPARE(_ui->edited, accepted ? QStringList{picture} : QStringList());
    // The processing indicator must be open while the editor is asked for, and line by line below
    // it is shown once and closed again by the end.
    QCOMPARE(_ui->editedWhileProcessing, accepted);
    QCOMPARE(_ui->processingShown, accepted ? 1 : 0);
    QVERIFY(!_ui->processingOpen);
    // The fake editor returns no edited bytes by default, so an accepted picture stays picked
    // under its original path. A picture that is too large never becomes the picked one.
    QCOMPARE(_cubit->image(), accepted ? std::optional<QString>(picture) : std::nullopt);
    if (!accepted) {
        QVERIFY(_api.log->contains(QStringLiteral("WARNING"), QStringLiteral("❌ Image too large (>2MB)")));
        QCOMPARE(_api.messenger->bars.size(), 1);
        QCOMPARE(_api.messenger->bars[0].text,
                 QStringLiteral("Image is too large. Please select an image less than 2MB."));
        QCOMPARE(_api.messenger->bars[0].background, QColor::fromRgba(0xFFF44336));
        QCOMPARE(_api.messenger->bars[0].duration, 4000ms);
    }
    // Picking a picture emits no state; its results show in image(), the log and the message bar.
    QVERIFY(states().isEmpty());

    // A second pick on the same holder, this time with nothing chosen, which must be logged and
    // not treated as a picture.
    _ui->picture.reset();
    QCoro::waitFor(_cubit->pickImage(nullptr));
    QVERIFY(_api.log->contains(QStringLiteral("WARNING"), QStringLiteral("❌ No image selected")));
}

void TestAppCubit::editedPictureIsWrittenToTheDocumentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Makes sure the documents folder lies inside the test's own home before anything is written,
    // so a real user's files cannot be touched.
    QVERIFY(documents.startsWith(_api.home->path()));
    QVERIFY(QDir().mkpath(documents));
    QFile old(documents + QStringLiteral("/edited_image.jpg"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    // The old content has 24 bytes and the new one 9. If the file were overwritten without being
    // cut short, the last 15 old bytes would remain and the comparison would fail.
    old.write("an older, longer picture");
    old.close();
    _ui->editorAnswer = std::optional<QByteArray>("JPEGBYTES");
    makeCubit();
    QCoro::waitFor(_cubit->openImageEditor(QStringLiteral("/any/picture.png"), nullptr));

    const QString written = documents + QStringLiteral("/edited_image.jpg");
    QCOMPARE(readFile(written), QByteArray("JPEGBYTES"));
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Masks out the owner's rights and expects nothing to remain: only the owner may read or write
    // the picture, even though a file with default rights was there before.
    QCOMPARE(QFile::permissions(written) & others, QFileDevice::Permissions());
    QVERIFY(QFile::permissions(written).testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(_cubit->image(), std::optional<QString>(written));
    QCOMPARE(_api.messenger->bars.size(), 1);
    QCOMPARE(_api.messenger->bars[0].text, QStringLiteral("Image edited Successfully"));
    QCOMPARE(_api.messenger->bars[0].background, QColor::fromRgba(0xFF4CAF50));
}

void TestAppCubit::editorLeftOrFailing_data()
{
    QTest::addColumn<bool>("fails");
    QTest::newRow("left without finishing") << false;
    QTest::newRow("picture cannot be read") << true;
}

void TestAppCubit::editorLeftOrFailing()
{
    QFETCH(bool, fails);
    if (fails)
        _ui->editorAnswer = Error{QStringLiteral("the file is not a picture")};
    makeCubit();
    QCoro::waitFor(_cubit->openImageEditor(QStringLiteral("/any/picture.png"), nullptr));
    // openImageEditor() alone does not keep the path it was given. Only a written result sets the
    // picture here, so both rows end with none.
    QVERIFY(!_cubit->image());
    if (fails) {
        QVERIFY(_api.log->contains(QStringLiteral("ERROR"),
                                   QStringLiteral("❌ Error opening image editor: the file is not a picture")));
        QCOMPARE(_api.messenger->bars.size(), 1);
        QCOMPARE(_api.messenger->bars[0].text, QStringLiteral("Error processing image."));
    } else {
        QVERIFY(
            _api.log->contains(QStringLiteral("WARNING"), QStringLiteral("⚠️ No changes were made to the image.")));
        // Leaving the editor is the user's own choice, so it is logged as a warning and shows no
        // message bar, while a failure does.
        QVERIFY(_api.messenger->bars.isEmpty());
    }
}

void TestAppCubit::passwordVisibilityFlips()
{
    makeCubit();
    // The password starts hidden. Two flips return to that start, and each announces the same
    // state, so listeners have to read isPassword() to learn the value.
    QVERIFY(_cubit->isPassword());
    _cubit->changePasswordVisibility();
    QVERIFY(!_cubit->isPassword());
    _cubit->changePasswordVisibility();
    QVERIFY(_cubit->isPassword());
    QCOMPARE(states(), (QStringList{QStringLiteral("changePasswordVisibilityState"),
                                    QStringLiteral("changePasswordVisibilityState")}));
}

void TestAppCubit::parseError_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("parsed");

    QTest::newRow("message") << R"({"message":"Unauthenticated."})"
                             << "Unauthenticated.";
    // The message is used only when the body is a JSON object whose "message" is a text. In the
    // other rows the body comes back unchanged, so the log still shows what the server said.
    QTest::newRow("null message") << R"({"message":null})"
                                  << R"({"message":null})";
    QTest::newRow("message not a text") << R"({"message":{"a":1}})"
                                        << R"({"message":{"a":1}})";
    QTest::newRow("a list") << R"(["x"])"
                            << R"(["x"])";
    QTest::newRow("not JSON") << "Server Error"
                              << "Server Error";
}

void TestAppCubit::parseError()
{
    QFETCH(QString, body);
    // This local name hides the parsed() helper used elsewhere in the tests, so the helper cannot
    // be called in this function.
    QFETCH(QString, parsed);
    QCOMPARE(AppCubit::_parseError(body), parsed);
}

// Provides main() with the application object that the widgets in the navigation test need. The
// moc include after it is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestAppCubit)
#include "test_app_cubit.moc"
