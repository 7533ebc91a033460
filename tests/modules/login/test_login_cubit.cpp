// The sign-in state holder against the stand-in backend: the candidate
// servers in order, what a sign-in stores, and the form's two flags.
#include "core/translations/app_translations.h"
#include "demo_backend.h"
#include "modules/login/cubit/login_cubit.h"
#include "platform/app_session.h"
#include "shared/local/app_logger.h"
#include "support/api_fixture.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QSignalSpy>

using namespace std::chrono_literals;

// Needed to carry these types in a QVariant: the first four as data columns, LoginStates as the
// argument that QSignalSpy records from stateChanged.
Q_DECLARE_METATYPE(DemoUser)
Q_DECLARE_METATYPE(ScriptedAnswer)
Q_DECLARE_METATYPE(Json::Object)
Q_DECLARE_METATYPE(Json::Value)
Q_DECLARE_METATYPE(LoginStates)

namespace {

// The characters are chosen to break careless form encoding: a raw "&" or "=" would split the
// field, and a raw "+" would be read as a blank.
const QString password = QStringLiteral("s3cret&pa=ss+word");

// A user record as the server sends it, with the changes of the test row.
Json::Object user(const Json::Object &changes = {})
{
    Json::Object record{
        {"id", 7},
        {"name", "Dana Whitfield"},
        {"email", "dana@northwind.example"},
        {"username", "dana"},
        {"phone", "+1 416 555 0100"},
        {"roles", Json::Array{"administration"}},
        {"roles_name", Json::Array{"Administrator"}},
        {"permissions", Json::Array{1010, 8010}},
        {"image", "profile/dana.png"},
        {"lang", "en"},
        {"token", "tok-signed-in"},
        {"organizationName", "Northwind Facilities"},
        {"active_chat", "10"},
    };
    // A change overwrites or adds a key, and a null value stays in the record as null. To leave a
    // key out, a test has to erase it from the result.
    for (const auto &change : changes)
        record[change.key()] = change.value();
    return record;
}

// A candidate counts as accepting when it answers 200 with a data object. The "status" field plays
// no part in that, as falseStatusStillStoresAndSucceeds shows.
ScriptedAnswer accepting(const Json::Object &record = user())
{
    return ScriptedAnswer::json(200, Json::Object{{"status", true}, {"message", "ok"}, {"data", record}});
}

ScriptedAnswer refusing()
{
    return ScriptedAnswer::json(401, Json::Object{{"status", false}, {"message", "no"}, {"data", nullptr}});
}

// Gives an empty string for a missing key as well as for a value that is not text. Where absence
// itself matters, the tests ask CacheHelper and check for null.
QString storedText(const QString &key)
{
    const Json::Value value = CacheHelper::getData(key);
    return value.is_string() ? Json::toQString(value.get_string()) : QString();
}

} // namespace

class TestLoginCubit : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void twoRefusingCandidatesThenTheFurtherAddresses();
    void firstAcceptingCandidateWins_data();
    void firstAcceptingCandidateWins();
    void listFileFailures_data();
    void listFileFailures();
    void listLinesAreUsedAsWritten();
    void credentialsGoOnlyOverHttpsOrToThisComputer();
    void unreadableAcceptedAnswerIsAFailure();
    void falseStatusStillStoresAndSucceeds();

    void storedKeys_data();
    void storedKeys();
    void languageSwitch_data();
    void languageSwitch();
    void passwordIsStoredAndLoggedNowhere();

    void rememberMeAndPasswordVisibility();
    void demoUsersSignIn_data();
    void demoUsersSignIn();

private:
    // The login endpoint is appended to an address without a separator, so names are normally
    // given with their final "/": "a/" leads to /a/api/login.
    QString base(const QString &name) const { return _api.server->baseUrl().toString() + name; }
    // Serves the list file with this text.
    void serveList(const QByteArray &text);
    LoginStates signIn(const QString &username = QStringLiteral("dana"));
    QStringList loginPaths() const;

    ApiFixture _api;
    std::unique_ptr<ConsoleRecorder> _console;
};

void TestLoginCubit::init()
{
    QVERIFY(_api.setUp());
    AppLogger::setInstance(std::make_unique<AppLogger>(_api.home->path() + QStringLiteral("/logs")));
    AppSession::instance().resetForTesting();
    LoginCubit::setCandidatesForTesting(LoginCubit::Candidates{
        _api.server->baseUrl().resolved(QUrl(QStringLiteral("domains.txt"))), {base("x1/"), base("x2/")}});
    for (const QString &path : {QStringLiteral("/a/api/login"), QStringLiteral("/b/api/login"),
                                QStringLiteral("/x1/api/login"), QStringLiteral("/x2/api/login")})
        _api.server->script("POST", path, refusing());
    // Made last, so it records only what is printed by the test itself.
    _console = std::make_unique<ConsoleRecorder>();
}

// Candidates, session and logger are shared by the whole process and are put back here, so that no
// test sees what an earlier one left.
void TestLoginCubit::cleanup()
{
    _console.reset();
    LoginCubit::setCandidatesForTesting(std::nullopt);
    AppSession::instance().resetForTesting();
    AppLogger::setInstance(nullptr);
    _api.tearDown();
}

void TestLoginCubit::serveList(const QByteArray &text)
{
    _api.server->script("GET", QStringLiteral("/domains.txt"), ScriptedAnswer::text(200, text));
}

// Waits for the whole sign-in and returns a copy of the final state, since the state holder ends
// with this function. Tests that need the signals or the holder itself build their own.
LoginStates TestLoginCubit::signIn(const QString &username)
{
    LoginCubit cubit;
    run(cubit.userLogin(nullptr, username, password));
    return cubit.state();
}

// The POST paths in order of arrival. The list file and the translations are fetched with GET and
// so do not appear.
QStringList TestLoginCubit::loginPaths() const
{
    QStringList paths;
    for (const RecordedRequest &request : _api.server->requests()) {
        if (request.method == "POST")
            paths.append(request.path);
    }
    return paths;
}

void TestLoginCubit::twoRefusingCandidatesThenTheFurtherAddresses()
{
    serveList((base("a/") + QStringLiteral("\n") + base("b/") + QStringLiteral("\n")).toUtf8());
    // A link is compared with its former value and not with an empty one, because a failed sign-in
    // has to leave it as it was.
    const QString linkBefore = storedText(QStringLiteral("link"));

    LoginCubit cubit;
    QSignalSpy states(&cubit, &LoginCubit::stateChanged);
    run(cubit.userLogin(nullptr, QStringLiteral("dana"), password));

    // The servers of the list come first, in file order, and the further addresses only after all
    // of them have refused.
    QCOMPARE(loginPaths(), (QStringList{QStringLiteral("/a/api/login"), QStringLiteral("/b/api/login"),
                                        QStringLiteral("/x1/api/login"), QStringLiteral("/x2/api/login")}));
    // The fetched list is stored as JSON text even though no server accepted the sign-in.
    QCOMPARE(storedText(QStringLiteral("links")),
             QStringLiteral(R"([")") + base("a/") + QStringLiteral(R"(",")") + base("b/") + QStringLiteral(R"("])"));
    // Four refusals still give just two states, loading and then the error, and a single message
    // bar.
    QCOMPARE(states.size(), 2);
    QVERIFY(std::holds_alternative<LoginLoadingState>(states[0][0].value<LoginStates>()));
    QVERIFY(std::holds_alternative<LoginErrorState>(cubit.state()));
    QCOMPARE(_api.messenger->bars.size(), 1);
    QCOMPARE(_api.messenger->bars[0].text, QStringLiteral("Incorrect username or password."));
    QCOMPARE(_api.messenger->bars[0].duration, 4000ms);
    QVERIFY(_api.messenger->bars[0].closeIcon);
    QCOMPARE(storedText(QStringLiteral("link")), linkBefore);
    QVERIFY(CacheHelper::getData(QStringLiteral("username")).is_null());

    // The form body: the two fields exactly as typed.
    const QUrlQuery form(QString::fromUtf8(_api.server->requests().last().body));
    QCOMPARE(form.queryItemValue(QStringLiteral("username"), QUrl::FullyDecoded), QStringLiteral("dana"));
    // Read back through the form decoder, the password must be the same text, with none of its
    // special characters lost.
    QCOMPARE(form.queryItemValue(QStringLiteral("password"), QUrl::FullyDecoded), password);
    // The fixture has a token stored, yet it must not go along with a sign-in.
    QVERIFY(_api.server->requests().last().header("Authorization").isEmpty());
    QVERIFY(_console->of(QStringLiteral("orvane.login"))
                .contains(QStringLiteral("Trying login at: ") + base("a/api/login")));
}

// Each row is a first answer that must not end the search. The sign-in has to move on to the
// second server, whatever went wrong at the first.
void TestLoginCubit::firstAcceptingCandidateWins_data()
{
    QTest::addColumn<ScriptedAnswer>("first");
    // Status 200 alone is not enough; without a data object it is no acceptance.
    QTest::newRow("200 with data null") << ScriptedAnswer::json(200, Json::Object{{"status", true}, {"data", nullptr}});
    QTest::newRow("200 without data") << ScriptedAnswer::json(200, Json::Object{{"status", true}});
    // The opposite case: a full user record does not count if the HTTP status is 401.
    QTest::newRow("401 with a data object")
        << ScriptedAnswer::json(401, Json::Object{{"status", false}, {"data", user()}});
    QTest::newRow("not a JSON object") << ScriptedAnswer::text(200, "<html>busy</html>", "text/html");
    QTest::newRow("a JSON list") << ScriptedAnswer::jsonText(200, R"([{"data":{}}])");
    QTest::newRow("no connection") << ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset);
    // No answer ever comes, so this row passes only if the attempt is given up and the next server
    // is tried.
    QTest::newRow("silent server") << ScriptedAnswer::failing(ScriptedAnswer::Fault::Hang);
}

void TestLoginCubit::firstAcceptingCandidateWins()
{
    QFETCH(ScriptedAnswer, first);
    // The last line has no line end and must still be read as an address.
    serveList((base("a/") + QStringLiteral("\n") + base("b/")).toUtf8());
    _api.server->script("POST", QStringLiteral("/a/api/login"), first);
    _api.server->script("POST", QStringLiteral("/b/api/login"), accepting());

    const LoginStates state = signIn();

    QVERIFY(std::holds_alternative<LoginSuccessState>(state));
    QCOMPARE(storedText(QStringLiteral("link")), base("b/"));
    // The network layer itself sends again once on a connection reset.
    QStringList paths = loginPaths();
    // Drops repeated paths but keeps the order of first use, so a repeat after the reset does not
    // disturb the comparison.
    paths.removeDuplicates();
    QCOMPARE(paths, (QStringList{QStringLiteral("/a/api/login"), QStringLiteral("/b/api/login")}));
    // The failure of the first server stays unseen when a later one accepts.
    QVERIFY(_api.messenger->bars.isEmpty());
}

// Five ways to end up with no address at all. Each must lead to the further addresses and not to a
// failed sign-in.
void TestLoginCubit::listFileFailures_data()
{
    QTest::addColumn<ScriptedAnswer>("list");
    QTest::newRow("status 404") << ScriptedAnswer::text(404, "not here");
    QTest::newRow("unreachable") << ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset);
    QTest::newRow("silent") << ScriptedAnswer::failing(ScriptedAnswer::Fault::Hang);
    QTest::newRow("empty file") << ScriptedAnswer::text(200, "");
    // Mixed line ends with nothing between them: empty lines are dropped and not tried as
    // addresses.
    QTest::newRow("empty lines only") << ScriptedAnswer::text(200, "\n\r\n\r\n");
}

void TestLoginCubit::listFileFailures()
{
    QFETCH(ScriptedAnswer, list);
    _api.server->script("GET", QStringLiteral("/domains.txt"), list);
    // x1 still refuses, so success also proves that the search goes on within the further
    // addresses.
    _api.server->script("POST", QStringLiteral("/x2/api/login"), accepting());

    QVERIFY(std::holds_alternative<LoginSuccessState>(signIn()));
    // An empty list is stored as such and not skipped, so an earlier list could not remain.
    QCOMPARE(storedText(QStringLiteral("links")), QStringLiteral("[]"));
    QCOMPARE(loginPaths(), (QStringList{QStringLiteral("/x1/api/login"), QStringLiteral("/x2/api/login")}));
    QCOMPARE(storedText(QStringLiteral("link")), base("x2/"));
}

void TestLoginCubit::listLinesAreUsedAsWritten()
{
    // No final "/": the endpoint follows directly; blanks are not trimmed away.
    serveList((base("a") + QStringLiteral("\r\n   \r") + base("b/")).toUtf8());
    LoginCubit cubit;
    const QStringList lines = run(cubit.getDomains());
    // Both "\r\n" and a lone "\r" end a line. The line of three blanks is not empty and is
    // therefore kept.
    QCOMPARE(lines, (QStringList{base("a"), QStringLiteral("   "), base("b/")}));

    signIn();
    // The address ends in "a", and "api/login" is joined straight on to it, which gives
    // /aapi/login.
    QCOMPARE(loginPaths().first(), QStringLiteral("/aapi/login"));
    // The lines are joined with ", ", so the three blanks of the second line follow the
    // separator's own and make four in a row.
    QVERIFY(_console->of(QStringLiteral("orvane.login"))
                .contains(QStringLiteral("Fetched domains (3): [") + base("a") + QStringLiteral(",    , ") +
                          base("b/") + QStringLiteral("]")));
}

void TestLoginCubit::credentialsGoOnlyOverHttpsOrToThisComputer()
{
    // Three cases: plain http to another host, a scheme other than http on this computer, and
    // plain http to localhost. The first two are passed over; the third is allowed.
    serveList("http://example.invalid/\nftp://127.0.0.1/a/\nhttp://localhost:1/\n");
    _api.server->script("POST", QStringLiteral("/x1/api/login"), accepting());

    QVERIFY(std::holds_alternative<LoginSuccessState>(signIn()));
    // The server sees only what reaches it, so the skipped addresses have to be proved by the
    // console lines below. x1 is plain http too, but leads to this computer.
    QCOMPARE(loginPaths(), QStringList{QStringLiteral("/x1/api/login")});
    const QStringList console = _console->of(QStringLiteral("orvane.login"));
    QVERIFY(console.contains(
        QStringLiteral("Skipping login at http://example.invalid/api/login - credentials are sent only over https")));
    QVERIFY(console.contains(
        QStringLiteral("Skipping login at ftp://127.0.0.1/a/api/login - credentials are sent only over https")));
    // localhost is tried (and refuses the connection).
    QVERIFY(console.contains(QStringLiteral("Trying login at: http://localhost:1/api/login")));
    // The fetched list is stored whatever its schemes.
    QVERIFY(storedText(QStringLiteral("links")).contains(QStringLiteral("example.invalid")));
}

void TestLoginCubit::unreadableAcceptedAnswerIsAFailure()
{
    serveList(base("a/").toUtf8());
    Json::Object noToken = user();
    // The answer still has status 200 and a data object, so the server is accepted. Only reading
    // the record into the model fails.
    noToken.erase("token");
    _api.server->script("POST", QStringLiteral("/a/api/login"), accepting(noToken));

    QVERIFY(std::holds_alternative<LoginErrorState>(signIn()));
    // The link is stored as soon as the server is accepted, before the record is read, so it
    // remains although the sign-in ends in an error. The user's own keys are not written.
    QCOMPARE(storedText(QStringLiteral("link")), base("a/"));
    QCOMPARE(_api.messenger->bars.size(), 1);
    QCOMPARE(_api.messenger->bars[0].text, QStringLiteral("Incorrect username or password."));
    QVERIFY(CacheHelper::getData(QStringLiteral("username")).is_null());
}

void TestLoginCubit::falseStatusStillStoresAndSucceeds()
{
    serveList(base("a/").toUtf8());
    _api.server->script("POST", QStringLiteral("/a/api/login"),
                        ScriptedAnswer::json(200, Json::Object{{"status", false}, {"data", user()}}));
    // The body says false, but the HTTP status and the data object decide. The model keeps the
    // false value for whoever reads it.
    const LoginStates state = signIn();
    QVERIFY(std::holds_alternative<LoginSuccessState>(state));
    QVERIFY(!std::get<LoginSuccessState>(state).loginModel.status);
    QCOMPARE(storedText(QStringLiteral("username")), QStringLiteral("dana"));
}

void TestLoginCubit::storedKeys_data()
{
    QTest::addColumn<Json::Object>("changes");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("organizationName");
    QTest::addColumn<QString>("image");

    QTest::newRow("full record") << Json::Object{} << "+1 416 555 0100"
                                 << "Northwind Facilities"
                                 << "profile/dana.png";
    // The null here only marks the row: the test then erases the key, so the record has no phone
    // at all. What is stored is the text "null".
    QTest::newRow("no phone key") << Json::Object{{"phone", nullptr}} << "null"
                                  << "Northwind Facilities"
                                  << "profile/dana.png";
    QTest::newRow("organization null, image null")
        << Json::Object{{"organizationName", nullptr}, {"image", nullptr}} << "+1 416 555 0100"
        << "none"
        << "";
}

void TestLoginCubit::storedKeys()
{
    QFETCH(Json::Object, changes);
    QFETCH(QString, phone);
    QFETCH(QString, organizationName);
    QFETCH(QString, image);
    Json::Object record = user(changes);
    // Turns the null from the data row into a missing key, which is the case this row is about.
    if (changes.contains("phone"))
        record.erase("phone");
    serveList(base("a/").toUtf8());
    _api.server->script("POST", QStringLiteral("/a/api/login"), accepting(record));
    // One millisecond of slack for the lower bound, as the stored time is kept to the millisecond
    // only.
    const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1);

    QVERIFY(std::holds_alternative<LoginSuccessState>(signIn()));

    QCOMPARE(storedText(QStringLiteral("phone")), phone);
    QCOMPARE(storedText(QStringLiteral("organizationName")), organizationName);
    QCOMPARE(storedText(QStringLiteral("image")), image);
    QCOMPARE(storedText(QStringLiteral("username")), QStringLiteral("dana"));
    QCOMPARE(storedText(QStringLiteral("current_page")), QStringLiteral("home"));
    // Lists are stored as compact JSON text, not as JSON lists, which is why storedText can read
    // them.
    QCOMPARE(storedText(QStringLiteral("permissions")), QStringLiteral("[1010,8010]"));
    QCOMPARE(storedText(QStringLiteral("roles_name")), QStringLiteral(R"(["Administrator"])"));
    // The screen completes the rest.
    QVERIFY(storedText(QStringLiteral("token")) == QStringLiteral("tok"));
    // "token" still has the fixture's value and "roles" is absent: a successful userLogin alone
    // does not store them.
    QVERIFY(CacheHelper::getData(QStringLiteral("roles")).is_null());

    // The user record is stored whole, with nulls and missing keys just as they were received.
    QCOMPARE(_api.stored(QStringLiteral("authUser")), Json::Value(record));
    const Json::Value sync = _api.stored(QStringLiteral("last_sync_time"));
    QVERIFY(sync.is_string());
    const QString syncText = Json::toQString(sync.get_string());
    // Fixes the format to three fraction digits and a final "Z". The failing text is printed,
    // which a bare QVERIFY would not do.
    QVERIFY2(
        QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$)")).match(syncText).hasMatch(),
        qPrintable(syncText));
    const QDateTime at = QDateTime::fromString(syncText, Qt::ISODateWithMs);
    QVERIFY(at >= before && at <= QDateTime::currentDateTimeUtc());
}

void TestLoginCubit::languageSwitch_data()
{
    QTest::addColumn<Json::Value>("storedLanguage"); // null: none stored
    QTest::addColumn<Json::Value>("userLanguage");
    QTest::addColumn<QString>("expected"); // empty: "lang" is not written
    QTest::addColumn<Qt::LayoutDirection>("direction");

    // The one row without a switch: the stored and the user's language agree, so nothing is
    // written or loaded.
    QTest::newRow("same language") << Json::Value("en") << Json::Value("en") << QString() << Qt::LeftToRight;
    QTest::newRow("Arabic user") << Json::Value("en") << Json::Value("ar") << "ar" << Qt::RightToLeft;
    // With nothing stored, even English counts as a change and is written and loaded.
    QTest::newRow("nothing stored") << Json::Value() << Json::Value("en") << "en" << Qt::LeftToRight;
    // A user without a language gets English. This counts as a change although English is stored
    // already, so the null must not be compared as if it were "en".
    QTest::newRow("user language null") << Json::Value("en") << Json::Value() << "en" << Qt::LeftToRight;
}

void TestLoginCubit::languageSwitch()
{
    QFETCH(Json::Value, storedLanguage);
    QFETCH(Json::Value, userLanguage);
    QFETCH(QString, expected);
    QFETCH(Qt::LayoutDirection, direction);
    if (!storedLanguage.is_null())
        QVERIFY(run(CacheHelper::saveData(QStringLiteral("lang"), storedLanguage)));
    serveList(base("a/").toUtf8());
    _api.server->script("POST", QStringLiteral("/a/api/login"), accepting(user(Json::Object{{"lang", userLanguage}})));
    // Each table has its own language code as the title, so reading the title back tells which of
    // the two was loaded. The paths lie under a/, the server that accepts the sign-in.
    for (const char *language : {"ar", "en"}) {
        _api.server->script("GET", QStringLiteral("/a/api/translations/") + QLatin1String(language),
                            ScriptedAnswer::json(200, Json::Object{{"Resources", Json::Object{{"title", language}}}}));
    }
    // Starts from the English strings, whatever an earlier row has loaded.
    S::load(QLocale(QStringLiteral("en")));
    // A locale no sign-in sets: left alone unless the language changes.
    AppSession::instance().setLocale(QStringLiteral("untouched"));

    QVERIFY(std::holds_alternative<LoginSuccessState>(signIn()));

    // Without a switch there are four things to prove: "lang" keeps its old value, "onBoarding" is
    // not written, the session's locale is not touched, and no translations are requested.
    if (expected.isEmpty()) {
        QCOMPARE(storedText(QStringLiteral("lang")), QStringLiteral("en"));
        QVERIFY(CacheHelper::getData(QStringLiteral("onBoarding")).is_null());
        QCOMPARE(AppSession::instance().locale(), QStringLiteral("untouched"));
        QVERIFY(_api.server->requestsTo(QStringLiteral("/a/api/translations/en")).isEmpty());
    } else {
        QCOMPARE(storedText(QStringLiteral("lang")), expected);
        QCOMPARE(CacheHelper::getData(QStringLiteral("onBoarding")), Json::Value(true));
        QCOMPARE(AppSession::instance().locale(), expected);
        // At once, with no restart: the server's table and the built-in strings.
        QCOMPARE(_api.server->requestsTo(QStringLiteral("/a/api/translations/") + expected).size(), 1);
        QCOMPARE(AppTranslations::tr(QStringLiteral("Resources.title")), expected);
        // Compares two truths: the built-in strings are English exactly when English is expected.
        // For the Arabic row both sides must be false.
        QCOMPARE(AppSession::strings().language() == QStringLiteral("Language"), expected == QLatin1String("en"));
    }
    // The direction belongs to the whole application. Only the Arabic row turns it to
    // right-to-left.
    QCOMPARE(QGuiApplication::layoutDirection(), direction);
    S::load(QLocale(QStringLiteral("en")));
}

void TestLoginCubit::passwordIsStoredAndLoggedNowhere()
{
    serveList(base("a/").toUtf8());
    // One refusal before the success, so that the lines printed for both outcomes are searched.
    _api.server->script("POST", QStringLiteral("/a/api/login"), refusing());
    _api.server->script("POST", QStringLiteral("/x1/api/login"), accepting());
    QVERIFY(std::holds_alternative<LoginSuccessState>(signIn()));
    QTest::qWait(300); // the log writer's queued lines

    QVERIFY(!_api.log->containsText(password));
    QVERIFY(!_api.log->containsText(QStringLiteral("tok-signed-in")));
    QVERIFY(!_console->containsText(password));
    // The request body carries the password percent-encoded, so a logged body would slip past a
    // search for the plain text.
    QVERIFY(!_console->containsText(QString::fromLatin1(QUrl::toPercentEncoding(password))));
    QVERIFY(!_console->containsText(QStringLiteral("tok-signed-in")));
    // Covers each file below the fixture's home, the logs included. The token is not looked for
    // here, since the stored user record contains it.
    QDirIterator files(_api.home->path(), QDir::Files, QDirIterator::Subdirectories);
    int read = 0;
    while (files.hasNext()) {
        const QByteArray content = readFile(files.next());
        QVERIFY2(!content.contains(password.toUtf8()), qPrintable(files.filePath()));
        QVERIFY2(!content.contains(QUrl::toPercentEncoding(password)), qPrintable(files.filePath()));
        ++read;
    }
    // Without any file the loop would prove nothing, so at least one must have been read.
    QVERIFY(read > 0);
}

void TestLoginCubit::rememberMeAndPasswordVisibility()
{
    {
        // Lives in its own block, so it is gone before the second holder is made, and that one can
        // only learn the flag from storage.
        LoginCubit fresh;
        QVERIFY(fresh.rememberMe());
        QVERIFY(fresh.isPassword());
        QVERIFY(std::holds_alternative<LoginInitialState>(fresh.state()));
        QSignalSpy states(&fresh, &LoginCubit::stateChanged);
        fresh.changeRememberMe();
        QVERIFY(!fresh.rememberMe());
        // The flag is written on the press itself, without waiting for a sign-in.
        QCOMPARE(CacheHelper::getData(QStringLiteral("rememberMe")), Json::Value(false));
        QVERIFY(std::holds_alternative<changeRememberMeState>(fresh.state()));
        fresh.changePasswordVisibility();
        QVERIFY(!fresh.isPassword());
        QVERIFY(std::holds_alternative<changePasswordVisibilityState>(fresh.state()));
        QCOMPARE(states.size(), 2);
    }
    // A new holder reads the stored flag; two presses restore both.
    LoginCubit later;
    QVERIFY(!later.rememberMe());
    later.changeRememberMe();
    later.changeRememberMe();
    // After two presses the flag is back at false, in the holder and in storage. The third press
    // then shows that true is stored as well.
    QVERIFY(!later.rememberMe());
    QCOMPARE(CacheHelper::getData(QStringLiteral("rememberMe")), Json::Value(false));
    later.changeRememberMe();
    QCOMPARE(CacheHelper::getData(QStringLiteral("rememberMe")), Json::Value(true));
    // The first holder had made the password visible. That is not stored, so a new holder starts
    // hidden again.
    QVERIFY(later.isPassword());
}

void TestLoginCubit::demoUsersSignIn_data()
{
    QTest::addColumn<DemoUser>("user");
    QTest::addColumn<QString>("role");
    const QHash<QString, QString> roles{{QStringLiteral("dana"), QStringLiteral("Administrator")},
                                        {QStringLiteral("omar"), QStringLiteral("Staff")},
                                        {QStringLiteral("harbor"), QStringLiteral("Customer")}};
    // The rows come from the demo backend, so a new demo user is tested without a change here. It
    // does need an entry in the roles above, or the expected role is empty and the row fails.
    for (const DemoUser &user : DemoBackend::demoUsers())
        QTest::newRow(qPrintable(user.username)) << user << roles.value(user.username);
}

void TestLoginCubit::demoUsersSignIn()
{
    QFETCH(DemoUser, user);
    QFETCH(QString, role);
    DemoBackend demo(*_api.server);
    // Removes the refusals from init(), so that the demo backend gives the answers.
    _api.server->clearScripts();
    // No further addresses this time: the sign-in can succeed only through the list file that the
    // demo backend serves.
    LoginCubit::setCandidatesForTesting(
        LoginCubit::Candidates{_api.server->baseUrl().resolved(QUrl(QStringLiteral("domains.txt"))), {}});

    LoginCubit cubit;
    // A wrong password first. The same holder is then used again, which shows that an error does
    // not block the next attempt.
    run(cubit.userLogin(nullptr, user.username, user.password + QStringLiteral("x")));
    QVERIFY(std::holds_alternative<LoginErrorState>(cubit.state()));

    run(cubit.userLogin(nullptr, user.username, user.password));
    QVERIFY(std::holds_alternative<LoginSuccessState>(cubit.state()));
    const LoginModel &answer = std::get<LoginSuccessState>(cubit.state()).loginModel;
    QVERIFY(answer.status);
    QCOMPARE(answer.data->username, user.username);
    QCOMPARE(storedText(QStringLiteral("roles_name")), QStringLiteral(R"([")") + role + QStringLiteral(R"("])"));
    // The list must therefore lead back to this very server.
    QCOMPARE(storedText(QStringLiteral("link")), _api.server->baseUrl().toString());
    // Only the user with the customer role has a customer record; for the other roles it must be
    // absent.
    QCOMPARE(answer.data->customer.has_value(), role == QLatin1String("Customer"));
}

QTEST_MAIN(TestLoginCubit)
#include "test_login_cubit.moc"
