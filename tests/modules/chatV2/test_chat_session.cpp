// The chat connection across a signed-in session: its secrets stay out of
// every console line, log line and bar, and the end of the session (sign-out
// or logout) closes it and forgets the user's listeners, counts and token.
#include "modules/AppCubit/app_cubit.h"
#include "modules/home/crystal_badge.h"
#include "modules/home/home_bottom_bar.h"
#include "modules/home/home_screen.h"
#include "modules/home/session_services.h"
#include "modules/login/cubit/login_cubit.h"
#include "platform/account_screens.h"
#include "platform/app_session.h"
#include "platform/navigator.h"
#include "shared/components/navigation.h"
#include "shared/local/app_logger.h"
#include "support/chat_fixture.h"
#include "support/home_fixture.h"

#include <QSignalSpy>

using namespace std::chrono_literals;

namespace {

// Runs sign-in, the chat connection and the end of a session against the fixtures' HTTP and chat
// servers. A test calls _signIn, which leaves a stored user record, then _openChat, which reads
// that record back, connects and registers until the manager holds a new session token. The test
// then ends the session and checks both sides: what the manager, the cache and the listeners still
// hold, and what the server saw on its numbered connections. Chat delays run on the fixture's own
// clock, so a reconnect comes due when a test moves that clock with advanceTo.
const QString password = QStringLiteral("pw-Secret-1");

// Gives an empty string for a missing entry or one that is not a string, so a comparison with a
// session token fails instead of reading the wrong type.
QString storedText(const QString &key)
{
    const Json::Value value = CacheHelper::getData(key);
    return value.is_string() ? Json::toQString(value.get_string()) : QString();
}

} // namespace

class TestChatSession : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // The API fixture comes first: the logger below needs its home directory and _serveSignIn
        // needs its server.
        QVERIFY(_api.setUp(QString()));
        QVERIFY(_chat.setUp());
        AppSession::instance().resetForTesting();
        AppLogger::setInstance(std::make_unique<AppLogger>(_api.home->path() + QStringLiteral("/logs")));
        // _serveSignIn hands out these same two chat tokens, and the list of secrets spells out
        // dana's again, so a change here has to be made there too.
        _chat.server->addUser(QStringLiteral("dana"), QStringLiteral("ct-dana-5f1c9a"));
        _chat.server->addUser(QStringLiteral("omar"), QStringLiteral("ct-omar-8e2d4b"));
        _serveSignIn();
    }
    void cleanup()
    {
        LoginCubit::setCandidatesForTesting(std::nullopt);
        _chat.tearDown();
        // The logger writes below _api.home, so it is detached while that fixture is still up.
        AppLogger::setInstance(nullptr);
        AppSession::instance().resetForTesting();
        _api.tearDown();
    }

    void busySessionKeepsItsTokensOutOfEveryLine();
    void sessionEndClosesTheChat_data();
    void sessionEndClosesTheChat();
    void homeChatBadgeFollowsTheCounts();

private:
    // The sign-in route answers each user with a record that points at the chat server.
    void _serveSignIn()
    {
        const QString base = _api.server->baseUrl().toString();
        // The login finds its server through this list. The scripted list holds the fixture
        // server's own address, which brings the login request back to the route below.
        LoginCubit::setCandidatesForTesting(
            LoginCubit::Candidates{_api.server->baseUrl().resolved(QUrl(QStringLiteral("domains.txt"))), {}});
        _api.server->script("GET", QStringLiteral("/domains.txt"), ScriptedAnswer::text(200, base.toUtf8() + "\n"));
        _api.server->route("POST", QStringLiteral("/api/login"), [this](const RecordedRequest &request) {
            const QUrlQuery form(QString::fromUtf8(request.body));
            const QString username = form.queryItemValue(QStringLiteral("username"), QUrl::FullyDecoded);
            const QString chatToken =
                username == QLatin1String("dana") ? QStringLiteral("ct-dana-5f1c9a") : QStringLiteral("ct-omar-8e2d4b");
            Json::Object record = _chat.server->authUser(username, chatToken);
            // These fields are laid over the record from authUser and replace any that share a
            // key. The API token is built from the username and differs from the chat token, so
            // each can be searched for separately.
            for (const auto &[key, value] : Json::Object{{"id", username == QLatin1String("dana") ? 1 : 2},
                                                         {"name", Json::fromQString(username)},
                                                         {"email", "x@northwind.example"},
                                                         {"username", Json::fromQString(username)},
                                                         {"roles", Json::Array{"staff"}},
                                                         {"roles_name", Json::Array{"Staff"}},
                                                         {"permissions", Json::Array{1010}},
                                                         {"image", nullptr},
                                                         {"lang", "en"},
                                                         {"token", Json::fromQString("tok-" + username)}})
                record[key] = value;
            return ScriptedAnswer::json(200,
                                        Json::Object{{"status", true}, {"message", "ok"}, {"data", std::move(record)}});
        });
    }

    // The cubit is gone when this returns, so the later steps depend on what the login stored:
    // _openChat reads the authUser entry. Any final state other than LoginSuccessState gives
    // false.
    bool _signIn(const QString &username)
    {
        LoginCubit cubit;
        run(cubit.userLogin(nullptr, username, password));
        return std::holds_alternative<LoginSuccessState>(cubit.state());
    }

    // What the chat list does when it opens: the address and the credentials
    // from the stored user record, connect, Register, wait for the session token.
    bool _openChat()
    {
        const std::optional<ChatProtocol::ChatUser> user =
            ChatProtocol::ChatUser::fromAuthUser(_api.stored(QStringLiteral("authUser")));
        if (!user || !user->hasCredentials())
            return false;
        // On a second call in one session the manager can still hold the earlier token, and a
        // plain check for a token could then pass at once on the old one. With no earlier token,
        // the first to arrive differs from the empty optional and ends the wait.
        const std::optional<QString> before = _chat.manager->sessionToken();
        run(_chat.manager->connect(ChatProtocol::endpointAddress(*user)));
        if (!run(_chat.manager->send(ChatProtocol::registerFrame(user->username, user->token))))
            return false;
        return QTest::qWaitFor([&] { return _chat.manager->sessionToken() && _chat.manager->sessionToken() != before; },
                               5000);
    }

    ApiFixture _api;
    ChatFixture _chat;
};

void TestChatSession::busySessionKeepsItsTokensOutOfEveryLine()
{
    // Created before the sign-in so that the login's own lines are recorded as well as the chat's.
    ConsoleRecorder console;
    WebSocketManager &manager = *_chat.manager;
    QVERIFY(_signIn(QStringLiteral("dana")));
    // One Register is refused, which brings the error path into the record. _openChat still
    // succeeds because it waits for a token, which a later Register obtains.
    _chat.server->setRegisterErrors(1, QStringLiteral("Token expired"));
    QVERIFY(_openChat());
    const QString first = *manager.sessionToken();
    QVERIFY(run(manager.send(ChatProtocol::getRooms(first))));
    QVERIFY(run(manager.send(ChatProtocol::broadcastMessage(first, QStringLiteral("12"),
                                                            ChatProtocol::messageContent(QStringLiteral("hi")),
                                                            ChatProtocol::messageInformation()))));
    manager.getUserStatus(QStringLiteral("omar"));

    // The server drops the connection: reconnect after 2 s and register again.
    _chat.server->closeConnection();
    // The clock moves only after the manager has noticed the drop, so that its reconnect delay is
    // already running when the 2 s pass.
    QTRY_COMPARE(manager.connectionState(), ConnectionState::closed);
    _chat.advanceTo(2s);
    QTRY_VERIFY(manager.sessionToken() && *manager.sessionToken() != first);
    QVERIFY(run(manager.send(ChatProtocol::getLastMessagesInRoom(*manager.sessionToken(), QStringLiteral("12")))));

    // An address the manager refuses, then the right one again.
    const QString refused = ChatProtocol::endpointAddress(QStringLiteral("http://c.example"), QStringLiteral("ws"));
    run(manager.connect(refused));
    QCOMPARE(manager.connectionState(), ConnectionState::error);
    QVERIFY(_openChat());

    signOut(nullptr);
    QTRY_VERIFY(_chat.server->openConnections().isEmpty());
    // Closing can leave queued work that still writes lines, so the event loop settles before the
    // records are collected.
    settleEventLoop();

    // The access token is listed both as it stands and percent-encoded, since the query of an
    // address can show it in either form.
    QStringList secrets{ChatProtocol::accessToken(),
                        QString::fromLatin1(QUrl::toPercentEncoding(ChatProtocol::accessToken())),
                        QStringLiteral("ct-dana-5f1c9a"), QStringLiteral("tok-dana"), password};
    for (int connection = 1; connection <= _chat.server->connectionCount(); ++connection) {
        if (!_chat.server->sessionTokenOf(connection).isEmpty())
            secrets.append(_chat.server->sessionTokenOf(connection));
    }
    // Five fixed entries plus three session tokens: from the first registration, from the
    // reconnect after the drop and from the connection opened after the refused address. A lower
    // count would mean that a token is not being searched for.
    QCOMPARE(secrets.size(), 8);
    QStringList lines;
    for (const auto &[category, message] : console.lines)
        lines.append(category + QLatin1Char(' ') + message);
    for (const auto &[level, message] : _api.log->lines)
        lines.append(level + QLatin1Char(' ') + message);
    for (const SnackBar &bar : _api.messenger->bars)
        lines.append(bar.text);
    lines.append(run(AppLogger::instance().readLogs()).split(QLatin1Char('\n')));
    // The chat did write its lines, the address without its query among them.
    QVERIFY(
        console.containsText(QStringLiteral("Connecting to ") + _chat.server->chatServer() + QStringLiteral("/chat/")));
    QVERIFY(console.containsText(QStringLiteral("Invalid WebSocket URL format")));
    // With nothing recorded, the loop below would pass without having looked at anything; these
    // checks rule that out.
    QVERIFY(!console.of(QStringLiteral("orvane.chat")).isEmpty());
    for (const QString &line : std::as_const(lines)) {
        for (const QString &secret : std::as_const(secrets))
            QVERIFY2(!line.contains(secret), qPrintable(QStringLiteral("a secret in: ") + line.left(200)));
        // These two checks need no known value: the first catches an address written with its
        // token query, the second a Register frame quoted as JSON.
        QVERIFY2(!line.contains(QLatin1String("?token=")), qPrintable(line.left(200)));
        QVERIFY2(!line.contains(QLatin1String("\"Register\"")), qPrintable(line.left(200)));
    }
}

void TestChatSession::sessionEndClosesTheChat_data()
{
    QTest::addColumn<bool>("logout");
    QTest::newRow("sign-out") << false;
    QTest::newRow("logout") << true;
}

// Runs once for each way of ending a session and holds both to the same result. The second half
// signs in another user on the same manager, where anything left over from dana would show up in
// omar's counts, listeners or frames.
void TestChatSession::sessionEndClosesTheChat()
{
    QFETCH(bool, logout);
    WebSocketManager &manager = *_chat.manager;
    QVERIFY(_signIn(QStringLiteral("dana")));
    QVERIFY(_openChat());
    const QString danaToken = *manager.sessionToken();
    QCOMPARE(_chat.server->userOf(1), QStringLiteral("dana"));
    ListenerLog dana;
    manager.addListener(QStringLiteral("chat_list"), dana.listener(QStringLiteral("chat_list")));
    manager.addListener(QStringLiteral("chat_12"), dana.listener(QStringLiteral("chat_12")));
    _chat.server->pushJson(parsed(R"({"event":"chat_message","data":{"room":12,"username":"omar","message":"aGk="}})"));
    _chat.server->pushJson(parsed(R"({"event":"chat_message","data":{"room":4}})"));
    // One message in room 12 and one in room 4. The second has neither username nor message and
    // still counts.
    QTRY_COMPARE(manager.getTotalUnseenCount(), 2);
    QCOMPARE(storedText(QStringLiteral("chat_session_token")), danaToken);

    // The spy starts after both messages were counted, so it sees only what the end of the session
    // emits: a single signal with an empty map, although two rooms had counts.
    QSignalSpy counts(&manager, &WebSocketManager::unseenCountsChanged);
    if (logout) {
        _api.server->script("POST", QStringLiteral("/api/logout"), ScriptedAnswer::json(200, parsed("{}")));
        AccountScreens screens;
        AppCubit cubit(screens);
        run(cubit.logout(nullptr));
    } else {
        signOut(nullptr);
    }
    QTRY_VERIFY(!_chat.server->isOpen(1));
    QCOMPARE(manager.connectionState(), ConnectionState::closed);
    QCOMPARE(manager.getTotalUnseenCount(), 0);
    QVERIFY(manager.unseenCounts().isEmpty());
    QCOMPARE(counts.size(), 1);
    QVERIFY(counts.first().first().value<WebSocketManager::UnseenCounts>().isEmpty());
    QVERIFY(!manager.hasListener());
    QVERIFY(!manager.sessionToken());
    QVERIFY(CacheHelper::getData(QStringLiteral("chat_session_token")).is_null());
    // Nothing reconnects to the previous user's server on its own.
    _chat.advanceTo(10min);
    QCOMPARE(_chat.server->connectionCount(), 1);
    // pushJson reports false here because connection 1 is closed.
    QVERIFY(!_chat.server->pushJson(parsed(R"({"event":"chat_message","data":{"room":12}})"), 1));

    // The next user signs in, and the chat registers afresh with their own tokens.
    QVERIFY(_signIn(QStringLiteral("omar")));
    QVERIFY(_openChat());
    QCOMPARE(_chat.server->connectionCount(), 2);
    QCOMPARE(_chat.server->userOf(2), QStringLiteral("omar"));
    const QList<ChatFrameRecord> registers = _chat.server->framesOf(QStringLiteral("Register"));
    QCOMPARE(Json::text(registers.last().json(), "token"), QStringLiteral("ct-omar-8e2d4b"));
    const QString omarToken = *manager.sessionToken();
    QVERIFY(omarToken != danaToken);
    QCOMPARE(omarToken, _chat.server->sessionTokenOf(2));
    QCOMPARE(storedText(QStringLiteral("chat_session_token")), omarToken);

    ListenerLog omar;
    manager.addListener(QStringLiteral("chat_12"), omar.listener(QStringLiteral("chat_12")));
    // Omar listens under the key dana used. Her log is measured before the push and compared after
    // omar's copy has arrived, so a listener of hers that survived would have been called by then.
    const qsizetype danaHeard = dana.received.size();
    _chat.server->pushJson(parsed(R"({"event":"chat_message","data":{"room":12,"username":"lee"}})"), 2);
    QTRY_COMPARE(omar.received.size(), 1);
    QCOMPARE(dana.received.size(), danaHeard);
    // Room 12 stands at 1, not 2: dana's unseen message in the same room is not carried over.
    QCOMPARE(manager.unseenCounts(), (WebSocketManager::UnseenCounts{{QStringLiteral("12"), 1}}));
    QVERIFY(run(manager.send(ChatProtocol::getRooms(*manager.sessionToken()))));
    QTRY_COMPARE(_chat.server->framesOf(QStringLiteral("GetRooms")).size(), 1);
    const ChatFrameRecord rooms = _chat.server->framesOf(QStringLiteral("GetRooms")).first();
    QCOMPARE(rooms.connection, 2);
    QCOMPARE(Json::toQString(rooms.field("session_token").as_string()), omarToken);
}

void TestChatSession::homeChatBadgeFollowsTheCounts()
{
    storeUser(QStringLiteral("Staff"), QStringLiteral("staff"), codeList({1010, 8010}),
              QStringLiteral(R"({"id":2,"name":"Omar","active_chat":"10"})"));
    // The installed instance is a pointer to this local, so it is cleared again at the end of the
    // test.
    SessionServices services(*_chat.timers, []() -> QCoro::Task<> { co_return; });
    SessionServices::setInstanceForTesting(&services);
    Navigator navigator;
    navigator.resize(1000, 700);
    auto *home = new HomeScreen;
    navigator.open(home);
    QTRY_VERIFY(home->isStarted());
    auto *bar = home->findChild<HomeBottomBar *>();
    QVERIFY(bar);
    QVERIFY(!bar->unseenBadge());

    // No Register is sent here: the counts follow from the chat_message frames alone.
    run(_chat.manager->connect(_chat.address()));
    QTRY_COMPARE(_chat.server->connectionCount(), 1);
    for (const char *room : {"12", "12", "3"})
        _chat.server->pushJson(Json::Object{{"event", "chat_message"}, {"data", Json::Object{{"room", room}}}});
    // The total counts messages, not rooms: two in room 12 and one in room 3 make 3. Opening room
    // 12 then takes its two away and leaves 1.
    QTRY_COMPARE(home->totalUnseenCount(), 3);
    QTRY_VERIFY(bar->unseenBadge());
    QCOMPARE(bar->unseenBadge()->text(), QStringLiteral("3"));
    _chat.manager->setActiveRoom(QStringLiteral("12"));
    QCOMPARE(home->totalUnseenCount(), 1);

    AppSession::instance().end();
    // The count is gone as soon as end returns, while the badge is given time to disappear.
    QCOMPARE(home->totalUnseenCount(), 0);
    QTRY_VERIFY(!bar->unseenBadge());
    SessionServices::setInstanceForTesting(nullptr);
}

QTEST_MAIN(TestChatSession)
#include "test_chat_session.moc"
