#include "stand_in_sip_server.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <QSslKey>
#include <QWebSocket>
#include <QWebSocketServer>

namespace {

QByteArray md5Hex(const QByteArray &text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
}

QByteArray randomHex(int bytes)
{
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out.append(char(QRandomGenerator::global()->bounded(256)));
    return out.toHex();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString tlsFile(const char *name)
{
    return QStringLiteral(ORVANE_SIP_TLS_DIR "/") + QLatin1String(name);
}

QSslConfiguration serverConfiguration(const char *certificate, const char *key)
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(QSslCertificate(readFile(tlsFile(certificate)), QSsl::Pem));
    configuration.setPrivateKey(QSslKey(readFile(tlsFile(key)), QSsl::Rsa, QSsl::Pem));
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

SipServerAnswer SipServerAnswer::with(const QByteArray &name, const QByteArray &value) &&
{
    headers.append({name, value});
    return std::move(*this);
}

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
    _pendingAnswers.clear();
    for (Connection &connection : _connections) {
        if (connection.socket) {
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

void StandInSipServer::addAccount(const QByteArray &user, const QString &password)
{
    _accounts.insert(user, Account{password});
}

void StandInSipServer::makeNoncesStale()
{
    _staleNonces += _nonces;
}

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
    _refuseSubprotocol = refuse;
    if (_server)
        _server->setSupportedSubprotocols(refuse ? QStringList() : QStringList{QStringLiteral("sip")});
}

QByteArray StandInSipServer::sendRequest(const QByteArray &method, const QByteArray &body,
                                         const QByteArray &contentType)
{
    for (qsizetype i = _connections.size() - 1; i >= 0; --i) {
        const Connection &connection = _connections.at(i);
        if (!connection.open || !connection.socket)
            continue;
        const QByteArray target =
            connection.contact.isEmpty() ? QByteArray("sip:client@client.invalid") : connection.contact;
        const QByteArray callId = "server-" + QByteArray::number(++_sent) + '-' + randomHex(4);
        QByteArray text = method + ' ' + target + " SIP/2.0\r\n";
        text += "Via: SIP/2.0/" + QByteArray(_secure ? "WSS" : "WS") + " 127.0.0.1:" + QByteArray::number(_port) +
                ";branch=z9hG4bK" + randomHex(8) + "\r\n";
        text += "Max-Forwards: 70\r\n";
        text += "From: \"Stand-in\" <sip:server@127.0.0.1>;tag=" + randomHex(4) + "\r\n";
        text += "To: <" + target + ">\r\n";
        text += "Call-ID: " + callId + "\r\n";
        text += "CSeq: 1 " + method + "\r\n";
        if (!contentType.isEmpty())
            text += "Content-Type: " + contentType + "\r\n";
        text += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        connection.socket->sendTextMessage(QString::fromUtf8(text));
        return callId;
    }
    return {};
}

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
        _connections.append(
            Connection{socket, _clock.elapsed(), socket->request().rawHeader("Sec-WebSocket-Protocol"), {}, true});
        const int number = int(_connections.size());
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, number](const QString &text) { _received(number, text.toUtf8()); });
        connect(socket, &QWebSocket::binaryMessageReceived, this,
                [this, number](const QByteArray &frame) { _received(number, frame); });
        connect(socket, &QWebSocket::disconnected, this, [this, number] {
            Connection &connection = _connections[number - 1];
            if (!connection.open)
                return;
            connection.open = false;
            if (connection.socket)
                connection.socket->deleteLater();
            emit connectionClosed(number);
        });
        emit connectionOpened(number);
    }
}

void StandInSipServer::_received(int connection, const QByteArray &frame)
{
    SipServerRecord record;
    record.connection = connection;
    record.atMs = _clock.elapsed();
    record.text = frame;
    record.message = OsipMessage::parse(frame);
    if (!record.message) {
        _parseFailures.append(frame);
        _records.append(record);
        emit recorded(record);
        return;
    }
    if (!record.message->isRequest) {
        _records.append(record);
        emit recorded(record);
        return;
    }
    const SipServerAnswer answer =
        record.message->method == "REGISTER" && !_scripts.contains("REGISTER") && !_always.contains("REGISTER")
            ? _answerRegister(record)
            : _answerFor(record);
    _records.append(record);
    const OsipMessage request = *record.message;
    emit recorded(record);
    if (answer.delay.count() > 0) {
        _pendingAnswers.push_back(_timers.startSingleShot(
            answer.delay, [this, connection, request, answer] { _deliver(connection, request, answer); }));
    } else {
        _deliver(connection, request, answer);
    }
}

SipServerAnswer StandInSipServer::_answerFor(const SipServerRecord &record)
{
    const QByteArray &method = record.message->method;
    if (auto found = _scripts.find(method); found != _scripts.end() && !found->isEmpty()) {
        SipServerAnswer answer = found->takeFirst();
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
    int asked = 3600;
    if (!request.contacts.isEmpty() && !request.contacts.first().param("expires").isEmpty())
        asked = request.contacts.first().param("expires").toInt();
    else if (!request.header("expires").isEmpty())
        asked = request.header("expires").trimmed().toInt();

    const auto challenge = [this](bool stale) {
        QByteArray value = "Digest realm=\"" + _realm + "\", nonce=\"" + _newNonce() + "\", algorithm=MD5";
        if (_qop)
            value += ", qop=\"auth\"";
        if (stale)
            value += ", stale=true";
        return SipServerAnswer::respond(401, "Unauthorized").with("WWW-Authenticate", value);
    };

    if (!_accounts.isEmpty()) {
        if (request.authorizations.isEmpty())
            return challenge(false);
        const OsipCredentials &credentials = request.authorizations.first();
        const auto account = _accounts.constFind(credentials.username);
        if (account == _accounts.constEnd())
            return challenge(false);
        const QByteArray ha1 = md5Hex(credentials.username + ':' + _realm + ':' + account->password.toUtf8());
        const QByteArray ha2 = md5Hex(request.method + ':' + credentials.uri);
        record.expectedResponse = credentials.qop.isEmpty()
                                      ? md5Hex(ha1 + ':' + credentials.nonce + ':' + ha2)
                                      : md5Hex(ha1 + ':' + credentials.nonce + ':' + credentials.nonceCount + ':' +
                                               credentials.cnonce + ':' + credentials.qop + ':' + ha2);
        record.credentialsValid = record.expectedResponse == credentials.response && credentials.realm == _realm &&
                                  _nonces.contains(credentials.nonce) && (credentials.qop.isEmpty() != _qop);
        if (record.credentialsValid && _staleNonces.contains(credentials.nonce)) {
            record.credentialsValid = false;
            return challenge(true);
        }
        if (!record.credentialsValid)
            return challenge(false);
    }

    Connection &connection = _connections[record.connection - 1];
    if (asked == 0)
        return SipServerAnswer::respond(200, "OK");
    const int granted = _grantedExpires > 0 ? _grantedExpires : asked;
    SipServerAnswer answer = SipServerAnswer::respond(200, "OK");
    if (!request.contacts.isEmpty()) {
        connection.contact = request.contacts.first().uri;
        answer =
            std::move(answer).with("Contact", '<' + connection.contact + ">;expires=" + QByteArray::number(granted));
    }
    return answer;
}

void StandInSipServer::_deliver(int connection, const OsipMessage &request, const SipServerAnswer &answer)
{
    QWebSocket *socket = _connections.value(connection - 1).socket;
    if (!socket || answer.kind == SipServerAnswer::Kind::Silence)
        return;
    if (answer.kind == SipServerAnswer::Kind::Drop) {
        socket->abort();
        return;
    }
    socket->sendTextMessage(QString::fromUtf8(_responseText(request, answer)));
}

QByteArray StandInSipServer::_responseText(const OsipMessage &request, const SipServerAnswer &answer) const
{
    QByteArray text = "SIP/2.0 " + QByteArray::number(answer.status) + ' ' + answer.reason + "\r\n";
    for (const QByteArray &via : request.viaTexts)
        text += "Via: " + via + "\r\n";
    text += "From: " + request.fromText + "\r\n";
    text += "To: " + request.toText;
    if (request.to.param("tag").isEmpty())
        text += ";tag=" + randomHex(4);
    text += "\r\nCall-ID: " + request.callId + "\r\n";
    text += "CSeq: " + request.cseqText + "\r\n";
    for (const auto &[name, value] : answer.headers)
        text += name + ": " + value + "\r\n";
    text += "Server: Orvane stand-in\r\nContent-Length: 0\r\n\r\n";
    return text;
}

QByteArray StandInSipServer::_newNonce()
{
    const QByteArray nonce = randomHex(12);
    _nonces.append(nonce);
    return nonce;
}
