// The phone settings and PBX status client over real HTTP, and the phone
// service on a scripted SIP agent and a hand-driven clock.
#include "demo_backend.h"
#include "demo_phone.h"
#include "modules/calls/services/phone_service.h"
#include "modules/notification/services/local_notification_service.h"
#include "platform/app_session.h"
#include "platform/sip/sip_far_end.h"
#include "platform/sip/web_socket_sip_agent.h"
#include "stand_in_sip_server.h"
#include "support/api_fixture.h"
#include "support/fake_sip_agent.h"
#include "support/fake_timer_source.h"

#include <QDirIterator>
#include <QLoggingCategory>
#include <QNetworkProxy>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace std::chrono_literals;

// Qt Test stores each data column in a QVariant, so a type used with addColumn and QFETCH must be
// known to the meta-type system. Declaring SipIceServer also covers the QList<SipIceServer> column
// of agentSettings. The macro specialises a Qt template, so these lines have to stay outside the
// unnamed namespace below.
Q_DECLARE_METATYPE(ScriptedAnswer)
Q_DECLARE_METATYPE(SipCallState)
Q_DECLARE_METATYPE(SipCall)
Q_DECLARE_METATYPE(SipIceServer)

namespace {

const QString settingsPath = QStringLiteral("/api/getPhoneSettings");
const QString pbxPath = QStringLiteral("/pbx/api/dev-orvane/organization-status");
// The three secrets differ from one another so that secretsStayInMemory can search the output for
// each on its own. The TURN secret is also written out inside the JSON literals of
// agentSettings_data and secretsStayInMemory, so a change here has to be made there too.
const QString sipSecret = QStringLiteral("sip-secret-4711");
const QString pbxSecret = QStringLiteral("pbx-secret-4712");
const QString turnSecret = QStringLiteral("turn-secret-4713");

// One organisation with one extension is enough for the status to read as live with the message
// "Live". This is the default answer of scriptPbx.
const char *pbxAnswer =
    R"({"extensions_status":{"organizations":[{"extensions":[{"ext_num":"201","status":"available"}]}]}})";

// The id shows up in the fake agent's operation log, as in "answer c1", so tests that compare the
// log depend on this default. An empty name or identity makes incomingCallNotification fall back
// to the next text it can show.
SipCall incomingCall(const QString &id = QStringLiteral("c1"), const QString &name = QStringLiteral("Harbor Dental"),
                     const QString &identity = QStringLiteral("+14165550142"))
{
    return SipCall{id, SipCallDirection::Incoming, name, identity};
}

// The id differs from that of incomingCall, so one test can report both calls without mixing them
// up. The display name is left empty.
SipCall outgoingCall(const QString &id = QStringLiteral("c2"))
{
    return SipCall{id, SipCallDirection::Outgoing, QString(), QStringLiteral("1001")};
}

// An HTTP proxy on loopback that answers nothing and keeps every byte sent to it.
class RecordingProxy {
public:
    // Port 0 lets the system pick a free port, so the proxy can be announced only once the server
    // listens and serverPort has a value. If listening failed there would be no usable port, which
    // is why the test checks listening() first.
    RecordingProxy()
    {
        _server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&_server, &QTcpServer::newConnection, &_server, [this] {
            // Takes every connection that is waiting, not just one, so that no socket goes without
            // its readyRead handler.
            while (QTcpSocket *socket = _server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [this, socket] { received += socket->readAll(); });
            }
        });
        // The application proxy applies to the whole process, not to one request. It is in force
        // from here until the destructor runs.
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), _server.serverPort()));
    }
    // Without this, requests of later tests would still be sent towards a port on which nobody
    // listens any more.
    ~RecordingProxy() { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); }
    // The handlers in the constructor capture this, and the process has only one application
    // proxy, so a copy would have no meaning.
    RecordingProxy(const RecordingProxy &) = delete;
    RecordingProxy &operator=(const RecordingProxy &) = delete;

    bool listening() const { return _server.isListening(); }
    // Drops every connection, so that a request waiting on it fails.
    void hangUp()
    {
        // Sockets from nextPendingConnection are children of the server, so this finds each one
        // without a list of its own. abort closes at once instead of waiting for unsent data.
        for (QTcpSocket *socket : _server.findChildren<QTcpSocket *>())
            socket->abort();
    }

    // Bytes of all connections are joined in order of arrival. Declared before the server, it is
    // destroyed after it, so the socket handlers that append here never outlive it.
    QByteArray received;

private:
    QTcpServer _server;
};

} // namespace

// Each test gets a fresh PhoneService on a fake agent and a fake clock, with HTTP answered by the
// fixture's server. The usual order is to script the settings and PBX answers, run initialize,
// call FakeSipAgent::deliver so the agent's queued reports reach the phone, then move the clock
// with advanceTo. Tests named "ThroughTheRealAgent" call startRealPhone instead and wait with QTRY
// macros, because their reports come from another thread.
class TestPhoneService : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    // The client.
    void requestHeaders();
    // Qt Test pairs a function with its _data twin by name and runs it once for each row, with
    // init and cleanup around every row.
    void nothingSentWithout_data();
    void nothingSentWithout();
    void settingsAnswers_data();
    void settingsAnswers();
    void pbxAnswers_data();
    void pbxAnswers();
    void pbxThatNeverAnswersGetsOneRequest();
    void pbxTokenOnlyOverHttpsOrToThisComputer_data();
    void pbxTokenOnlyOverHttpsOrToThisComputer();

    // initialize and stop.
    void twoInitializeCallsFetchOnce();
    void registeredAgentIsNotStartedAgain();
    void stoppedAgentIsStartedAgain();
    void disabledSettingsStopThePhone();
    void missingSettingsStillPollThePbx();
    void agentStartFailure();
    void failedFetchKeepsTheSettings();
    void agentSettings_data();
    void agentSettings();
    void overlappingRefreshesKeepTheLastStarted();

    // Calls.
    void makeCall_data();
    void makeCall();
    void callStateTexts_data();
    void callStateTexts();
    void incomingCallNotification_data();
    void incomingCallNotification();
    void callOperations();
    void callThroughTheRealAgent();
    void dialTexts_data();
    void dialTexts();
    void incomingCallThroughTheRealAgent();
    void muteThroughTheRealAgent_data();
    void muteThroughTheRealAgent();
    void transferIsDeclinedThroughTheRealAgent();

    // Sign-out and secrets.
    void signOutStopsEverything();
    void signOutDropsAnswersInFlight();
    void secretsStayInMemory();
    void tracesStayBehindTheirCategories_data();
    void tracesStayBehindTheirCategories();

    // The demo organisation.
    void demoSettings_data();
    void demoSettings();
    void demoPbx();
    void demoAccountRegistersWithTheRealAgent();

private:
    // The settings answer's "data": a complete account on pbx.test with PBX
    // access; members of changes replace those of the base, null removes one.
    Json::Object settingsData(const char *changes = "{}") const;
    void scriptSettings(const char *changes = "{}");
    void scriptPbx(const char *answer = pbxAnswer);
    // Counts all requests to the path since the test began. Scripting a new answer does not reset
    // it, so expected numbers include the request that initialize made.
    int requestsTo(const QString &path) const { return int(_api.server->requestsTo(path).size()); }
    // Initialize, deliver the agent's reports, and leave it registered.
    void initializeRegistered();
    // A phone on the application's agent with a scripted media, registered
    // with the stand-in SIP server.
    void startRealPhone();
    // The status texts from now on, each change once.
    void followTexts(QStringList &texts);

    // The members for the real agent stay null until startRealPhone fills them. Phones are
    // declared after the agents and timers they work on, so destruction in reverse order takes the
    // phone away first, as cleanup also does by hand.
    std::unique_ptr<StandInSipServer> _sip;
    std::shared_ptr<ScriptedCallMedia::Log> _media;
    std::unique_ptr<WebSocketSipAgent> _realAgent;
    std::unique_ptr<PhoneService> _realPhone;

    ApiFixture _api;
    std::unique_ptr<FakeTimerSource> _timers;
    std::unique_ptr<FakeSipAgent> _agent;
    std::unique_ptr<PhoneService> _phone;
};

// Runs before each test and each data row. A QVERIFY that fails here makes Qt Test skip the test
// body.
void TestPhoneService::init()
{
    QVERIFY(_api.setUp());
    _timers = std::make_unique<FakeTimerSource>();
    _agent = std::make_unique<FakeSipAgent>();
    // On every start the fake agent reports that it is registered, but the phone learns of it only
    // at FakeSipAgent::deliver. Tests that need an unregistered phone clear this list before they
    // call initialize.
    _agent->reportsOnStart = {SipRegistrationState::Registered};
    _phone = std::make_unique<PhoneService>(PhoneApiService(), *_agent, *_timers);
}

// The order matters. Each phone goes before the agent it drives, and both phones go before the
// shared timers. Only then is the event loop settled and the session reset, so no phone is left to
// react to either. The HTTP fixture goes last.
void TestPhoneService::cleanup()
{
    _realPhone.reset();
    _realAgent.reset();
    _sip.reset();
    _phone.reset();
    _agent.reset();
    _timers.reset();
    settleEventLoop();
    AppSession::instance().resetForTesting();
    _api.tearDown();
}

// Reads the server's address for api_base_url, so it can be called only after the fixture is set
// up.
Json::Object TestPhoneService::settingsData(const char *changes) const
{
    // The switches come in different JSON types on purpose: the number 1, the string "1" and true.
    // The tests expect all of them to count as on, and disabledSettingsStopThePhone uses the
    // string "0" for off.
    Json::Object data{
        {"enabled", 1},
        {"pbx_status_enabled", "1"},
        {"username", "201"},
        {"password", Json::fromQString(sipSecret)},
        {"extension", "201"},
        {"caller_id", "Dana Whitfield"},
        {"sip_server", "wss://pbx.test/ws"},
        {"domain", "pbx.test"},
        {"api_base_url", Json::fromQString(_api.server->baseUrl().toString() + QStringLiteral("pbx"))},
        {"pbx_api_token", Json::fromQString(pbxSecret)},
        {"organization_phone_enabled", true},
        {"registration_line_id", "line-1"},
    };
    const Json::Value replaced = parsed(changes);
    // For example, {"username":null,"enabled":"0"} removes username and turns enabled from 1 into
    // "0". Because null means removal, a member whose value is null cannot be sent this way.
    for (const auto &member : replaced.get_object()) {
        if (member.value().is_null())
            data.erase(member.key());
        else
            data[member.key()] = member.value();
    }
    return data;
}

// Wraps the members in the "data" object in which the client looks for them. A later call takes
// the place of the earlier answer, which is how a test changes the settings between two runs.
void TestPhoneService::scriptSettings(const char *changes)
{
    _api.server->script("GET", settingsPath, ScriptedAnswer::json(200, Json::Object{{"data", settingsData(changes)}}));
}

// The text is sent as it stands, so a test can pass any body. The path is fixed and does not
// follow a changed api_base_url.
void TestPhoneService::scriptPbx(const char *answer)
{
    _api.server->script("GET", pbxPath, ScriptedAnswer::jsonText(200, answer));
}

// Afterwards there has been one settings request, one PBX request and one agent start, and the 5 s
// poll is running. Callers build their expected counts on this. A failed check returns only from
// this helper, so the calling test runs on after it.
void TestPhoneService::initializeRegistered()
{
    scriptSettings();
    scriptPbx();
    run(_phone->initialize());
    FakeSipAgent::deliver();
    QCOMPARE(_phone->registrationState(), SipRegistrationState::Registered);
    QVERIFY(_agent->isRegistered());
}

// Runs the client without a phone service. The fetched settings are handed to the PBX request, so
// the second call depends on what the first one parsed.
void TestPhoneService::requestHeaders()
{
    scriptSettings();
    scriptPbx();
    const PhoneApiService api;
    const Result<std::optional<PhoneSettingsModel>> settings = run(api.fetchPhoneSettings());
    QVERIFY(settings.ok());
    QVERIFY(settings.value().has_value());
    QCOMPARE(settings.value()->username(), QStringLiteral("201"));
    const Result<PbxLiveStatusModel> status = run(api.fetchPbxStatus(*settings.value()));
    QVERIFY(status.ok());
    QCOMPARE(status.value().message, QStringLiteral("Live"));
    QVERIFY(status.value().isLive);

    const QList<RecordedRequest> sent = _api.server->requests();
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent[0].method, QByteArray("GET"));
    QCOMPARE(sent[0].path, settingsPath);
    // The fixture's session token is "tok". The settings request carries it, while the PBX request
    // carries the token found in the settings answer.
    QCOMPARE(sent[0].header("Authorization"), QByteArray("Bearer tok"));
    QCOMPARE(sent[0].header("Accept"), QByteArray("application/json"));
    QCOMPARE(sent[1].method, QByteArray("GET"));
    QCOMPARE(sent[1].path, pbxPath);
    QCOMPARE(sent[1].header("Authorization"), "Bearer " + pbxSecret.toUtf8());
    QCOMPARE(sent[1].header("Accept"), QByteArray("application/json"));
    // The session token must not reach the PBX in any other header. Authorization is exempt
    // because its whole value was compared above, and names are compared without regard to case,
    // as HTTP header names have none.
    for (const auto &[name, value] : sent[1].headers)
        QVERIFY2(!value.contains("tok") || name.compare("Authorization", Qt::CaseInsensitive) == 0, name.constData());
}

// A row with a value in "missing" removes that cache key and tests the settings request. A row
// where it is empty changes the settings and tests the PBX request instead, and only then does
// pbxMessage count.
void TestPhoneService::nothingSentWithout_data()
{
    QTest::addColumn<QString>("missing");
    QTest::addColumn<QString>("settingsChanges");
    QTest::addColumn<QString>("pbxMessage");

    QTest::newRow("link") << "link"
                          << "{}"
                          << "";
    QTest::newRow("token") << "token"
                           << "{}"
                           << "";
    QTest::newRow("PBX not enabled") << ""
                                     << R"({"pbx_status_enabled":0})"
                                     << "PBX disabled";
    QTest::newRow("PBX token") << ""
                               << R"({"pbx_api_token":null})"
                               << "PBX live status unavailable";
    // When the settings list the missing fields, the message names them. The row above removes the
    // token without such a list and gets the general text.
    QTest::newRow("PBX address with missing fields") << ""
                                                     << R"({"api_base_url":null,"pbx_missing_fields":["api_base_url"]})"
                                                     << "Missing api_base_url";
}

// Both answers are scripted although neither should be used, so a request sent by mistake would be
// answered and counted like any other.
void TestPhoneService::nothingSentWithout()
{
    QFETCH(QString, missing);
    QFETCH(QString, settingsChanges);
    QFETCH(QString, pbxMessage);

    scriptSettings();
    scriptPbx();
    const PhoneApiService api;
    if (!missing.isEmpty()) {
        // Without a link or a token the fetch is not an error: the result is ok and simply holds
        // no settings.
        QVERIFY(run(CacheHelper::removeData(missing)));
        const Result<std::optional<PhoneSettingsModel>> settings = run(api.fetchPhoneSettings());
        QVERIFY(settings.ok());
        QVERIFY(!settings.value().has_value());
    } else {
        const PhoneSettingsModel settings =
            PhoneSettingsModel::fromJson(settingsData(settingsChanges.toUtf8().constData()));
        const Result<PbxLiveStatusModel> status = run(api.fetchPbxStatus(settings));
        QVERIFY(status.ok());
        QVERIFY(!status.value().isLive);
        QCOMPARE(status.value().message, pbxMessage);
    }
    // Gives a request that was sent without being awaited time to reach the server before the
    // count is taken.
    QTest::qWait(20);
    QCOMPARE(_api.server->requests().size(), 0);
}

// Here hasSettings tells "no settings came" from "settings came but the phone is off". Both give
// the text "Phone module unavailable", so the text alone would not show the difference.
void TestPhoneService::settingsAnswers_data()
{
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<QString>("statusText");
    QTest::addColumn<bool>("hasSettings");

    QTest::newRow("status 500") << ScriptedAnswer::jsonText(500, R"({"message":"Server Error"})")
                                << "Phone init failed: Exception: Failed to load phone settings (500)" << false;
    QTest::newRow("status 401") << ScriptedAnswer::jsonText(401, R"({"message":"Unauthenticated."})")
                                << "Phone init failed: Exception: Failed to load phone settings (401)" << false;
    // The expected text is built by running the same parser on the same bytes, so the row does not
    // depend on the parser's wording.
    const QByteArray html = "<html>Bad gateway</html>";
    QTest::newRow("not JSON") << ScriptedAnswer::text(200, html, "text/html")
                              << QStringLiteral("Phone init failed: ") +
                                     QString::fromStdString(Json::parseWithError(html).error)
                              << false;
    QTest::newRow("204 no content") << ScriptedAnswer::text(204, QByteArray()) << "Phone module unavailable" << false;
    // A success status other than 200 is read as well. The settings are kept even though enabled
    // is 0.
    QTest::newRow("201 with settings") << ScriptedAnswer::jsonText(201, R"({"data":{"enabled":0}})")
                                       << "Phone module unavailable" << true;
    QTest::newRow("data not an object") << ScriptedAnswer::jsonText(200, R"({"data":null})")
                                        << "Phone module unavailable" << false;
    QTest::newRow("a list") << ScriptedAnswer::jsonText(200, R"([{"enabled":1}])") << "Phone module unavailable"
                            << false;
}

// In no row may the agent be started or the PBX asked, since none of the answers yields an enabled
// phone. That is why no PBX answer is scripted.
void TestPhoneService::settingsAnswers()
{
    QFETCH(ScriptedAnswer, answer);
    QFETCH(QString, statusText);
    QFETCH(bool, hasSettings);

    _api.server->script("GET", settingsPath, answer);
    run(_phone->initialize());
    QCOMPARE(_phone->statusText(), statusText);
    QVERIFY(!_phone->isInitializing());
    QCOMPARE(_phone->settings().has_value(), hasSettings);
    QVERIFY(!_phone->phoneEnabled());
    QCOMPARE(_agent->count(QStringLiteral("start")), 0);
    QCOMPARE(requestsTo(pbxPath), 0);
}

// The column message is the text of the PBX status, and statusText is that of the phone. A refusal
// or a body that is JSON but no object changes only the first and leaves "Registered" standing. A
// body that cannot be parsed, or a section of the wrong type, shows in both.
void TestPhoneService::pbxAnswers_data()
{
    QTest::addColumn<ScriptedAnswer>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("statusText");

    const QByteArray html = "<html>Bad gateway</html>";
    QTest::newRow("not JSON") << ScriptedAnswer::text(200, html, "text/html") << "PBX error"
                              << QStringLiteral("PBX status failed: ") +
                                     QString::fromStdString(Json::parseWithError(html).error);
    QTest::newRow("refused") << ScriptedAnswer::jsonText(401, R"({"message":"Unauthorized"})") << "PBX fetch failed"
                             << "Registered";
    QTest::newRow("not an object") << ScriptedAnswer::jsonText(200, "[]") << "PBX invalid response"
                                   << "Registered";
    QTest::newRow("malformed section") << ScriptedAnswer::jsonText(200, R"({"fifo_calls":[]})") << "PBX error"
                                       << "PBX status failed: PBX section \"fifo_calls\" is not an object";
    // The settings request takes a 204 as "no settings", but here the empty body goes to the
    // parser and its error is reported.
    QTest::newRow("204 without a body to read")
        << ScriptedAnswer::text(204, QByteArray()) << "PBX error"
        << QStringLiteral("PBX status failed: ") + QString::fromStdString(Json::parseWithError(QByteArray()).error);
}

// Starts from a live status so that the bad answer has something to replace.
void TestPhoneService::pbxAnswers()
{
    QFETCH(ScriptedAnswer, answer);
    QFETCH(QString, message);
    QFETCH(QString, statusText);

    initializeRegistered();
    QVERIFY(_phone->pbxStatus().isLive);
    // The first entry answers the refresh and the second the poll's next tick. The request made by
    // initialize has already been answered by scriptPbx.
    _api.server->scriptSequence("GET", pbxPath, {answer, ScriptedAnswer::jsonText(200, pbxAnswer)});
    run(_phone->refreshPbxStatus());
    QCOMPARE(_phone->pbxStatus().message, message);
    QVERIFY(!_phone->pbxStatus().isLive);
    QCOMPARE(_phone->statusText(), statusText);

    // The next tick tries again.
    _timers->advanceTo(5s);
    // Moving the clock only sends the request. The answer still comes over a real socket, so it
    // has to be waited for. The three requests are those of initialize, the direct refresh and the
    // tick.
    QTRY_COMPARE(_phone->pbxStatus().message, QStringLiteral("Live"));
    QCOMPARE(requestsTo(pbxPath), 3);
}

// A PBX that hangs must not collect one more open request with every tick.
void TestPhoneService::pbxThatNeverAnswersGetsOneRequest()
{
    scriptSettings();
    _api.server->scriptSequence(
        "GET", pbxPath,
        {ScriptedAnswer::jsonText(200, pbxAnswer), ScriptedAnswer::failing(ScriptedAnswer::Fault::Hang)});
    run(_phone->initialize());
    QCOMPARE(requestsTo(pbxPath), 1);
    // The poll, and the period before the PBX may be asked again.
    QCOMPARE(_timers->running(), 2);

    // advanceTo takes the time since the clock's start, not a step. The tick at 5 s sends the
    // request that hangs, and those at 10, 15 and 20 s find it still open and send nothing.
    _timers->advanceTo(5s);
    QTRY_COMPARE(requestsTo(pbxPath), 2);
    _timers->advanceTo(10s);
    _timers->advanceTo(15s);
    _timers->advanceTo(20s);
    // The fake clock does not move the sockets, so real time is needed for a wrongly sent request
    // to show up. The count stays at 2, and the last live status is kept while no answer comes.
    QTest::qWait(100);
    QCOMPARE(requestsTo(pbxPath), 2);
    QCOMPARE(_phone->pbxStatus().message, QStringLiteral("Live"));
}

// The capitals row makes sure that the scheme is compared without regard to case, and the row
// without a scheme that an address is not taken for https by default.
void TestPhoneService::pbxTokenOnlyOverHttpsOrToThisComputer_data()
{
    QTest::addColumn<QString>("base"); // empty: the stand-in backend's "pbx"
    QTest::addColumn<bool>("sent");

    QTest::newRow("plain http elsewhere") << "http://pbx.northwind.example/pbx" << false;
    QTest::newRow("plain http in capitals") << "HTTP://pbx.northwind.example/pbx" << false;
    QTest::newRow("no scheme") << "pbx.northwind.example/pbx" << false;
    QTest::newRow("https") << "https://pbx.northwind.example/pbx" << true;
    QTest::newRow("http to this computer") << QString() << true;
}

// The proxy shows what would leave the computer, so the hosts in the rows are never contacted. It
// is local to the function, and each row sets up its own and takes it down again.
void TestPhoneService::pbxTokenOnlyOverHttpsOrToThisComputer()
{
    QFETCH(QString, base);
    QFETCH(bool, sent);
    // Whatever goes to another host passes this proxy and is kept there;
    // Qt reaches this computer without it.
    RecordingProxy proxy;
    QVERIFY(proxy.listening());
    const QString url = base.isEmpty() ? _api.server->baseUrl().toString() + QStringLiteral("pbx") : base;
    scriptSettings(QStringLiteral(R"({"api_base_url":"%1"})").arg(url).toUtf8().constData());
    scriptPbx();
    // The task is kept, not run to its end, because in the https row it cannot finish until the
    // test hangs up the proxy.
    QCoro::Task<> started = _phone->initialize();

    if (base.isEmpty()) {
        // The local demo and tests: answered as before.
        QTRY_VERIFY(started.isReady());
        QCOMPARE(_phone->pbxStatus().message, QStringLiteral("Live"));
        QCOMPARE(requestsTo(pbxPath), 1);
    } else if (sent) {
        // Over TLS: the proxy only sees the tunnel asked for, never the token.
        QTRY_VERIFY(proxy.received.startsWith("CONNECT pbx.northwind.example:443"));
        // The proxy never answers the CONNECT, so dropping the connection is what lets the PBX
        // request fail and initialize finish.
        proxy.hangUp();
        QTRY_VERIFY(started.isReady());
        QVERIFY(!proxy.received.contains(pbxSecret.toUtf8()));
    } else {
        QTRY_VERIFY(started.isReady());
        // One more direct refresh shows that the refusal is not limited to initialize, and makes
        // the refusal the last thing to set the status text before it is compared.
        run(_phone->refreshPbxStatus());
        QCOMPARE(_phone->pbxStatus().message, QStringLiteral("PBX error"));
        QVERIFY(!_phone->pbxStatus().isLive);
        QCOMPARE(_phone->statusText(),
                 QStringLiteral("PBX status failed: The PBX status address is not https; its token was not sent"));
        QVERIFY(proxy.received.isEmpty());
    }
}

// The second caller must neither fetch again nor wait. Its task ends while the first is still
// running, which the check of isInitializing after it shows.
void TestPhoneService::twoInitializeCallsFetchOnce()
{
    scriptSettings();
    scriptPbx();
    QSignalSpy changed(_phone.get(), &PhoneService::changed);
    // The coroutine runs at once up to its first wait, so the flag is set and changed has been
    // emitted by the time the call returns.
    QCoro::Task<> first = _phone->initialize();
    QVERIFY(_phone->isInitializing());
    QCOMPARE(changed.count(), 1);
    run(_phone->initialize());
    QVERIFY(_phone->isInitializing());
    QCOMPARE(changed.count(), 1);
    // The task is moved because it can be awaited only by its owner. Once it ends there has been
    // one fetch, one agent start and one listener for both calls.
    run(std::move(first));
    QVERIFY(!_phone->isInitializing());
    QCOMPARE(requestsTo(settingsPath), 1);
    QCOMPARE(_agent->count(QStringLiteral("start")), 1);
    QVERIFY(_phone->listenerAttached());
    QCOMPARE(_agent->listeners.size(), 1);
}

// Follows the PBX requests along the clock. They are due at 0 s, at 8 s and at 13 s, and the
// checks between them show that nothing is sent earlier.
void TestPhoneService::registeredAgentIsNotStartedAgain()
{
    initializeRegistered();
    QCOMPARE(_phone->statusText(), QStringLiteral("Registered"));
    QCOMPARE(requestsTo(pbxPath), 1);

    // Within a period of the last request the PBX is not asked again.
    _timers->advanceTo(3s);
    // At 3 s the settings are fetched again, but the agent keeps its registration and the PBX was
    // asked less than 5 s ago, so both are left alone.
    run(_phone->initialize());
    QCOMPARE(_phone->statusText(), QStringLiteral("Registered"));
    QCOMPARE(_agent->operations, QStringList{QStringLiteral("start")});
    QCOMPARE(requestsTo(settingsPath), 2);
    QCOMPARE(requestsTo(pbxPath), 1);
    QCOMPARE(_agent->listeners.size(), 1);
    // The poll was restarted: its first tick is 5 s after the second run.
    QVERIFY(_phone->pbxTimer());
    // This is where the first run's poll would have ticked. Nothing is sent, because the second
    // run replaced that poll with one due at 3 + 5 = 8 s.
    _timers->advanceTo(5s);
    QTest::qWait(20);
    QCOMPARE(requestsTo(pbxPath), 1);
    _timers->advanceTo(8s);
    QTRY_COMPARE(requestsTo(pbxPath), 2);

    // A period after the last request, a run asks the PBX at once.
    run(_phone->stop());
    // The last request was at 8 s, so at 13 s a full period has gone by and initialize asks
    // without waiting for a tick.
    _timers->advanceTo(13s);
    run(_phone->initialize());
    QCOMPARE(requestsTo(pbxPath), 3);
}

// Whether to start must be decided by asking the agent itself. The phone's last report can be out
// of date, as it is here after stop.
void TestPhoneService::stoppedAgentIsStartedAgain()
{
    initializeRegistered();
    run(_phone->stop());
    // No report came since stop: the last one still reads registered.
    QCOMPARE(_phone->registrationState(), SipRegistrationState::Registered);
    QVERIFY(!_agent->isRegistered());
    QVERIFY(!_phone->pbxTimer());

    // With no report on the next start, the status text stays at what initialize itself sets.
    _agent->reportsOnStart.clear();
    run(_phone->initialize());
    QCOMPARE(_agent->operations, (QStringList{"start", "stop", "start"}));
    QCOMPARE(_phone->statusText(), QStringLiteral("Connecting to SIP"));
}

void TestPhoneService::disabledSettingsStopThePhone()
{
    initializeRegistered();
    // A copy, so that it can be compared with the phone's status after the second run.
    const PbxLiveStatusModel live = _phone->pbxStatus();
    QVERIFY(live.isLive);

    // The string "0" counts as off, just as the number does. The settings are still stored and the
    // last PBX status stays, but the agent is stopped and the poll ends.
    scriptSettings(R"({"enabled":"0"})");
    run(_phone->initialize());
    QCOMPARE(_phone->statusText(), QStringLiteral("Phone module unavailable"));
    QCOMPARE(_agent->operations.last(), QStringLiteral("stop"));
    QVERIFY(!_phone->phoneEnabled());
    QVERIFY(_phone->settings().has_value());
    QVERIFY(!_phone->pbxTimer());
    QCOMPARE(_phone->pbxStatus(), live);
    QCOMPARE(requestsTo(pbxPath), 1);
    QVERIFY(!_phone->isReadyForIncomingCalls());
}

// An account too incomplete to register still counts as enabled, so the PBX status works without
// the agent: once at initialize and again with the tick at 5 s.
void TestPhoneService::missingSettingsStillPollThePbx()
{
    scriptSettings(R"({"username":null,"domain":null})");
    scriptPbx();
    run(_phone->initialize());
    QCOMPARE(_phone->statusText(), QStringLiteral("Missing phone settings: username, domain"));
    QCOMPARE(_agent->count(QStringLiteral("start")), 0);
    QVERIFY(_phone->phoneEnabled());
    QCOMPARE(requestsTo(pbxPath), 1);
    QVERIFY(_phone->pbxStatus().isLive);
    _timers->advanceTo(5s);
    QTRY_COMPARE(requestsTo(pbxPath), 2);
}

// Uses its own phone and the application's agent. The phone made by init is never initialized, so
// the timer count at the end belongs to this phone alone.
void TestPhoneService::agentStartFailure()
{
    // The application's agent refuses a caller id that would add a header.
    WebSocketSipAgent agent;
    PhoneService phone(PhoneApiService(), agent, *_timers);
    // In the raw string the backslashes reach the JSON parser, which turns them into a real line
    // break inside the caller id.
    scriptSettings(R"({"caller_id":"Dana\r\nX-Injected: 1"})");
    scriptPbx();
    QStringList texts;
    connect(&phone, &PhoneService::changed, this, [&] { texts.append(phone.statusText()); });
    run(phone.initialize());
    const QString refusal = QStringLiteral("The SIP display name holds a line break or NUL");
    // The agent's failure is first reported as a failed SIP start. The same error then ends
    // initialize, whose own text replaces it, so the first one can be seen only in the collected
    // list.
    QVERIFY(texts.contains(QStringLiteral("SIP start failed: ") + refusal));
    QCOMPARE(phone.statusText(), QStringLiteral("Phone init failed: ") + refusal);
    QVERIFY(!phone.isInitializing());
    QVERIFY(!agent.hasThread());
    // The run ends at the agent's refusal, before the PBX is asked and before any timer is
    // started.
    QCOMPARE(requestsTo(pbxPath), 0);
    QCOMPARE(_timers->running(), 0);
    QVERIFY(!run(phone.makeCall(QStringLiteral("1001"))));
}

// A connection that breaks is no reason to forget an account that worked. The settings from the
// first run stay, and with them phoneEnabled.
void TestPhoneService::failedFetchKeepsTheSettings()
{
    initializeRegistered();
    _api.server->script("GET", settingsPath, ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset));
    run(_phone->initialize());
    QVERIFY(_phone->statusText().startsWith(QStringLiteral("Phone init failed: ")));
    // The reason comes from the network layer and its wording may vary, so only its presence is
    // checked.
    QVERIFY(_phone->statusText().size() > QStringLiteral("Phone init failed: ").size());
    QVERIFY(_phone->settings().has_value());
    QVERIFY(_phone->phoneEnabled());
    QVERIFY(!_phone->isInitializing());
}

// Each row lists the changes to the settings and the values that must differ or stay in what the
// agent is given. Values that are the same in all rows are checked in the test itself.
void TestPhoneService::agentSettings_data()
{
    QTest::addColumn<QString>("changes");
    QTest::addColumn<QString>("webSocketUrl");
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<QList<SipIceServer>>("iceServers");

    QTest::newRow("as given") << "{}"
                              << "wss://pbx.test/ws"
                              << "sip:201@pbx.test"
                              << "Dana Whitfield" << QList<SipIceServer>();
    QTest::newRow("no scheme") << R"({"sip_server":" pbx.test:8089/ws "})"
                               << "wss://pbx.test:8089/ws"
                               << "sip:201@pbx.test"
                               << "Dana Whitfield" << QList<SipIceServer>();
    QTest::newRow("plain ws kept") << R"({"sip_server":"ws://127.0.0.1:8767/ws"})"
                                   << "ws://127.0.0.1:8767/ws"
                                   << "sip:201@pbx.test"
                                   << "Dana Whitfield" << QList<SipIceServer>();
    QTest::newRow("upper-case scheme is not one") << R"({"sip_server":"WSS://pbx.test"})"
                                                  << "wss://WSS://pbx.test"
                                                  << "sip:201@pbx.test"
                                                  << "Dana Whitfield" << QList<SipIceServer>();
    QTest::newRow("account address given") << R"({"sip_uri":"sip:dana@pbx.test"})"
                                           << "wss://pbx.test/ws"
                                           << "sip:dana@pbx.test"
                                           << "Dana Whitfield" << QList<SipIceServer>();
    QTest::newRow("display name from extension") << R"({"caller_id":null,"extension":"2001"})"
                                                 << "wss://pbx.test/ws"
                                                 << "sip:201@pbx.test"
                                                 << "2001" << QList<SipIceServer>();
    // The display name is the first of caller id, extension and user name that holds text. A
    // caller id of one blank counts as missing, so with no extension the user name 201 is used.
    QTest::newRow("display name from user name") << R"({"caller_id":" ","extension":null})"
                                                 << "wss://pbx.test/ws"
                                                 << "sip:201@pbx.test"
                                                 << "201" << QList<SipIceServer>();
    QTest::newRow("TURN with credentials")
        << R"({"turn_server":"turn:turn.test:3478","turn_username":"u","turn_password":"turn-secret-4713"})"
        << "wss://pbx.test/ws"
        << "sip:201@pbx.test"
        << "Dana Whitfield"
        << QList<SipIceServer>{{QStringLiteral("turn:turn.test:3478"), QStringLiteral("u"), turnSecret}};
    // Credentials that are not given stay unset; they are not passed as empty strings.
    QTest::newRow("TURN alone") << R"({"turn_server":"turn:turn.test"})"
                                << "wss://pbx.test/ws"
                                << "sip:201@pbx.test"
                                << "Dana Whitfield"
                                << QList<SipIceServer>{{QStringLiteral("turn:turn.test"), std::nullopt, std::nullopt}};
    QTest::newRow("TURN credentials without server") << R"({"turn_username":"u","turn_password":"p"})"
                                                     << "wss://pbx.test/ws"
                                                     << "sip:201@pbx.test"
                                                     << "Dana Whitfield" << QList<SipIceServer>();
}

void TestPhoneService::agentSettings()
{
    QFETCH(QString, changes);
    QFETCH(QString, webSocketUrl);
    QFETCH(QString, uri);
    QFETCH(QString, displayName);
    QFETCH(QList<SipIceServer>, iceServers);

    scriptSettings(changes.toUtf8().constData());
    scriptPbx();
    run(_phone->initialize());
    QCOMPARE(_agent->starts.size(), 1);
    // Refers to an entry in the fake agent's own list, so the agent must not be started again
    // while it is in use.
    const SipAgentSettings &settings = _agent->starts.first();
    QCOMPARE(settings.transport, SipTransport::WebSocket);
    QCOMPARE(settings.webSocketUrl, webSocketUrl);
    QCOMPARE(settings.uri, uri);
    QCOMPARE(settings.authorizationUser, QStringLiteral("201"));
    QCOMPARE(settings.password, sipSecret);
    QCOMPARE(settings.displayName, displayName);
    QCOMPARE(settings.userAgent, QStringLiteral("Orvane App"));
    QVERIFY(settings.registerOnStart);
    QCOMPARE(settings.registerExpires, 600);
    QCOMPARE(settings.registrarServer, QStringLiteral("pbx.test"));
    QCOMPARE(settings.host, QStringLiteral("pbx.test"));
    QCOMPARE(settings.dtmfMode, SipDtmfMode::Rfc2833);
    QCOMPARE(settings.iceServers, iceServers);

    // Calls and answers carry the same ICE servers, audio only.
    FakeSipAgent::deliver();
    // Calling needs a registered phone, which the delivery just above provides.
    QVERIFY(run(_phone->makeCall(QStringLiteral("1001"))));
    QCOMPARE(_agent->callOptions.size(), 1);
    QCOMPARE(_agent->callOptions.first(), (SipCallOptions{true, false, iceServers}));
}

// Of two refreshes under way at once, the one started last decides the result, even when its
// answer comes first.
void TestPhoneService::overlappingRefreshesKeepTheLastStarted()
{
    initializeRegistered();
    _api.server->scriptSequence(
        "GET", pbxPath,
        {ScriptedAnswer::jsonText(200,
                                  R"({"extensions_status":{"organizations":[{"extensions":[{"ext_num":"old"}]}]}})")
             .after(300ms),
         ScriptedAnswer::jsonText(200,
                                  R"({"extensions_status":{"organizations":[{"extensions":[{"ext_num":"new"}]}]}})")});
    QCoro::Task<> first = _phone->refreshPbxStatus();
    // The second refresh may start only when the server has the first request. Otherwise the two
    // could take each other's answers from the sequence.
    QTRY_COMPARE(requestsTo(pbxPath), 2);
    run(_phone->refreshPbxStatus());
    QCOMPARE(_phone->pbxStatus().extensions.first().extension, QStringLiteral("new"));
    // Waits for the slow "old" answer as well. It arrives after "new" is in place and must be
    // dropped.
    run(std::move(first));
    QCOMPARE(requestsTo(pbxPath), 3);
    QCOMPARE(_phone->pbxStatus().extensions.first().extension, QStringLiteral("new"));
}

// An empty operation means that the agent must not have been asked to call at all. In the last row
// it was asked and refused, so the operation is there although the result is false.
void TestPhoneService::makeCall_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("registered");
    QTest::addColumn<bool>("inCall");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("statusText");

    QTest::newRow("extension") << "1001" << true << false << false << true << "call sip:1001@pbx.test"
                               << "Calling 1001";
    QTest::newRow("trimmed") << "  1001 " << true << false << false << true << "call sip:1001@pbx.test"
                             << "Calling 1001";
    // A full SIP address goes out as typed. A bare number such as 1001 becomes sip:1001 at the
    // domain from the settings.
    QTest::newRow("SIP address unchanged")
        << "sip:7@other.test" << true << false << false << true << "call sip:7@other.test"
        << "Calling sip:7@other.test";
    QTest::newRow("blanks") << "   " << true << false << false << false << ""
                            << "Registered";
    QTest::newRow("not registered") << "1001" << false << false << false << false << ""
                                    << "Connecting to SIP";
    QTest::newRow("during a call") << "1001" << true << true << false << false << ""
                                   << "In call";
    QTest::newRow("refused by the agent") << "1001" << true << false << true << false << "call sip:1001@pbx.test"
                                          << "Call failed";
}

void TestPhoneService::makeCall()
{
    QFETCH(QString, target);
    QFETCH(bool, registered);
    QFETCH(bool, inCall);
    QFETCH(bool, refused);
    QFETCH(bool, result);
    QFETCH(QString, operation);
    QFETCH(QString, statusText);

    // Has to happen before initialize, because the fake agent reports its registration as part of
    // the start.
    if (!registered)
        _agent->reportsOnStart.clear();
    scriptSettings();
    scriptPbx();
    run(_phone->initialize());
    FakeSipAgent::deliver();
    // A confirmed call is put in place first, so the refusal that follows comes from the call
    // already there.
    if (inCall) {
        _agent->reportCall(outgoingCall(), SipCallState::Confirmed);
        FakeSipAgent::deliver();
    }
    _agent->refuseCalls = refused;
    QStringList texts;
    connect(_phone.get(), &PhoneService::changed, this, [&] { texts.append(_phone->statusText()); });

    QCOMPARE(run(_phone->makeCall(target)), result);
    QCOMPARE(_agent->operations.filter(QStringLiteral("call ")),
             operation.isEmpty() ? QStringList() : QStringList{operation});
    QCOMPARE(_phone->statusText(), statusText);
    // The text "Calling 1001" is set before the agent is asked, so a refusal shows both texts in
    // this order.
    if (refused)
        QCOMPARE(texts, (QStringList{"Calling 1001", "Call failed"}));
}

// The direction matters only for Progress, which reads "Ringing" for an outgoing call and
// "Incoming call" for an incoming one. The last three states end the call, and keepsCall is false
// for them.
void TestPhoneService::callStateTexts_data()
{
    QTest::addColumn<SipCallState>("state");
    QTest::addColumn<bool>("incoming");
    QTest::addColumn<QString>("statusText");
    QTest::addColumn<bool>("keepsCall");

    QTest::newRow("new") << SipCallState::New << false << "Connecting call" << true;
    QTest::newRow("connecting") << SipCallState::Connecting << false << "Connecting call" << true;
    QTest::newRow("progress out") << SipCallState::Progress << false << "Ringing" << true;
    QTest::newRow("progress in") << SipCallState::Progress << true << "Incoming call" << true;
    QTest::newRow("accepted") << SipCallState::Accepted << false << "In call" << true;
    QTest::newRow("confirmed") << SipCallState::Confirmed << true << "In call" << true;
    QTest::newRow("stream") << SipCallState::Stream << false << "Audio connected" << true;
    QTest::newRow("microphone silent") << SipCallState::MicrophoneSilent << false << "No sound from the microphone"
                                       << true;
    QTest::newRow("muted") << SipCallState::Muted << false << "Muted" << true;
    QTest::newRow("unmuted") << SipCallState::Unmuted << false << "Unmuted" << true;
    QTest::newRow("held") << SipCallState::Held << false << "Call on hold" << true;
    QTest::newRow("resumed") << SipCallState::Resumed << false << "Call resumed" << true;
    QTest::newRow("transfer") << SipCallState::Transfer << false << "Transfer declined" << true;
    QTest::newRow("failed") << SipCallState::Failed << false << "Call failed" << false;
    QTest::newRow("ended") << SipCallState::Ended << true << "Call ended" << false;
    QTest::newRow("idle") << SipCallState::Idle << false << "Phone idle" << false;
}

void TestPhoneService::callStateTexts()
{
    QFETCH(SipCallState, state);
    QFETCH(bool, incoming);
    QFETCH(QString, statusText);
    QFETCH(bool, keepsCall);

    initializeRegistered();
    const SipCall call = incoming ? incomingCall() : outgoingCall();
    // A call in its first state comes before the state under test, so that there is a call to
    // mute, keep or drop.
    _agent->reportCall(call, SipCallState::New);
    FakeSipAgent::deliver();
    // Mutes first, because an end of the mute can be seen only if it was on before.
    _phone->toggleMute();
    QVERIFY(_phone->isMuted());
    QVERIFY(!_phone->canCall());

    QSignalSpy changed(_phone.get(), &PhoneService::changed);
    _agent->reportCall(call, state);
    QCOMPARE(_phone->callState(), SipCallState::New); // queued, not yet delivered
    FakeSipAgent::deliver();
    // One report leads to one changed signal, however many of the values below it alters.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(_phone->callState(), state);
    QCOMPARE(_phone->statusText(), statusText);
    QCOMPARE(_phone->currentCall().has_value(), keepsCall);
    // The agent's unmuted report is what the microphone is.
    QCOMPARE(_phone->isMuted(), keepsCall && state != SipCallState::Unmuted);
    // A call counts as incoming only while it rings. The confirmed row has an incoming call too,
    // yet expects false.
    QCOMPARE(_phone->isIncomingCall(), state == SipCallState::Progress && incoming);
    QCOMPARE(_phone->canCall(), !keepsCall);
}

// The caller shown is the display name, then the identity, then a fixed text. The last row also
// leaves the call id empty, and the notification must still be requested.
void TestPhoneService::incomingCallNotification_data()
{
    QTest::addColumn<SipCall>("call");
    QTest::addColumn<QString>("caller");

    QTest::newRow("display name") << incomingCall(QStringLiteral("c1"), QStringLiteral("Harbor Dental"))
                                  << "Harbor Dental";
    QTest::newRow("identity") << incomingCall(QStringLiteral("c1"), QString()) << "+14165550142";
    QTest::newRow("neither") << incomingCall(QStringLiteral(""), QString(), QString()) << "Incoming call";
}

void TestPhoneService::incomingCallNotification()
{
    QFETCH(SipCall, call);
    QFETCH(QString, caller);

    initializeRegistered();
    // The notification service is one object for the whole process, so the spy starts only after
    // the setup and sees just this test's signals.
    QSignalSpy requested(&LocalNotificationService::instance(), &LocalNotificationService::callNotificationRequested);
    _agent->reportCall(call, SipCallState::New);
    _agent->reportCall(call, SipCallState::Progress);
    // An outgoing call that rings asks for nothing.
    _agent->reportCall(outgoingCall(), SipCallState::Progress);
    FakeSipAgent::deliver();
    // Three reports are delivered but only one notification is asked for: New and Progress of the
    // same call must not ask twice.
    QCOMPARE(requested.count(), 1);
    QCOMPARE(requested.first().at(0).toString(), call.id);
    QCOMPARE(requested.first().at(1).toString(), caller);
}

void TestPhoneService::callOperations()
{
    initializeRegistered();
    // Nothing to act on without a call.
    _phone->answerCall();
    _phone->toggleMute();
    _phone->sendDtmf(QStringLiteral("5"));
    QCOMPARE(_agent->operations, QStringList{QStringLiteral("start")});
    QVERIFY(!_phone->isMuted());
    QCOMPARE(_phone->statusText(), QStringLiteral("Registered"));

    // Without a call, hanging up still sets the text and the Ended state, but the agent is not
    // told anything.
    _phone->hangupCall();
    QCOMPARE(_phone->statusText(), QStringLiteral("Call ended"));
    QCOMPARE(_phone->callState(), SipCallState::Ended);
    QCOMPARE(_agent->operations, QStringList{QStringLiteral("start")});

    _agent->reportCall(incomingCall(), SipCallState::New);
    _agent->reportCall(incomingCall(), SipCallState::Progress);
    FakeSipAgent::deliver();
    QVERIFY(_phone->isIncomingCall());
    _phone->answerCall();
    QCOMPARE(_phone->statusText(), QStringLiteral("Answering call"));
    // The ICE list is empty because the default settings name no TURN server.
    QCOMPARE(_agent->callOptions.last(), (SipCallOptions{true, false, {}}));
    // Empty digits are ignored. The operation log compared at the end holds only "dtmf c1 5".
    _phone->sendDtmf(QString());
    _phone->sendDtmf(QStringLiteral("5"));
    QCOMPARE(_phone->statusText(), QStringLiteral("Answering call"));

    // The phone sets its own text as soon as the mute is done. The agent's report comes later and
    // replaces it, so "Microphone muted" turns into "Muted".
    _phone->toggleMute();
    QVERIFY(_phone->isMuted());
    QCOMPARE(_phone->statusText(), QStringLiteral("Microphone muted"));
    _agent->reportCall(incomingCall(), SipCallState::Muted);
    FakeSipAgent::deliver();
    QCOMPARE(_phone->statusText(), QStringLiteral("Muted"));
    _phone->toggleMute();
    QVERIFY(!_phone->isMuted());
    QCOMPARE(_phone->statusText(), QStringLiteral("Microphone unmuted"));

    // The call is dropped right away, without waiting for the agent to report its end, so the
    // phone can call again at once.
    _phone->hangupCall();
    QCOMPARE(_agent->operations, (QStringList{"start", "answer c1", "dtmf c1 5", "mute c1", "unmute c1", "hangup c1"}));
    QVERIFY(!_phone->currentCall());
    QCOMPARE(_phone->callState(), SipCallState::Ended);
    QVERIFY(_phone->canCall());

    // Transport reports only notify.
    QSignalSpy changed(_phone.get(), &PhoneService::changed);
    // Two reports are delivered, one on the transport and one message, but changed is emitted once
    // and the text stays.
    _agent->reportTransport(SipTransportState::Disconnected);
    _agent->reportMessage({QStringLiteral("sip:x@pbx.test"), QStringLiteral("text/plain"), QStringLiteral("hi")});
    FakeSipAgent::deliver();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(_phone->statusText(), QStringLiteral("Call ended"));
}

// To be called at the start of a test, before its own SIP scripts. The account added to the server
// must match the user name and password of settingsData, otherwise the registration never succeeds
// and the wait below runs out.
void TestPhoneService::startRealPhone()
{
    _sip = std::make_unique<StandInSipServer>();
    _sip->addAccount("201", sipSecret);
    QVERIFY(_sip->start() != 0);
    _media = std::make_shared<ScriptedCallMedia::Log>();
    _realAgent = std::make_unique<WebSocketSipAgent>(ScriptedCallMedia::factory(_media));
    _realPhone = std::make_unique<PhoneService>(PhoneApiService(), *_realAgent, *_timers);
    const QByteArray changes = R"({"sip_server":")" + _sip->url().toUtf8() + R"("})";
    scriptSettings(changes.constData());
    scriptPbx();
    run(_realPhone->initialize());
    // The registration goes over a real socket and may end after initialize does, so it is waited
    // for and not delivered by hand.
    QTRY_COMPARE(_realPhone->registrationState(), SipRegistrationState::Registered);
    // Drops the records of the registration, so tests can count from zero and dialTexts can demand
    // an empty list.
    _sip->clearRecords();
}

// changed is also emitted when something other than the text changes. Only neighbouring repeats
// are left out, so a text that returns after another one is listed again.
void TestPhoneService::followTexts(QStringList &texts)
{
    connect(_realPhone.get(), &PhoneService::changed, this, [this, &texts] {
        if (texts.isEmpty() || texts.last() != _realPhone->statusText())
            texts.append(_realPhone->statusText());
    });
}

void TestPhoneService::callThroughTheRealAgent()
{
    startRealPhone();
    // Nothing reaches the media without a call.
    _realPhone->sendDtmf(QStringLiteral("5"));
    // Still outside a call, so neither this nor the digit before it may appear in the media log
    // compared at the end.
    _realPhone->toggleMute();
    QStringList texts;
    // Connected only now, so the list starts with the call and holds none of the texts from the
    // registration.
    followTexts(texts);
    _sip->script("INVITE", {farEndAnswer()});
    QVERIFY(run(_realPhone->makeCall(QStringLiteral("1001"))));
    QTRY_COMPARE(_realPhone->callState(), SipCallState::Confirmed);
    QVERIFY(_realPhone->currentCall());
    QCOMPARE(_realPhone->currentCall()->remoteIdentity, QStringLiteral("1001"));
    QVERIFY(!_realPhone->canCall());

    _realPhone->toggleMute();
    // Waits for the agent's report before the digit is sent, which fixes the order "mute", "dtmf
    // 5" in the media log.
    QTRY_COMPARE(_realPhone->callState(), SipCallState::Muted);
    _realPhone->sendDtmf(QStringLiteral("5"));
    QTRY_VERIFY(_media->entries().contains(QStringLiteral("dtmf 5")));
    _realPhone->hangupCall();
    QTRY_COMPARE(_sip->requests("BYE").size(), 1);
    QTRY_VERIFY(_media->entries().contains(QStringLiteral("close")));
    // The call is over, so these two must do nothing. The final media log ends with "close" and
    // holds no "dtmf 7".
    _realPhone->sendDtmf(QStringLiteral("7"));
    _realPhone->toggleMute();
    settleEventLoop();
    // Lets late reports from the telephony thread arrive, so the list of texts is complete before
    // it is counted.
    QTest::qWait(100);

    // The call's new state and the mute's outcome come back from the telephony
    // thread apart: either may be said first.
    QCOMPARE(texts.size(), 7);
    QCOMPARE(texts.mid(0, 4), (QStringList{"Calling 1001", "Connecting call", "Ringing", "In call"}));
    // Entries 4 and 5 are compared as a set because their order is not fixed. With the four texts
    // before them and "Call ended" after, the total is seven.
    QCOMPARE(QSet<QString>(texts.begin() + 4, texts.begin() + 6), (QSet<QString>{"Muted", "Microphone muted"}));
    QCOMPARE(texts.last(), QStringLiteral("Call ended"));
    QCOMPARE(_media->entries(), (QStringList{"offer", "apply", "mute", "dtmf 5", "close"}));
    QVERIFY(!_realPhone->currentCall());
    QVERIFY(_realPhone->canCall());
    QCOMPARE(_sip->requests("INVITE").size(), 1);
}

// The column requestUri is what must stand in the INVITE. In rows where started is false nothing
// may be sent, so it is empty there.
void TestPhoneService::dialTexts_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("started");
    QTest::addColumn<QByteArray>("requestUri");

    QTest::newRow("extension") << "1001" << true << QByteArray("sip:1001@pbx.test");
    QTest::newRow("SIP address unchanged") << "sip:7@other.test" << true << QByteArray("sip:7@other.test");
    // The ">" would close the address in a header, so it becomes %3E, while ";" is allowed in the
    // user part and stays.
    QTest::newRow("bracket and parameter escaped") << "1001>;x" << true << QByteArray("sip:1001%3E;x@pbx.test");
    // The blank becomes %20 and the hash %23, so "1 00#" turns into "1%2000%23".
    QTest::newRow("blank and hash escaped") << "1 00#" << true << QByteArray("sip:1%2000%23@pbx.test");
    QTest::newRow("a header after CR LF") << "1001\r\nX: 1" << false << QByteArray();
    // Put together from pieces because a plain C string passed to the row would end at the NUL.
    QTest::newRow("NUL") << QStringLiteral("1001") + QChar(0) + QStringLiteral("2") << false << QByteArray();
    QTest::newRow("not a SIP address") << "sip:bad uri" << false << QByteArray();
}

void TestPhoneService::dialTexts()
{
    QFETCH(QString, target);
    QFETCH(bool, started);
    QFETCH(QByteArray, requestUri);
    startRealPhone();
    // The busy answer ends the call quickly, so the rows that do send an INVITE finish in the
    // Failed state.
    _sip->script("INVITE", {SipServerAnswer::respond(486, "Busy Here")});
    QCOMPARE(run(_realPhone->makeCall(target)), started);
    if (started) {
        QTRY_COMPARE(_sip->requests("INVITE").size(), 1);
        const SipServerRecord invite = _sip->requests("INVITE").first();
        // The whole request line is compared in the raw text, so anything added to the address
        // would be noticed even if the parser accepted it.
        QVERIFY(invite.text.startsWith("INVITE " + requestUri + " SIP/2.0\r\n"));
        QCOMPARE(invite.message->to.uri, requestUri);
        QVERIFY(!invite.message->header("x").size());
        QTRY_COMPARE(_realPhone->callState(), SipCallState::Failed);
    } else {
        // Time for a request to arrive if one had been sent after all, since its absence cannot be
        // waited for.
        QTest::qWait(200);
        QVERIFY(_sip->records().isEmpty());
        QVERIFY(!_realPhone->currentCall());
    }
    QVERIFY(_sip->parseFailures().isEmpty());
}

void TestPhoneService::incomingCallThroughTheRealAgent()
{
    startRealPhone();
    QSignalSpy requested(&LocalNotificationService::instance(), &LocalNotificationService::callNotificationRequested);
    // The id returned here is also the id of the phone's call, which is why it can be compared
    // with the notification's first argument.
    const QByteArray id = _sip->sendInvite(harborDental, ScriptedCallMedia::offer("sendrecv"));
    QTRY_VERIFY(_realPhone->isIncomingCall());
    QCOMPARE(_realPhone->statusText(), QStringLiteral("Incoming call"));
    QCOMPARE(requested.count(), 1);
    QCOMPARE(requested.first().at(0).toString(), QString::fromLatin1(id));
    QCOMPARE(requested.first().at(1).toString(), QStringLiteral("Harbor Dental"));
    QCOMPARE(_realPhone->currentCall()->remoteIdentity, QStringLiteral("+14165550142"));

    _realPhone->answerCall();
    QTRY_COMPARE(_realPhone->callState(), SipCallState::Confirmed);
    QCOMPARE(_realPhone->statusText(), QStringLiteral("In call"));
    // This time the far end hangs up. The phone must follow to Ended and drop the call without any
    // action of its own.
    QVERIFY(_sip->sendInDialog(id, "BYE"));
    QTRY_COMPARE(_realPhone->callState(), SipCallState::Ended);
    QCOMPARE(_realPhone->statusText(), QStringLiteral("Call ended"));
    QVERIFY(!_realPhone->currentCall());
}

// The column media is the full log expected of the scripted media. A refused mute is in it as
// well, since the attempt is recorded even if it fails.
void TestPhoneService::muteThroughTheRealAgent_data()
{
    QTest::addColumn<bool>("whileRinging");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("muted");
    QTest::addColumn<QStringList>("media");

    // The mute pressed while ringing is applied before the answer is made, so "mute" comes first
    // and the call starts out silent.
    QTest::newRow("pressed while ringing, then answered")
        << true << false << true << QStringList{"mute", "answer sendrecv"};
    QTest::newRow("pressed while ringing, refused by the media")
        << true << true << false << QStringList{"mute", "answer sendrecv"};
    QTest::newRow("refused by the media in the call")
        << false << true << false << QStringList{"offer", "apply", "mute"};
    QTest::newRow("in the call") << false << false << true << QStringList{"offer", "apply", "mute"};
}

void TestPhoneService::muteThroughTheRealAgent()
{
    QFETCH(bool, whileRinging);
    QFETCH(bool, refused);
    QFETCH(bool, muted);
    QFETCH(QStringList, media);
    startRealPhone();
    if (whileRinging) {
        _sip->sendInvite(harborDental, ScriptedCallMedia::offer("sendrecv"));
        QTRY_VERIFY(_realPhone->isIncomingCall());
        _realPhone->toggleMute();
        // Kept for the media the answer makes; the call still rings.
        QTRY_VERIFY(_realPhone->isMuted());
        QCOMPARE(_realPhone->statusText(), QStringLiteral("Microphone muted"));
        QVERIFY(_realPhone->isIncomingCall());
        // Set only after the press, which was accepted because there was no media yet. The refusal
        // comes when the answer makes the media, and then isMuted has to go back to false although
        // the call is confirmed.
        if (refused)
            _media->setFailure(QStringLiteral("mute"), QStringLiteral("no microphone"));
        _realPhone->answerCall();
        QTRY_COMPARE(_realPhone->callState(), SipCallState::Confirmed);
    } else {
        _sip->script("INVITE", {farEndAnswer()});
        QVERIFY(run(_realPhone->makeCall(QStringLiteral("1001"))));
        QTRY_COMPARE(_realPhone->callState(), SipCallState::Confirmed);
        if (refused)
            _media->setFailure(QStringLiteral("mute"), QStringLiteral("no microphone"));
        _realPhone->toggleMute();
        // In a call the outcome comes back from the telephony thread, so the text is waited for. A
        // refusal names the media's reason.
        QTRY_COMPARE(_realPhone->statusText(),
                     refused ? QStringLiteral("Mute failed: no microphone") : QStringLiteral("Microphone muted"));
    }
    settleEventLoop();
    QTest::qWait(50);
    // The button reads "Unmute" exactly while the media is muted.
    QCOMPARE(_realPhone->isMuted(), muted);
    QCOMPARE(_media->entries(), media);
    // Only a phone that is muted can be unmuted. The refused rows end here.
    if (!muted)
        return;
    _realPhone->toggleMute();
    QTRY_VERIFY(!_realPhone->isMuted());
    QCOMPARE(_media->entries(), media + QStringList{"unmute"});
    QCOMPARE(_realPhone->statusText(), QStringLiteral("Microphone unmuted"));
}

void TestPhoneService::transferIsDeclinedThroughTheRealAgent()
{
    startRealPhone();
    _sip->script("INVITE", {farEndAnswer()});
    QVERIFY(run(_realPhone->makeCall(QStringLiteral("1001"))));
    QTRY_COMPARE(_realPhone->callState(), SipCallState::Confirmed);
    const QByteArray id = _realPhone->currentCall()->id.toUtf8();
    // The request is sent inside the confirmed call's dialog, so the phone's own call id is needed
    // to address it.
    QVERIFY(_sip->sendInDialog(id, "REFER", {}, {}, {{"Refer-To", "<sip:1002@pbx.test>"}}));
    QTRY_COMPARE(_realPhone->callState(), SipCallState::Transfer);
    QCOMPARE(_realPhone->statusText(), QStringLiteral("Transfer declined"));
    // In SIP 603 means Decline, so the far end is told at once that the transfer will not happen.
    QCOMPARE(_sip->responsesTo(id, "REFER").last().status(), 603);
    // The call goes on.
    QVERIFY(_realPhone->currentCall());
    QVERIFY(_sip->requests("BYE").isEmpty());
}

void TestPhoneService::signOutStopsEverything()
{
    initializeRegistered();
    // Signing out is tested at its hardest, with a call under way, the microphone muted and the
    // poll running.
    _agent->reportCall(incomingCall(), SipCallState::Confirmed);
    FakeSipAgent::deliver();
    _phone->toggleMute();
    QVERIFY(_phone->pbxTimer());

    QSignalSpy changed(_phone.get(), &PhoneService::changed);
    AppSession::instance().end();
    // All the values below change together, but listeners are told once and never see a
    // half-cleared phone.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(_agent->operations.last(), QStringLiteral("stop"));
    QVERIFY(!_agent->isRegistered());
    QVERIFY(!_phone->settings());
    QCOMPARE(_phone->pbxStatus(), PbxLiveStatusModel::empty(QStringLiteral("Waiting")));
    QCOMPARE(_phone->registrationState(), SipRegistrationState::None);
    QVERIFY(!_phone->currentCall());
    QCOMPARE(_phone->callState(), SipCallState::Idle);
    QCOMPARE(_phone->statusText(), QStringLiteral("Phone idle"));
    QVERIFY(!_phone->isInitializing());
    QVERIFY(!_phone->isMuted());
    QVERIFY(!_phone->phoneEnabled());
    QVERIFY(!_phone->pbxTimer());
    QCOMPARE(_timers->running(), 0);

    // The stopped run's last reports change nothing, and nothing polls.
    _agent->reportRegistration(SipRegistrationState::Unregistered);
    _agent->reportCall(incomingCall(), SipCallState::Ended);
    _agent->reportTransport(SipTransportState::Disconnected);
    FakeSipAgent::deliver();
    // Counted here and compared after 60 s on the clock, which would have been twelve periods of
    // the poll.
    const int pbxRequests = requestsTo(pbxPath);
    _timers->advanceTo(60s);
    QTest::qWait(50);
    QCOMPARE(requestsTo(pbxPath), pbxRequests);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(_phone->registrationState(), SipRegistrationState::None);
    QCOMPARE(_phone->statusText(), QStringLiteral("Phone idle"));

    // The next user's initialize registers anew, and the new run's reports count.
    scriptSettings(R"({"username":"202","extension":"202","caller_id":"Omar Haddad"})");
    // The new settings change only the user. The PBX answer scripted by initializeRegistered is
    // still in place.
    run(_phone->initialize());
    FakeSipAgent::deliver();
    QCOMPARE(_agent->starts.size(), 2);
    QCOMPARE(_agent->starts.last().uri, QStringLiteral("sip:202@pbx.test"));
    QCOMPARE(_phone->registrationState(), SipRegistrationState::Registered);
    QCOMPARE(_phone->statusText(), QStringLiteral("Registered"));
}

void TestPhoneService::signOutDropsAnswersInFlight()
{
    // A settings answer that arrives after the sign-out.
    _api.server->script("GET", settingsPath,
                        ScriptedAnswer::json(200, Json::Object{{"data", settingsData()}}).after(200ms));
    scriptPbx();
    QCoro::Task<> initializing = _phone->initialize();
    // The sign-out must come while the answer is on its way, so the test first waits until the
    // server has the request. The answer follows 200 ms later.
    QTRY_COMPARE(requestsTo(settingsPath), 1);
    AppSession::instance().end();
    // The flag is cleared by the sign-out itself and does not wait for the task that is still
    // running.
    QVERIFY(!_phone->isInitializing());
    // Runs the old task to its end. Its settings arrive but must be thrown away: no agent start,
    // no PBX request and no timer.
    run(std::move(initializing));
    QVERIFY(!_phone->settings());
    QCOMPARE(_phone->statusText(), QStringLiteral("Phone idle"));
    QCOMPARE(_agent->count(QStringLiteral("start")), 0);
    QCOMPARE(requestsTo(pbxPath), 0);
    QCOMPARE(_timers->running(), 0);

    // A PBX answer that arrives after the sign-out.
    initializeRegistered();
    // The body holds a queue, so a late answer that was applied would differ from the empty status
    // expected below.
    _api.server->script(
        "GET", pbxPath,
        ScriptedAnswer::jsonText(200, R"({"fifo_calls":{"organizations":[{"queues":[{}]}]}})").after(200ms));
    QCoro::Task<> refreshing = _phone->refreshPbxStatus();
    QTRY_COMPARE(requestsTo(pbxPath), 2);
    AppSession::instance().end();
    run(std::move(refreshing));
    QCOMPARE(_phone->pbxStatus(), PbxLiveStatusModel::empty());
    QCOMPARE(_phone->statusText(), QStringLiteral("Phone idle"));
}

// Goes through the ordinary course and two failures, an unreadable PBX answer and a refused agent
// start, since error texts are where a secret could easily slip in.
void TestPhoneService::secretsStayInMemory()
{
    // Recording starts before the first request, so that the console output of the whole course is
    // searched.
    ConsoleRecorder console;
    QStringList texts;
    connect(_phone.get(), &PhoneService::changed, this, [&] { texts.append(_phone->statusText()); });

    scriptSettings(R"({"turn_server":"turn:turn.test","turn_username":"u","turn_password":"turn-secret-4713"})");
    scriptPbx();
    run(_phone->initialize());
    FakeSipAgent::deliver();
    _timers->advanceTo(5s);
    QTRY_COMPARE(requestsTo(pbxPath), 2);
    QVERIFY(run(_phone->makeCall(QStringLiteral("1001"))));
    _agent->reportCall(outgoingCall(), SipCallState::Confirmed);
    FakeSipAgent::deliver();
    _phone->sendDtmf(QStringLiteral("1"));
    _phone->hangupCall();
    _api.server->script("GET", pbxPath, ScriptedAnswer::text(200, "not json"));
    run(_phone->refreshPbxStatus());
    _agent->startFailure = QStringLiteral("refused");
    run(_phone->stop());
    run(_phone->initialize());
    AppSession::instance().end();
    // Shows that the password did reach the agent, so the searches below look for a value that was
    // in use.
    QVERIFY(_agent->starts.first().password == sipSecret);

    // With an empty list the loop below would pass without testing anything.
    QVERIFY(texts.size() > 10);
    for (const QString &secret : {sipSecret, pbxSecret, turnSecret}) {
        for (const QString &text : texts)
            QVERIFY2(!text.contains(secret), qPrintable(text));
        QVERIFY(!console.containsText(secret));
        QVERIFY(!_api.log->containsText(secret));
        // Searches everything under the fixture's home folder, hidden files and subfolders
        // included.
        QDirIterator files(_api.home->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QVERIFY2(!readFile(path).contains(secret.toUtf8()), qPrintable(path));
        }
    }
    // Shows that the recorder caught something, without which the console check would prove
    // nothing.
    QVERIFY(!console.lines.isEmpty());
}

// The session token picks the account. An empty account column means that the agent must not be
// started. The second row shows that a phone without PBX access still registers.
void TestPhoneService::demoSettings_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("statusText");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("pbxMessage");

    QTest::newRow("dana") << "demo-dana-1"
                          << "Registered"
                          << "sip:201@pbx.northwind.example"
                          << "Live";
    QTest::newRow("omar") << "demo-omar-1"
                          << "Registered"
                          << "sip:202@pbx.northwind.example"
                          << "PBX disabled";
    QTest::newRow("harbor") << "demo-harbor-1"
                            << "Phone module unavailable"
                            << ""
                            << "Waiting";
    QTest::newRow("unknown token") << "other"
                                   << "Phone init failed: Exception: Failed to load phone settings (401)"
                                   << ""
                                   << "Waiting";
}

void TestPhoneService::demoSettings()
{
    QFETCH(QString, token);
    QFETCH(QString, statusText);
    QFETCH(QString, account);
    QFETCH(QString, pbxMessage);

    // Puts the demo organisation's answers on the fixture's server, so neither settings nor PBX
    // answers are scripted here.
    DemoBackend demo(*_api.server);
    QVERIFY(run(CacheHelper::saveData(QStringLiteral("token"), Json::fromQString(token))));
    run(_phone->initialize());
    FakeSipAgent::deliver();
    QCOMPARE(_phone->statusText(), statusText);
    QCOMPARE(_phone->pbxStatus().message, pbxMessage);
    QCOMPARE(_agent->starts.size(), account.isEmpty() ? 0 : 1);
    if (account.isEmpty())
        return;
    const SipAgentSettings &started = _agent->starts.first();
    QCOMPARE(started.uri, account);
    // This is the demo's default port, which demoAccountRegistersWithTheRealAgent has to put back
    // after changing it.
    QCOMPARE(started.webSocketUrl, QStringLiteral("ws://127.0.0.1:8767/ws"));
    QCOMPARE(started.registrarServer, QStringLiteral("pbx.northwind.example"));
    if (token.contains(QLatin1String("omar")))
        QCOMPARE(_phone->settings()->pbxAccessMessage(), QStringLiteral("Missing api_base_url + pbx_api_token"));
}

void TestPhoneService::demoPbx()
{
    DemoBackend demo(*_api.server);
    QVERIFY(run(CacheHelper::saveData(QStringLiteral("token"), Json::Value("demo-dana-1"))));
    run(_phone->initialize());
    const PbxLiveStatusModel &status = _phone->pbxStatus();
    QVERIFY(status.isLive);
    QStringList extensions;
    for (const PbxExtensionStatus &entry : status.extensions)
        extensions.append(entry.extension + QLatin1Char(' ') + entry.state);
    QCOMPARE(extensions,
             (QStringList{"201 available", "202 in_call", "203 ringing", "204 offline", "205 not_registered"}));
    QCOMPARE(status.extensions.first().employeeName, QStringLiteral("Dana Whitfield"));
    QCOMPARE(status.queues.size(), 2);
    QCOMPARE(status.queues[0].name, QStringLiteral("Support"));
    QCOMPARE(status.queues[0].ringNumber, QStringLiteral("600"));
    QCOMPARE(status.queues[0].calls.size(), 2);
    // The demo counts the wait from its own start, so it can only have grown. The parked call's
    // duration below is checked up to the minute for the same reason.
    QVERIFY(status.queues[0].calls[0].waitSeconds >= 42);
    QCOMPARE(status.queues[1].name, QStringLiteral("Sales"));
    QVERIFY(status.queues[1].calls.isEmpty());
    QCOMPARE(status.parkedCalls.size(), 1);
    QCOMPARE(status.parkedCalls[0].slot, QStringLiteral("701"));
    QCOMPARE(status.parkedCalls[0].parkedBy, QStringLiteral("202"));
    QCOMPARE(status.parkedCalls[0].callerLabel, QStringLiteral("Greenway Property Management (+16475550117)"));
    QVERIFY(status.parkedCalls[0].duration.startsWith(QStringLiteral("1m ")));

    // The PBX answers its own token only.
    const QList<RecordedRequest> sent = _api.server->requestsTo(pbxPath);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].header("Authorization"), QByteArray("Bearer demo-pbx-token"));
    const PhoneSettingsModel other = PhoneSettingsModel::fromJson(settingsData());
    // These settings point to the same server but carry the test's own PBX token, which the demo
    // refuses. The temporary service lives until run returns, as both are in one expression.
    QCOMPARE(run(PhoneApiService().fetchPbxStatus(other)).value().message, QStringLiteral("PBX fetch failed"));
}

void TestPhoneService::demoAccountRegistersWithTheRealAgent()
{
    DemoBackend demo(*_api.server);
    StandInSipServer sip;
    configureDemoSipServer(sip);
    QVERIFY(sip.start() != 0);
    // The port has to be set before initialize, because the address in the settings answer carries
    // it.
    setDemoSipPort(sip.port());
    // The port is shared by the whole process. The guard puts it back even when a failed check
    // leaves the function early.
    const auto restorePort = qScopeGuard([] { setDemoSipPort(8767); });
    QVERIFY(run(CacheHelper::saveData(QStringLiteral("token"), Json::Value("demo-dana-1"))));
    WebSocketSipAgent agent;
    PhoneService phone(PhoneApiService(), agent, *_timers);
    // The registration may end while the start still reads the PBX status,
    // so the texts are kept as they come.
    QStringList texts;
    connect(&phone, &PhoneService::changed, this, [&] {
        if (texts.isEmpty() || texts.last() != phone.statusText())
            texts.append(phone.statusText());
    });
    run(phone.initialize());
    QTRY_COMPARE(phone.registrationState(), SipRegistrationState::Registered);
    QCOMPARE(identifierText(phone.registrationState()), QStringLiteral("REGISTERED"));
    QCOMPARE(phone.statusText(), QStringLiteral("Registered"));
    // "Connecting to SIP" must be in the list and must come before "Registered". Other texts may
    // stand between them.
    const qsizetype connecting = texts.indexOf(QStringLiteral("Connecting to SIP"));
    QVERIFY2(connecting >= 0 && connecting < texts.indexOf(QStringLiteral("Registered")), qPrintable(texts.join(", ")));
    QVERIFY(phone.isReadyForIncomingCalls());

    // A lost connection does not leave the phone looking ready.
    sip.dropConnections();
    QTRY_COMPARE(phone.registrationState(), SipRegistrationState::Unregistered);
    QCOMPARE(phone.statusText(), QStringLiteral("Unregistered"));
    QVERIFY(!phone.isReadyForIncomingCalls());
    // The agent comes back by itself, in real time, so this wait gets ten seconds, more than the
    // macro's default.
    QTRY_COMPARE_WITH_TIMEOUT(phone.registrationState(), SipRegistrationState::Registered, 10000);
    QVERIFY(phone.isReadyForIncomingCalls());
    // One connection from the start and one after the drop: the agent came back with a single
    // attempt that reached the server.
    QCOMPARE(sip.connectionCount(), 2);
    QVERIFY(sip.parseFailures().isEmpty());
}

void TestPhoneService::tracesStayBehindTheirCategories_data()
{
    QTest::addColumn<QString>("rules");
    QTest::addColumn<bool>("traced");
    QTest::newRow("as the application starts") << QString() << false;
    // The two rules are separated by a line break, as Qt's filter rules require. One turns on the
    // HTTP requests and the other the SIP messages.
    QTest::newRow("turned on") << "orvane.api.debug=true\norvane.sip=true" << true;
}

// A registration and a refused call: the console shows the failure's
// warning, and the requests and SIP messages only when the rules ask.
void TestPhoneService::tracesStayBehindTheirCategories()
{
    QFETCH(QString, rules);
    QFETCH(bool, traced);
    ConsoleRecorder console(ConsoleRecorder::Levels::AsConfigured);
    // The rules apply to the whole process and are set before the phone starts, so that the
    // registration is traced too. The guard below clears them again on every way out.
    QLoggingCategory::setFilterRules(rules);
    const auto restore = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    startRealPhone();
    // The media fails while it makes the offer. makeCall still returns true, and the failure
    // reaches the phone afterwards as the Failed state.
    _media->setFailure(QStringLiteral("offer"), QStringLiteral("no sound card"));
    QVERIFY(run(_realPhone->makeCall(QStringLiteral("1001"))));
    QTRY_COMPARE(_realPhone->callState(), SipCallState::Failed);
    settleEventLoop();

    // The warning has to appear with and without the rules. Only the three checks after it follow
    // the column traced.
    QVERIFY(console.containsText(QStringLiteral("Call media failed: no sound card")));
    QCOMPARE(console.containsText(QStringLiteral("SIP sent:")), traced);
    QCOMPARE(console.containsText(QStringLiteral("SIP received:")), traced);
    QCOMPARE(console.containsText(QStringLiteral("GET ") + _api.server->baseUrl().toString()), traced);
}

// Provides main with an application object and its event loop. The moc file is included below
// because a Q_OBJECT class declared in a .cpp file needs its generated code in the same
// translation unit.
QTEST_MAIN(TestPhoneService)
#include "test_phone_service.moc"
