/*
 * Accepts TCP or TLS connections, judges each WebSocket handshake from its peeked request head,
 * and passes the accepted ones to a QWebSocketServer that does no listening of its own. Once
 * upgraded, a socket becomes an entry in _connections, and its position plus one is the connection
 * number used everywhere else. A text frame is recorded, announced, matched to an answer (script,
 * then handler, then built-in reply) and delivered at once or through the timer source. Entries
 * are kept after closing, so numbers stay stable and the user and session of a closed connection
 * can still be read.
 */
#include "stand_in_chat_server.h"

#include "app_settings.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QUuid>
#include <QWebSocket>
#include <QWebSocketServer>

namespace {

// A request head longer than this is refused.
constexpr qsizetype maxHeadBytes = 16 * 1024;

QByteArray frameText(const Json::Value &frame)
{
    return Json::writeBytes(frame);
}

} // namespace

// Parses the stored text anew on each call. Text that is not valid JSON, or is JSON but not an
// object, gives an empty object, so event() and field() also work on broken frames.
Json::Object ChatFrameRecord::json() const
{
    std::optional<Json::Value> value = Json::parse(text);
    if (!value || !value->is_object())
        return {};
    return std::move(value->get_object());
}

QString ChatFrameRecord::event() const
{
    return Json::text(json(), "event");
}

// Looks in "data" first, then in the frame itself, and gives JSON null when neither has the key.
// For {"event":"Register","username":"ann"} there is no "data", so field("username") finds "ann"
// at the top level. A key present in both places yields the one in "data".
Json::Value ChatFrameRecord::field(std::string_view key) const
{
    const Json::Object frame = json();
    if (const Json::Object *data = Json::object(frame, "data")) {
        if (const Json::Value *value = data->if_contains(key))
            return *value;
    }
    if (const Json::Value *value = frame.if_contains(key))
        return *value;
    return nullptr;
}

ChatAnswer ChatAnswer::json(const Json::Value &frame)
{
    return ChatAnswer{{frameText(frame)}, {}};
}

// Puts all frames into one answer, so a later after() delays the whole batch once, not each frame.
// An empty list is the same as none().
ChatAnswer ChatAnswer::jsonList(const QList<Json::Value> &frames)
{
    ChatAnswer answer;
    for (const Json::Value &frame : frames)
        answer.frames.append(frameText(frame));
    return answer;
}

ChatAnswer ChatAnswer::after(std::chrono::milliseconds wait) &&
{
    delay = wait;
    return std::move(*this);
}

// The WebSocket server runs in NonSecureMode even for wss: TLS is ended by the QSslServer in front
// of it, so it only sees decrypted sockets.
StandInChatServer::StandInChatServer(TimerSource &timers, QObject *parent)
    : QObject(parent), _timers(timers),
      _webSockets(std::make_unique<QWebSocketServer>(QStringLiteral("orvane-chat"), QWebSocketServer::NonSecureMode)),
      _accessToken(QString::fromUtf8(AppSettings::chatAccessToken))
{
    _clock.start();
    connect(_webSockets.get(), &QWebSocketServer::newConnection, this, &StandInChatServer::_opened);
}

StandInChatServer::~StandInChatServer()
{
    // Timers go before the sockets their callbacks work on.
    _timersRunning.clear();
    for (Connection &connection : _connections) {
        if (connection.socket) {
            // abort() can emit disconnected, whose handler would emit connectionClosed from an
            // object under destruction, so the signals are cut first.
            QObject::disconnect(connection.socket, nullptr, this, nullptr);
            connection.socket->abort();
            delete connection.socket.data();
        }
    }
}

quint16 StandInChatServer::start(quint16 port)
{
    _secure = false;
    return _listen(std::make_unique<QTcpServer>(), port);
}

quint16 StandInChatServer::startSecure(const QSslConfiguration &configuration, quint16 port)
{
    _secure = true;
    auto server = std::make_unique<QSslServer>();
    server->setSslConfiguration(configuration);
    return _listen(std::move(server), port);
}

quint16 StandInChatServer::_listen(std::unique_ptr<QTcpServer> server, quint16 port)
{
    _tcp = std::move(server);
    // With a QSslServer a connection joins the pending queue only after its TLS handshake, so this
    // signal is used instead of newConnection, which does not promise a queued socket.
    connect(_tcp.get(), &QTcpServer::pendingConnectionAvailable, this, &StandInChatServer::_accept);
    if (!_tcp->listen(QHostAddress::LocalHost, port))
        return 0;
    _port = _tcp->serverPort();
    return _port;
}

QSslConfiguration StandInChatServer::selfSignedConfiguration()
{
    QFile certificate(QStringLiteral(":/chat_tls/self_signed.crt"));
    QFile key(QStringLiteral(":/chat_tls/self_signed.key"));
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // If either file cannot be opened, the default configuration comes back, without a certificate
    // or key.
    if (!certificate.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
        return configuration;
    configuration.setLocalCertificate(QSslCertificate(certificate.readAll(), QSsl::Pem));
    configuration.setPrivateKey(QSslKey(key.readAll(), QSsl::Rsa, QSsl::Pem));
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    return configuration;
}

QString StandInChatServer::chatServer() const
{
    return (_secure ? QStringLiteral("https://127.0.0.1:") : QStringLiteral("ws://127.0.0.1:")) +
           QString::number(_port);
}

// Only builds the record. The user is not added to _users, so a test that restricts Register must
// call addUser with the same name and token.
Json::Object StandInChatServer::authUser(const QString &username, const QString &token) const
{
    return Json::Object{
        {"chat_server", Json::fromQString(chatServer())},
        {"chat_server_ws", Json::fromQString(chatPath())},
        {"chat_client", Json::Object{{"username", Json::fromQString(username)}, {"token", Json::fromQString(token)}}}};
}

void StandInChatServer::addUser(const QString &username, const QString &token)
{
    _users.insert(username, token);
}

// A script stays in place for every later frame of the event, and a second call replaces the
// first; there is no queue.
void StandInChatServer::script(const QString &event, ChatAnswer answer)
{
    _scripts.insert(event, std::move(answer));
}

void StandInChatServer::route(const QString &event, ChatHandler handler)
{
    _routes.insert(event, std::move(handler));
}

// Register and Ping fall back to their built-in answers afterwards; added users and the knobs are
// untouched.
void StandInChatServer::clearScripts()
{
    _scripts.clear();
    _routes.clear();
}

void StandInChatServer::setRegisterErrors(int count, const QString &reason)
{
    _registerErrors = count;
    _registerErrorReason = reason;
}

void StandInChatServer::releaseHandshakes()
{
    // The list is taken out before the loop, so handshakes that start waiting meanwhile go into a
    // fresh list. A delay timer still running for a released socket no longer finds it in _waiting
    // and does nothing.
    const QList<QPointer<QTcpSocket>> waiting = std::exchange(_waiting, {});
    for (const QPointer<QTcpSocket> &socket : waiting) {
        if (socket)
            _handOver(socket);
    }
}

void StandInChatServer::_accept()
{
    while (QTcpSocket *socket = _tcp->nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { _readHead(socket); });
        // Bytes may have arrived before readyRead was connected, and no further signal is due for
        // them, so they are read here.
        if (socket->bytesAvailable() > 0)
            _readHead(socket);
    }
}

// The request head is read without taking it, so the WebSocket server can
// answer the handshake from the same bytes.
void StandInChatServer::_readHead(QTcpSocket *socket)
{
    const QByteArray head = socket->peek(maxHeadBytes);
    const qsizetype end = head.indexOf("\r\n\r\n");
    // An incomplete head waits for the next readyRead, unless 16384 bytes have come without the
    // blank line that ends it.
    if (end < 0) {
        if (head.size() >= maxHeadBytes)
            _refuse(socket, "431 Request Header Fields Too Large");
        return;
    }
    // The head must be judged only once, and from here on the WebSocket server does the reading.
    QObject::disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    // "GET /chat/?token=abc HTTP/1.1" splits into three pieces, and the second is the target.
    // value(1) gives an empty one for a malformed line, which then fails the path check.
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    const QUrl target(QString::fromLatin1(requestLine.value(1)));
    _handshakeUrls.append(target);
    // The refusal knob comes before the path and token checks, so it yields 403 even for a request
    // that would otherwise get 404 or 401.
    if (_refuseHandshakes) {
        _refuse(socket, "403 Forbidden");
        return;
    }
    // The match is exact: "/chat/" passes, "/chat" does not.
    if (target.path() != QLatin1Char('/') + chatPath() + QLatin1Char('/')) {
        _refuse(socket, "404 Not Found");
        return;
    }
    // The token is compared decoded, so "a%2Fb" in the query equals the setting "a/b".
    if (QUrlQuery(target).queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded) != _accessToken) {
        _refuse(socket, "401 Unauthorized");
        return;
    }
    if (!_holdHandshakes && _handshakeDelay.count() <= 0) {
        _handOver(socket);
        return;
    }
    // Holding wins over a delay: a held handshake gets no timer and leaves only through
    // releaseHandshakes().
    _waiting.append(socket);
    if (!_holdHandshakes) {
        _timersRunning.push_back(_timers.startSingleShot(_handshakeDelay, [this, guard = QPointer(socket)] {
            // removeOne makes sure a socket is handed over once. With a delay of 500 ms and a
            // release after 200 ms, the timer finds the socket gone from the list.
            if (guard && _waiting.removeOne(guard))
                _handOver(guard);
        }));
    }
    emit handshakeWaiting();
}

void StandInChatServer::_refuse(QTcpSocket *socket, const QByteArray &status)
{
    ++_refused;
    socket->write("HTTP/1.1 " + status + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    socket->disconnectFromHost();
}

void StandInChatServer::_handOver(QTcpSocket *socket)
{
    _webSockets->handleConnection(socket);
}

void StandInChatServer::_opened()
{
    while (QWebSocket *socket = _webSockets->nextPendingConnection()) {
        socket->setParent(this);
        // The list only grows, so a number stays valid for the server's lifetime. The handlers
        // below capture the number and not a reference, since an append may move the entries.
        _connections.append(Connection{socket, {}, {}, true});
        const int id = int(_connections.size());
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, id](const QString &text) { _received(id, text); });
        connect(socket, &QWebSocket::disconnected, this, [this, id] {
            // The flag lets connectionClosed go out once per connection.
            if (!_connections[id - 1].open)
                return;
            _connections[id - 1].open = false;
            emit connectionClosed(id);
        });
        emit connectionOpened(id);
    }
}

// The frame is stored and announced before an answer is chosen, so a slot connected directly to
// frameReceived can still script the reply to this very frame.
void StandInChatServer::_received(int connection, const QString &text)
{
    ChatFrameRecord record{connection, _clock.elapsed(), text.toUtf8()};
    _frames.append(record);
    emit frameReceived(record);
    _deliver(connection, _answerFor(record));
}

// The first match wins: script, handler, built-in. A script or handler for "Register" therefore
// bypasses _answerRegister, so users are not checked and no session is stored for the connection.
// Other events without a match are recorded but not answered.
ChatAnswer StandInChatServer::_answerFor(const ChatFrameRecord &frame)
{
    const QString event = frame.event();
    if (const auto scripted = _scripts.constFind(event); scripted != _scripts.constEnd())
        return *scripted;
    if (const auto handler = _routes.constFind(event); handler != _routes.constEnd())
        return (*handler)(frame);
    if (event == QLatin1String("Register"))
        return _answerRegister(frame);
    if (event == QLatin1String("Ping") && _answerPings)
        return ChatAnswer::json(Json::Object{{"event", "ping_response"}});
    return ChatAnswer::none();
}

ChatAnswer StandInChatServer::_answerRegister(const ChatFrameRecord &frame)
{
    const auto refusal = [](const QString &reason) {
        return ChatAnswer::json(Json::Object{{"event", "register_error"}, {"data", Json::fromQString(reason)}});
    };
    // A positive count runs down: 2 refuses two Registers and then stands at 0. A negative count
    // is never changed, so it refuses every one.
    if (_registerErrors != 0) {
        if (_registerErrors > 0)
            --_registerErrors;
        return refusal(_registerErrorReason);
    }
    const Json::Object request = frame.json();
    const QString username = Json::text(request, "username");
    const QString token = Json::text(request, "token");
    // With no users added, any non-empty username is taken, whatever its token.
    if (username.isEmpty() || (!_users.isEmpty() && (!_users.contains(username) || _users.value(username) != token)))
        return refusal(QStringLiteral("Invalid credentials"));
    // The counter covers all connections, so tokens differ even when one connection registers
    // again. The first digit token is "730001"; otherwise it is "session-1-" and 12 hex digits.
    ++_issued;
    const QString session =
        _digitTokens
            ? QString::number(730000 + _issued)
            : QStringLiteral("session-%1-%2").arg(_issued).arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
    Connection &connection = _connections[frame.connection - 1];
    connection.username = username;
    connection.sessionToken = session;
    return ChatAnswer::json(Json::Object{{"event", "register_success"}, {"data", Json::fromQString(session)}});
}

void StandInChatServer::_deliver(int connection, const ChatAnswer &answer)
{
    if (answer.frames.isEmpty())
        return;
    // The socket is looked up now, not when the delay ends, so a late answer cannot go to a newer
    // connection. The QPointer turns null if the socket is deleted meanwhile.
    const QPointer<QWebSocket> socket = _socket(connection);
    const auto send = [socket, frames = answer.frames] {
        for (const QByteArray &frame : frames) {
            if (socket)
                socket->sendTextMessage(QString::fromUtf8(frame));
        }
    };
    if (answer.delay.count() <= 0)
        send();
    else
        _timersRunning.push_back(_timers.startSingleShot(answer.delay, send));
}

// Zero or less means the newest open connection: with three connections and the third closed, 0
// gives 2. A positive number passes through unchecked, and _socket tests its range. The result is
// 0 when none is open.
int StandInChatServer::_resolve(int connection) const
{
    if (connection > 0)
        return connection;
    for (qsizetype i = _connections.size(); i > 0; --i) {
        if (_connections[i - 1].open)
            return int(i);
    }
    return 0;
}

QWebSocket *StandInChatServer::_socket(int connection) const
{
    const int id = _resolve(connection);
    if (id <= 0 || id > _connections.size() || !_connections[id - 1].open)
        return nullptr;
    return _connections[id - 1].socket;
}

// The bytes are read as UTF-8, so data that is not text belongs in pushBinary. Returns false when
// the connection is unknown or closed.
bool StandInChatServer::push(const QByteArray &text, int connection)
{
    QWebSocket *socket = _socket(connection);
    return socket && socket->sendTextMessage(QString::fromUtf8(text)) >= 0;
}

bool StandInChatServer::pushJson(const Json::Value &frame, int connection)
{
    return push(frameText(frame), connection);
}

bool StandInChatServer::pushBinary(const QByteArray &bytes, int connection)
{
    QWebSocket *socket = _socket(connection);
    return socket && socket->sendBinaryMessage(bytes) >= 0;
}

void StandInChatServer::closeConnection(int connection)
{
    if (QWebSocket *socket = _socket(connection))
        socket->close();
}

QList<ChatFrameRecord> StandInChatServer::framesOf(const QString &event) const
{
    QList<ChatFrameRecord> found;
    for (const ChatFrameRecord &frame : _frames) {
        if (frame.event() == event)
            found.append(frame);
    }
    return found;
}

// Takes the number literally: 0 does not mean the newest here and matches nothing.
QList<ChatFrameRecord> StandInChatServer::framesFrom(int connection) const
{
    QList<ChatFrameRecord> found;
    for (const ChatFrameRecord &frame : _frames) {
        if (frame.connection == connection)
            found.append(frame);
    }
    return found;
}

QList<int> StandInChatServer::openConnections() const
{
    QList<int> open;
    for (qsizetype i = 0; i < _connections.size(); ++i) {
        if (_connections[i].open)
            open.append(int(i + 1));
    }
    return open;
}

bool StandInChatServer::isOpen(int connection) const
{
    return connection > 0 && connection <= _connections.size() && _connections[connection - 1].open;
}

// Empty for an unknown number and before a successful built-in Register.
QString StandInChatServer::userOf(int connection) const
{
    return connection > 0 && connection <= _connections.size() ? _connections[connection - 1].username : QString();
}

QString StandInChatServer::sessionTokenOf(int connection) const
{
    return connection > 0 && connection <= _connections.size() ? _connections[connection - 1].sessionToken : QString();
}
