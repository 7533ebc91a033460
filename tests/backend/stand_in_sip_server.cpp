/*
 * Plays the server side of SIP over WebSocket: it parses incoming frames, records them, chooses an
 * answer and sends it back on the same connection. Requests take their answers from script queues,
 * standing answers, an INVITE handler or a digest check for REGISTER, and pass through _schedule
 * and _deliver, which can chain several answers. Calls are kept in _dialogs by Call-ID, whether
 * the client or the server began them, and the in-dialog senders and the CANCEL handling rely on
 * that shared state. One of the start methods must come first, and the server can only send once a
 * client has connected.
 */
#include "stand_in_sip_server.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <QSslKey>
#include <QWebSocket>
#include <QWebSocketServer>

#include <utility>

namespace {

QByteArray md5Hex(const QByteArray &text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
}

// Takes a count of bytes and returns twice as many characters: 4 bytes give a tag of 8 hex digits.
QByteArray randomHex(int bytes)
{
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out.append(char(QRandomGenerator::global()->bounded(256)));
    return out.toHex();
}

// An unreadable file gives empty bytes, so the certificate or key built from them is null and no
// error shows here.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString tlsFile(const char *name)
{
    // The macro must expand to a string literal, because it is joined to "/" at compile time.
    return QStringLiteral(ORVANE_SIP_TLS_DIR "/") + QLatin1String(name);
}

QSslConfiguration serverConfiguration(const char *certificate, const char *key)
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(QSslCertificate(readFile(tlsFile(certificate)), QSsl::Pem));
    configuration.setPrivateKey(QSslKey(readFile(tlsFile(key)), QSsl::Rsa, QSsl::Pem));
    // Clients are not asked for a certificate of their own.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    return configuration;
}

} // namespace

SipServerAnswer SipServerAnswer::respond(int status, QByteArray reason)
{
    SipServerAnswer answer;
    answer.status = status;
    answer.reason = std::move(reason);
    return answer;
}

SipServerAnswer SipServerAnswer::silence()
{
    SipServerAnswer answer;
    answer.kind = Kind::Silence;
    return answer;
}

SipServerAnswer SipServerAnswer::drop()
{
    SipServerAnswer answer;
    answer.kind = Kind::Drop;
    return answer;
}

// Carries only the status line. The challenge header needs a fresh nonce from the server, so
// _deliver adds it at the moment of sending.
SipServerAnswer SipServerAnswer::proxyChallenge()
{
    SipServerAnswer answer = respond(407, "Proxy Authentication Required");
    answer.kind = Kind::ProxyChallenge;
    return answer;
}

SipServerAnswer SipServerAnswer::withBody(const QByteArray &text, const QByteArray &type) &&
{
    body = text;
    contentType = type;
    return std::move(*this);
}

// Appends at the end of the chain, so a.then(b).then(c) sends a, b, c. If `following` already has
// a chain, that comes along.
SipServerAnswer SipServerAnswer::then(SipServerAnswer following) &&
{
    SipServerAnswer *last = this;
    while (last->next)
        last = last->next.get();
    last->next = std::make_shared<SipServerAnswer>(std::move(following));
    return std::move(*this);
}

SipServerAnswer SipServerAnswer::with(const QByteArray &name, const QByteArray &value) &&
{
    headers.append({name, value});
    return std::move(*this);
}

// Sets the delay of this answer alone. In a chain, each follower's delay starts when the one
// before it has been sent.
SipServerAnswer SipServerAnswer::after(std::chrono::milliseconds wait) &&
{
    delay = wait;
    return std::move(*this);
}

StandInSipServer::StandInSipServer(TimerSource &timers, QObject *parent) : QObject(parent), _timers(timers)
{
    _clock.start();
}

StandInSipServer::~StandInSipServer()
{
    // Timers go before the sockets their callbacks send on.
    _pendingAnswers.clear();
    _inviteAnswers.clear();
    for (Connection &connection : _connections) {
        if (connection.socket) {
            // abort() can emit disconnected, whose handler would emit callEnded and
            // connectionClosed during destruction, so the signals are cut first.
            QObject::disconnect(connection.socket, nullptr, this, nullptr);
            connection.socket->abort();
            delete connection.socket.data();
        }
    }
}

quint16 StandInSipServer::start(quint16 port)
{
    _secure = false;
    _server = std::make_unique<QWebSocketServer>(QStringLiteral("orvane-sip"), QWebSocketServer::NonSecureMode);
    return _listen(port);
}

quint16 StandInSipServer::startSecure(const QSslConfiguration &configuration, quint16 port)
{
    _secure = true;
    _server = std::make_unique<QWebSocketServer>(QStringLiteral("orvane-sip"), QWebSocketServer::SecureMode);
    _server->setSslConfiguration(configuration);
    return _listen(port);
}

quint16 StandInSipServer::_listen(quint16 port)
{
    // The setting may have been made before a server existed, so it is applied to the new one
    // before it listens.
    setRefuseSubprotocol(_refuseSubprotocol);
    connect(_server.get(), &QWebSocketServer::newConnection, this, &StandInSipServer::_opened);
    if (!_server->listen(QHostAddress::LocalHost, port))
        return 0;
    _port = _server->serverPort();
    return _port;
}

QString StandInSipServer::url() const
{
    return (_secure ? QStringLiteral("wss://127.0.0.1:") : QStringLiteral("ws://127.0.0.1:")) + QString::number(_port) +
           QStringLiteral("/ws");
}

QSslCertificate StandInSipServer::testCaCertificate()
{
    return QSslCertificate(readFile(tlsFile("ca.crt")), QSsl::Pem);
}

QSslConfiguration StandInSipServer::trustedServerConfiguration()
{
    return serverConfiguration("server.crt", "server.key");
}

QSslConfiguration StandInSipServer::untrustedServerConfiguration()
{
    return serverConfiguration("untrusted.crt", "untrusted.key");
}

// The first account turns on the digest check for REGISTER; without accounts every REGISTER that
// reaches the built-in answer is accepted. Adding a user again replaces the password.
void StandInSipServer::addAccount(const QByteArray &user, const QString &password)
{
    _accounts.insert(user, Account{password});
}

// Covers the nonces issued so far. A REGISTER with correct credentials on one of them gets a 401
// with stale=true and a new nonce, which is not in the stale list and works on the next try.
void StandInSipServer::makeNoncesStale()
{
    _staleNonces += _nonces;
}

// Adds to the method's queue, where each answer serves one request. scriptAlways instead replaces
// its single answer, which applies whenever the queue is empty.
void StandInSipServer::script(const QByteArray &method, QList<SipServerAnswer> answers)
{
    _scripts[method] += std::move(answers);
}

void StandInSipServer::scriptAlways(const QByteArray &method, SipServerAnswer answer)
{
    _always.insert(method, std::move(answer));
}

void StandInSipServer::clearScripts()
{
    _scripts.clear();
    _always.clear();
}

void StandInSipServer::setRefuseSubprotocol(bool refuse)
{
    // Remembered even without a server, so that _listen can apply it.
    _refuseSubprotocol = refuse;
    if (_server)
        _server->setSupportedSubprotocols(refuse ? QStringList() : QStringList{QStringLiteral("sip")});
}

// Returns a number counted from 1, so that 0 can mean none.
int StandInSipServer::_newestOpenConnection() const
{
    for (qsizetype i = _connections.size() - 1; i >= 0; --i) {
        if (_connections.at(i).open && _connections.at(i).socket)
            return int(i + 1);
    }
    return 0;
}

// The address comes from the client's last accepted REGISTER that kept a contact. Before that a
// placeholder address is used, so requests can be sent to a client that has not registered. The
// connection number must be valid.
QByteArray StandInSipServer::_contactOf(int connection) const
{
    const QByteArray &contact = _connections.at(connection - 1).contact;
    return contact.isEmpty() ? QByteArray("sip:client@client.invalid") : contact;
}

// Sends a request outside any call: no dialog is stored, so the returned Call-ID serves to find
// the response but not for sendInDialog. Returns an empty value when no connection is open.
QByteArray StandInSipServer::sendRequest(const QByteArray &method, const QByteArray &body,
                                         const QByteArray &contentType)
{
    const int connection = _newestOpenConnection();
    if (!connection)
        return {};
    const QByteArray target = _contactOf(connection);
    // The counter is shared with sendInvite and keeps Call-IDs apart within one server, as in
    // "server-1-9f3c02ab"; the random part separates servers.
    const QByteArray callId = "server-" + QByteArray::number(++_sent) + '-' + randomHex(4);
    QByteArray text = method + ' ' + target + " SIP/2.0\r\n" + _viaLine();
    text += "Max-Forwards: 70\r\n";
    text += "From: \"Stand-in\" <sip:server@127.0.0.1>;tag=" + randomHex(4) + "\r\n";
    text += "To: <" + target + ">\r\n";
    text += "Call-ID: " + callId + "\r\n";
    text += "CSeq: 1 " + method + "\r\n";
    if (!contentType.isEmpty())
        text += "Content-Type: " + contentType + "\r\n";
    text += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    _send(connection, text);
    return callId;
}

// "z9hG4bK" is the prefix SIP requires of a branch. Each call makes a new branch and so a new
// transaction, which is why sendCancel and resendInvite reuse stored text.
QByteArray StandInSipServer::_viaLine() const
{
    return "Via: SIP/2.0/" + QByteArray(_secure ? "WSS" : "WS") + " 127.0.0.1:" + QByteArray::number(_port) +
           ";branch=z9hG4bK" + randomHex(8) + "\r\n";
}

bool StandInSipServer::_send(int connection, const QByteArray &text)
{
    // value() gives an empty Connection for a number out of range, so at() is reached only with a
    // valid index.
    QWebSocket *socket = _connections.value(connection - 1).socket;
    if (!socket || !_connections.at(connection - 1).open)
        return false;
    // The text passes through UTF-8 decoding, so bodies must be valid UTF-8; replaced bytes would
    // no longer match the Content-Length computed by the caller.
    socket->sendTextMessage(QString::fromUtf8(text));
    return true;
}

// `from` is the full header value without a tag, since the tag is appended here. The To side has
// no tag until the client's 2xx arrives and _received2xxForInvite takes it over.
QByteArray StandInSipServer::sendInvite(const QByteArray &from, const QByteArray &sdp)
{
    const int connection = _newestOpenConnection();
    if (!connection)
        return {};
    const QByteArray target = _contactOf(connection);
    const QByteArray callId = "server-" + QByteArray::number(++_sent) + '-' + randomHex(4);
    Dialog dialog;
    dialog.connection = connection;
    dialog.serverCalled = true;
    dialog.target = target;
    dialog.local = from + ";tag=" + randomHex(4);
    dialog.remote = '<' + target + '>';
    // Kept because a CANCEL must carry the same branch as the INVITE it cancels.
    dialog.inviteVia = _viaLine();
    QByteArray text = "INVITE " + target + " SIP/2.0\r\n" + dialog.inviteVia;
    text += "Max-Forwards: 70\r\nFrom: " + dialog.local + "\r\nTo: " + dialog.remote + "\r\nCall-ID: " + callId +
            "\r\nCSeq: 1 INVITE\r\nContact: <sip:server@127.0.0.1;transport=ws>\r\n";
    text += "Content-Type: application/sdp\r\nContent-Length: " + QByteArray::number(sdp.size()) + "\r\n\r\n" + sdp;
    // The exact text is kept so that resendInvite sends a true retransmission.
    dialog.inviteText = text;
    // Stored before sending, so the dialog is there for whatever the client answers.
    _dialogs.insert(callId, dialog);
    _send(connection, text);
    return callId;
}

// Works for calls begun by either side, with the dialog holding the server's own view of From, To
// and target. Returns the CSeq number used, or 0 when the call is unknown or its connection is
// closed.
int StandInSipServer::sendInDialog(const QByteArray &callId, const QByteArray &method, const QByteArray &body,
                                   const QByteArray &contentType, const QList<QPair<QByteArray, QByteArray>> &headers)
{
    const auto found = _dialogs.find(callId);
    if (found == _dialogs.end())
        return 0;
    Dialog &dialog = *found;
    // The number rises with each request, as SIP demands within a dialog. In a call the client
    // began it starts from 0, so a BYE after one INFO carries CSeq 2.
    const int cseq = ++dialog.cseq;
    QByteArray text = method + ' ' + dialog.target + " SIP/2.0\r\n" + _viaLine();
    text += "Max-Forwards: 70\r\nFrom: " + dialog.local + "\r\nTo: " + dialog.remote + "\r\nCall-ID: " + callId +
            "\r\nCSeq: " + QByteArray::number(cseq) + ' ' + method + "\r\n";
    // These methods carry a Contact so that the client knows where to send later requests.
    if (method == "INVITE" || method == "UPDATE" || method == "REFER")
        text += "Contact: <sip:server@127.0.0.1;transport=ws>\r\n";
    for (const auto &[name, value] : headers)
        text += name + ": " + value + "\r\n";
    if (!contentType.isEmpty())
        text += "Content-Type: " + contentType + "\r\n";
    text += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    return _send(dialog.connection, text) ? cseq : 0;
}

// Matches the original INVITE by its Via branch, Call-ID and CSeq number 1. To is built from the
// target and not from `remote`, which holds the client's tag after a 2xx. Only calls the server
// began can be cancelled.
bool StandInSipServer::sendCancel(const QByteArray &callId)
{
    const auto found = _dialogs.constFind(callId);
    if (found == _dialogs.constEnd() || !found->serverCalled)
        return false;
    QByteArray text = "CANCEL " + found->target + " SIP/2.0\r\n" + found->inviteVia;
    text += "Max-Forwards: 70\r\nFrom: " + found->local + "\r\nTo: <" + found->target + ">\r\nCall-ID: " + callId +
            "\r\nCSeq: 1 CANCEL\r\nContent-Length: 0\r\n\r\n";
    return _send(found->connection, text);
}

bool StandInSipServer::resendInvite(const QByteArray &callId)
{
    const auto found = _dialogs.constFind(callId);
    return found != _dialogs.constEnd() && found->serverCalled && _send(found->connection, found->inviteText);
}

// Repeats the last final answer to a client's INVITE byte for byte, going around _deliver, which
// would drop a second final answer. False while no final answer has been sent.
bool StandInSipServer::resendInviteAnswer(const QByteArray &callId)
{
    const auto found = _dialogs.constFind(callId);
    return found != _dialogs.constEnd() && !found->finalAnswer.isEmpty() &&
           _send(found->connection, found->finalAnswer);
}

// Gives all responses in order of arrival, provisional ones such as 180 included. Frames that
// could not be parsed have no message and are skipped.
QList<SipServerRecord> StandInSipServer::responsesTo(const QByteArray &callId, const QByteArray &method) const
{
    QList<SipServerRecord> out;
    for (const SipServerRecord &record : _records) {
        if (record.message && !record.message->isRequest && record.message->callId == callId &&
            record.message->cseqMethod == method)
            out.append(record);
    }
    return out;
}

// One tag per Call-ID, made on first use. Every response to a call and the later requests from the
// server must carry the same tag, or the client would see separate dialogs.
QByteArray StandInSipServer::_toTag(const QByteArray &callId)
{
    auto found = _toTags.find(callId);
    if (found == _toTags.end())
        found = _toTags.insert(callId, randomHex(4));
    return *found;
}

void StandInSipServer::_received2xxForInvite(int connection, const OsipMessage &response)
{
    const auto found = _dialogs.find(response.callId);
    if (found == _dialogs.end())
        return;
    Dialog &dialog = *found;
    // CSeq 1 in a call the server began is the opening INVITE. Its 2xx supplies the client's tag
    // and Contact, which later requests need; a 2xx to a later INVITE is only acknowledged.
    if (dialog.serverCalled && response.cseqNumber == "1") {
        dialog.answered = true;
        dialog.remote = response.toText;
        if (!response.contacts.isEmpty())
            dialog.target = response.contacts.first().uri;
    }
    if (!_acknowledgeAnswers)
        return;
    // The body serves one ACK and is then cleared, so a repeated 2xx is acknowledged without it.
    const QByteArray body = std::exchange(_answerInAck, {});
    // The ACK to a 2xx is a transaction of its own in SIP: it gets a new branch but keeps the
    // INVITE's CSeq number.
    QByteArray text = "ACK " + dialog.target + " SIP/2.0\r\n" + _viaLine();
    text += "Max-Forwards: 70\r\nFrom: " + dialog.local + "\r\nTo: " + dialog.remote +
            "\r\nCall-ID: " + response.callId + "\r\nCSeq: " + response.cseqNumber + " ACK\r\n";
    if (!body.isEmpty())
        text += "Content-Type: application/sdp\r\n";
    text += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    _send(connection, text);
}

// Cuts the connections without a closing handshake. The disconnected handlers set in _opened then
// mark them closed and report the calls that ended.
void StandInSipServer::dropConnections()
{
    for (Connection &connection : _connections) {
        if (connection.open && connection.socket)
            connection.socket->abort();
    }
}

QList<SipServerRecord> StandInSipServer::requests(const QByteArray &method) const
{
    QList<SipServerRecord> out;
    for (const SipServerRecord &record : _records) {
        if (record.message && record.message->isRequest && record.message->method == method)
            out.append(record);
    }
    return out;
}

// Gives the first response that arrived, which may be a provisional one; responsesTo gives them
// all.
std::optional<SipServerRecord> StandInSipServer::responseTo(const QByteArray &callId) const
{
    for (const SipServerRecord &record : _records) {
        if (record.message && !record.message->isRequest && record.message->callId == callId)
            return record;
    }
    return std::nullopt;
}

int StandInSipServer::openConnections() const
{
    return int(std::count_if(_connections.cbegin(), _connections.cend(),
                             [](const Connection &connection) { return connection.open; }));
}

// Includes closed connections, in milliseconds since the server object was created, so tests can
// measure the gaps between reconnects.
QList<qint64> StandInSipServer::connectionTimes() const
{
    QList<qint64> out;
    for (const Connection &connection : _connections)
        out.append(connection.openedAtMs);
    return out;
}

QList<QByteArray> StandInSipServer::offeredSubprotocols() const
{
    QList<QByteArray> out;
    for (const Connection &connection : _connections)
        out.append(connection.offered);
    return out;
}

void StandInSipServer::_opened()
{
    while (QWebSocket *socket = _server->nextPendingConnection()) {
        socket->setParent(this);
        // The list only grows, so the number captured below stays valid; a captured reference
        // could dangle after an append.
        _connections.append(
            Connection{socket, _clock.elapsed(), socket->request().rawHeader("Sec-WebSocket-Protocol"), {}, true});
        const int number = int(_connections.size());
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, number](const QString &text) { _received(number, text.toUtf8()); });
        // Binary frames are treated like text ones, since SIP over WebSocket allows both.
        connect(socket, &QWebSocket::binaryMessageReceived, this,
                [this, number](const QByteArray &frame) { _received(number, frame); });
        connect(socket, &QWebSocket::disconnected, this, [this, number] {
            Connection &connection = _connections[number - 1];
            if (!connection.open)
                return;
            connection.open = false;
            // The socket is still emitting this signal, so it is not deleted directly.
            if (connection.socket)
                connection.socket->deleteLater();
            // The Call-IDs are collected before any signal goes out, because a slot might change
            // _dialogs during the iteration. Only calls the client began are reported.
            QList<QByteArray> ended;
            for (auto dialog = _dialogs.cbegin(); dialog != _dialogs.cend(); ++dialog) {
                if (dialog->connection == number && !dialog->serverCalled)
                    ended.append(dialog.key());
            }
            for (const QByteArray &callId : ended)
                emit callEnded(callId);
            emit connectionClosed(number);
        });
        emit connectionOpened(number);
    }
}

// Responses and ACKs are recorded and get no response. CANCEL has its own path, and other requests
// go on to an answer. The record is stored before `recorded` is emitted, so a slot finds it in the
// lists.
void StandInSipServer::_received(int connection, const QByteArray &frame)
{
    SipServerRecord record;
    record.connection = connection;
    record.atMs = _clock.elapsed();
    record.text = frame;
    record.message = OsipMessage::parse(frame);
    // Kept in both lists, without a message and without an answer; searches through _records must
    // therefore test `message` first.
    if (!record.message) {
        _parseFailures.append(frame);
        _records.append(record);
        emit recorded(record);
        return;
    }
    const OsipMessage &message = *record.message;
    if (!message.isRequest) {
        // Runs before the record is announced, so a slot on `recorded` sees the updated dialog,
        // and any ACK has already been handed to the socket.
        if (message.cseqMethod == "INVITE" && message.status >= 200 && message.status < 300)
            _received2xxForInvite(connection, message);
        else if (message.cseqMethod == "INVITE" && message.status >= 300 && _dialogs.contains(message.callId))
            _dialogs[message.callId].answered = true;
        _records.append(record);
        emit recorded(record);
        return;
    }
    if (message.method == "ACK") {
        _records.append(record);
        emit recorded(record);
        return;
    }
    if (message.method == "CANCEL") {
        _records.append(record);
        emit recorded(record);
        _answerCancel(record);
        if (_dialogs.contains(message.callId) && !_dialogs.value(message.callId).serverCalled)
            emit callEnded(message.callId);
        return;
    }
    // An INVITE inside a call has a tag in To, and one repeated with credentials after a 407 keeps
    // its Call-ID. Neither is new, so they reuse the dialog and take their answer from the scripts
    // instead of the handler.
    const bool newInvite =
        message.method == "INVITE" && message.to.param("tag").isEmpty() && !_dialogs.contains(message.callId);
    if (newInvite) {
        Dialog dialog;
        dialog.connection = connection;
        dialog.target = message.contacts.isEmpty() ? QByteArray() : message.contacts.first().uri;
        // The roles swap: the client's To becomes the From of the server's own requests. The tag
        // is the one _responseText puts into the responses.
        dialog.local = message.toText + ";tag=" + _toTag(message.callId);
        dialog.remote = message.fromText;
        dialog.cseq = 0;
        _dialogs.insert(message.callId, dialog);
    }
    // Only notes the result in the record for tests; the answer does not depend on it.
    if ((message.method == "INVITE" || message.method == "BYE") && !message.proxyAuthorizations.isEmpty())
        _checkCredentials(record, message.proxyAuthorizations);
    if (newInvite && _inviteHandler) {
        _records.append(record);
        // The handler may answer long after this call returns, so the request is copied out of the
        // local record.
        const OsipMessage request = message;
        _invites.insert(request.callId, request);
        emit recorded(record);
        // The callback may outlive the server, in which case it does nothing. It may also be
        // called more than once, for example with 180 and later 200.
        const QPointer<StandInSipServer> self(this);
        _inviteHandler(request, [self, connection, request](SipServerAnswer answer) {
            if (self)
                self->_schedule(connection, request, answer);
        });
        return;
    }
    // A script or standing answer for REGISTER replaces the digest check altogether.
    const SipServerAnswer answer =
        message.method == "REGISTER" && !_scripts.contains("REGISTER") && !_always.contains("REGISTER")
            ? _answerRegister(record)
            : _answerFor(record);
    // Appended only now because _answerRegister writes the credential results into the record; an
    // earlier copy would lack them. The answer is also already chosen, so a script added from a
    // slot on `recorded` applies to the next request.
    _records.append(record);
    const OsipMessage request = message;
    // The latest INVITE is kept so that a CANCEL can be followed by a 487 to it.
    if (request.method == "INVITE")
        _invites.insert(request.callId, request);
    emit recorded(record);
    _schedule(connection, request, answer);
    if (request.method == "BYE" && _dialogs.contains(request.callId) && !_dialogs.value(request.callId).serverCalled)
        emit callEnded(request.callId);
}

void StandInSipServer::_schedule(int connection, const OsipMessage &request, const SipServerAnswer &answer)
{
    // Without a delay the answer is sent before this call returns, so callers must have recorded
    // the request by then.
    if (answer.delay.count() <= 0) {
        _deliver(connection, request, answer);
        return;
    }
    std::unique_ptr<SingleShotTimer> timer = _timers.startSingleShot(
        answer.delay, [this, connection, request, answer] { _deliver(connection, request, answer); });
    // Kept by Call-ID so that a CANCEL can drop the waiting answers of its own call and leave
    // others alone.
    if (request.method == "INVITE")
        _inviteAnswers[request.callId].push_back(std::move(timer));
    else
        _pendingAnswers.push_back(std::move(timer));
}

// The CANCEL gets its own 200 in any case. The INVITE gets a 487 only if it has no final answer
// yet: with 180 sent and 200 due after 2 s, a CANCEL at 1 s drops the 200 and sends 487; at 3 s
// the call stays answered.
void StandInSipServer::_answerCancel(const SipServerRecord &record)
{
    const OsipMessage &cancel = *record.message;
    SipServerAnswer ok = SipServerAnswer::respond(200, "OK");
    _deliver(record.connection, cancel, ok);
    const auto invite = _invites.constFind(cancel.callId);
    const auto dialog = _dialogs.find(cancel.callId);
    if (invite == _invites.constEnd() || dialog == _dialogs.end() || dialog->answered)
        return;
    // Its later answers are dropped; the INVITE ends here.
    _inviteAnswers.erase(cancel.callId);
    _deliver(record.connection, *invite, SipServerAnswer::respond(487, "Request Terminated"));
}

SipServerAnswer StandInSipServer::_answerFor(const SipServerRecord &record)
{
    const QByteArray &method = record.message->method;
    if (auto found = _scripts.find(method); found != _scripts.end() && !found->isEmpty()) {
        SipServerAnswer answer = found->takeFirst();
        // An emptied queue must be removed, not left behind: _received tests contains("REGISTER"),
        // and an empty list would keep the digest check switched off.
        if (found->isEmpty())
            _scripts.erase(found);
        return answer;
    }
    if (auto found = _always.constFind(method); found != _always.constEnd())
        return *found;
    return SipServerAnswer::respond(200, "OK");
}

SipServerAnswer StandInSipServer::_answerRegister(SipServerRecord &record)
{
    const OsipMessage &request = *record.message;
    // The Contact's own expires wins over the Expires header, and 3600 applies when neither is
    // given. "expires=600" on the Contact with "Expires: 300" gives 600.
    int asked = 3600;
    if (!request.contacts.isEmpty() && !request.contacts.first().param("expires").isEmpty())
        asked = request.contacts.first().param("expires").toInt();
    else if (!request.header("expires").isEmpty())
        asked = request.header("expires").trimmed().toInt();

    const auto challenge = [this](bool stale) {
        QByteArray value = "Digest realm=\"" + _realm + "\", nonce=\"" + _newNonce() + "\", algorithm=MD5";
        if (_qop)
            value += ", qop=\"auth\"";
        // stale=true tells the client that only the nonce was too old, so it can retry with the
        // same password.
        if (stale)
            value += ", stale=true";
        return SipServerAnswer::respond(401, "Unauthorized").with("WWW-Authenticate", value);
    };

    if (!_accounts.isEmpty()) {
        if (request.authorizations.isEmpty())
            return challenge(false);
        if (!_checkCredentials(record, request.authorizations))
            return challenge(false);
        // Tested after the credentials, so a wrong password gets a plain challenge even on a stale
        // nonce.
        if (_staleNonces.contains(request.authorizations.first().nonce)) {
            // _checkCredentials has just set this to true, but the request is refused all the
            // same.
            record.credentialsValid = false;
            return challenge(true);
        }
    }

    Connection &connection = _connections[record.connection - 1];
    // Zero means the client removes its registration, so the 200 lists no Contact.
    if (asked == 0)
        return SipServerAnswer::respond(200, "OK");
    // A configured value overrides the request: asked 600 with 60 configured grants 60.
    const int granted = _grantedExpires > 0 ? _grantedExpires : asked;
    SipServerAnswer answer = SipServerAnswer::respond(200, "OK");
    if (!request.contacts.isEmpty()) {
        // Becomes the target of requests the server sends on this connection.
        connection.contact = request.contacts.first().uri;
        answer =
            std::move(answer).with("Contact", '<' + connection.contact + ">;expires=" + QByteArray::number(granted));
    }
    return answer;
}

// Recomputes the MD5 digest from the stored password and compares it with the client's. Looks at
// the first entry only, so the list must not be empty. For an unknown user the expected response
// stays unset.
bool StandInSipServer::_checkCredentials(SipServerRecord &record, const QList<OsipCredentials> &list)
{
    const OsipMessage &request = *record.message;
    const OsipCredentials &credentials = list.first();
    const auto account = _accounts.constFind(credentials.username);
    if (account == _accounts.constEnd())
        return false;
    const QByteArray ha1 = md5Hex(credentials.username + ':' + _realm + ':' + account->password.toUtf8());
    const QByteArray ha2 = md5Hex(request.method + ':' + credentials.uri);
    // With qop the hash also covers the nonce count and the client nonce; without it, only the
    // nonce stands between the two hashes.
    record.expectedResponse = credentials.qop.isEmpty()
                                  ? md5Hex(ha1 + ':' + credentials.nonce + ':' + ha2)
                                  : md5Hex(ha1 + ':' + credentials.nonce + ':' + credentials.nonceCount + ':' +
                                           credentials.cnonce + ':' + credentials.qop + ':' + ha2);
    // Besides the hash, the realm must match and the nonce must have been issued here. The last
    // test requires the client to use qop exactly when _qop is set: with _qop on, qop "auth"
    // passes and a missing one fails.
    record.credentialsValid = record.expectedResponse == credentials.response && credentials.realm == _realm &&
                              _nonces.contains(credentials.nonce) && (credentials.qop.isEmpty() != _qop);
    return record.credentialsValid;
}

void StandInSipServer::_deliver(int connection, const OsipMessage &request, const SipServerAnswer &answer)
{
    QWebSocket *socket = _connections.value(connection - 1).socket;
    // Silence also ends a chain, since its followers are scheduled only at the end of this method.
    if (!socket || answer.kind == SipServerAnswer::Kind::Silence)
        return;
    if (answer.kind == SipServerAnswer::Kind::Drop) {
        socket->abort();
        return;
    }
    if (request.method == "INVITE") {
        const auto dialog = _dialogs.find(request.callId);
        if (dialog != _dialogs.end() && !dialog->serverCalled) {
            // A client's INVITE gets one final answer. After a 487, say, a handler's late 180 or
            // 200 is dropped here; provisional answers pass until then.
            if (dialog->answered)
                return;
            if (answer.status >= 200)
                dialog->answered = true;
        }
    }
    // Works on a copy, because a standing answer is used again and each challenge needs its own
    // nonce.
    SipServerAnswer sent = answer;
    if (answer.kind == SipServerAnswer::Kind::ProxyChallenge) {
        QByteArray value =
            "Digest realm=\"" + _realm + "\", nonce=\"" + _newNonce() + "\", algorithm=MD5, qop=\"auth\"";
        sent = std::move(sent).with("Proxy-Authenticate", value);
        // A new INVITE comes with the credentials: the dialog starts over.
        if (request.method == "INVITE")
            _dialogs[request.callId].answered = false;
    }
    const QByteArray text = _responseText(request, sent);
    // Saved for resendInviteAnswer; a later final answer, such as the 200 that follows a 407,
    // replaces it.
    if (request.method == "INVITE" && answer.status >= 200) {
        const auto dialog = _dialogs.find(request.callId);
        if (dialog != _dialogs.end() && !dialog->serverCalled)
            dialog->finalAnswer = text;
    }
    socket->sendTextMessage(QString::fromUtf8(text));
    // The follower's delay starts here: 180 followed by a 200 with a delay of 2 s sends the 200
    // two seconds after the 180.
    if (answer.next)
        _schedule(connection, request, *answer.next);
}

// Via, From, Call-ID and CSeq are echoed from the request, with all Via lines in their order,
// because the client matches a response to its transaction by them.
QByteArray StandInSipServer::_responseText(const OsipMessage &request, const SipServerAnswer &answer) const
{
    QByteArray text = "SIP/2.0 " + QByteArray::number(answer.status) + ' ' + answer.reason + "\r\n";
    for (const QByteArray &via : request.viaTexts)
        text += "Via: " + via + "\r\n";
    text += "From: " + request.fromText + "\r\n";
    text += "To: " + request.toText;
    // Requests inside a call already carry the tag. The cast is needed because _toTag may store a
    // new tag, while this method is const.
    if (request.to.param("tag").isEmpty())
        text += ";tag=" + const_cast<StandInSipServer *>(this)->_toTag(request.callId);
    text += "\r\nCall-ID: " + request.callId + "\r\n";
    text += "CSeq: " + request.cseqText + "\r\n";
    for (const auto &[name, value] : answer.headers)
        text += name + ": " + value + "\r\n";
    if (!answer.contentType.isEmpty())
        text += "Content-Type: " + answer.contentType + "\r\n";
    text += "Server: Orvane stand-in\r\nContent-Length: " + QByteArray::number(answer.body.size()) + "\r\n\r\n" +
            answer.body;
    return text;
}

// Every nonce is remembered, since _checkCredentials accepts only those issued here.
QByteArray StandInSipServer::_newNonce()
{
    const QByteArray nonce = randomHex(12);
    _nonces.append(nonce);
    return nonce;
}
