/*
 * Keeps one WebSocket to the SIP server open and carries one SIP message in each text or binary
 * message. _connect() makes a new socket, _opened() accepts it, and _lose() drops it and schedules
 * the next attempt while _wanted is set. A ping that gets no pong counts as a loss. close() takes
 * a path of its own: _closing turns _lose() off, and closed() is emitted after the socket has been
 * detached.
 */
#include "platform/sip/sip_web_socket_transport.h"

#include "platform/sip/sip_logging.h"

#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QSslError>
#include <QWebSocket>
#include <QWebSocketHandshakeOptions>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

constexpr auto closeWait = 2s;

// A WebSocket client has no address that others could connect to, so Via and Contact carry a
// random name under the reserved .invalid domain.
QByteArray randomHost()
{
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray host;
    for (int i = 0; i < 12; ++i)
        host.append(alphabet[QRandomGenerator::system()->bounded(int(sizeof(alphabet) - 1))]);
    return host + ".invalid";
}

} // namespace

std::chrono::seconds SipWebSocketTransport::reconnectWait(int failures)
{
    // The clamp bounds the shift: 0 failures give 1 s, 3 give 8 s, and 5 or more give 32 s, cut to
    // 30 s.
    const int exponent = std::clamp(failures, 0, 5);
    return std::min(std::chrono::seconds(1 << exponent), std::chrono::seconds(30));
}

SipWebSocketTransport::SipWebSocketTransport(QUrl url, TimerSource &timers, QObject *parent)
    : QObject(parent), _url(std::move(url)), _timers(timers), _viaHost(randomHost())
{
}

SipWebSocketTransport::~SipWebSocketTransport()
{
    _detachSocket();
}

SipUri SipWebSocketTransport::contactUri(const QByteArray &user) const
{
    SipUri uri;
    uri.user = user;
    uri.host = _viaHost;
    uri.params.set("transport", isSecure() ? "wss" : "ws");
    return uri;
}

void SipWebSocketTransport::open()
{
    _wanted = true;
    _closing = false;
    _failures = 0;
    _connect();
}

void SipWebSocketTransport::close()
{
    _wanted = false;
    _reconnectTimer.reset();
    _pingTimer.reset();
    _pongTimer.reset();
    if (_closing)
        return;
    _closing = true;
    _setState(SipTransportState::Disconnected);
    if (_socket && _socket->state() == QAbstractSocket::ConnectedState) {
        // The socket goes once the server answers the close, or after a while.
        _socket->close();
        // _reconnectTimer serves as the deadline here; the disconnected handler resets it when the
        // server answers first.
        _reconnectTimer = _timers.startSingleShot(closeWait, [this] {
            _detachSocket();
            emit closed();
        });
        return;
    }
    _detachSocket();
    // Queued so that closed() reaches its listeners after close() has returned and not in the
    // middle of the caller's work.
    QMetaObject::invokeMethod(
        this, [this] { emit closed(); }, Qt::QueuedConnection);
}

Status SipWebSocketTransport::send(const SipMessage &message)
{
    const std::optional<QByteArray> bytes = message.toBytes();
    if (!bytes)
        return Error{QStringLiteral("A SIP header holds CR, LF or NUL")};
    if (_state != SipTransportState::Connected || !_socket)
        return Error{QStringLiteral("The SIP connection is not open")};
    qCDebug(lcSip).noquote() << "SIP sent:\n" + QString::fromUtf8(message.traceText());
    const QString text = QString::fromUtf8(*bytes);
    // Compared with the text and not with *bytes, because fromUtf8 replaces invalid input: a lone
    // 0xFF byte becomes three bytes.
    if (_socket->sendTextMessage(text) != text.toUtf8().size())
        return Error{QStringLiteral("The SIP message could not be written")};
    return {};
}

void SipWebSocketTransport::_connect()
{
    // _lose() plans no attempt while this timer is set, so it must be cleared for a failure of
    // this attempt to be retried.
    _reconnectTimer.reset();
    _detachSocket();
    auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    _socket = socket;
    connect(socket, &QWebSocket::connected, this, &SipWebSocketTransport::_opened);
    connect(socket, &QWebSocket::textMessageReceived, this, [this](const QString &text) { _received(text.toUtf8()); });
    connect(socket, &QWebSocket::binaryMessageReceived, this, &SipWebSocketTransport::_received);
    connect(socket, &QWebSocket::pong, this, [this] { _pongTimer.reset(); });
    connect(socket, &QWebSocket::sslErrors, this, [](const QList<QSslError> &errors) {
        for (const QSslError &error : errors)
            qCWarning(lcSip).noquote() << "TLS:" << error.errorString();
    });
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this, socket](QAbstractSocket::SocketError) {
                if (socket == _socket)
                    _lose(socket->errorString());
            });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        if (socket != _socket)
            return;
        if (_closing) {
            _reconnectTimer.reset();
            _detachSocket();
            emit closed();
            return;
        }
        if (!socket->closeReason().isEmpty())
            _lose(socket->closeReason());
        else if (socket->error() != QAbstractSocket::UnknownSocketError)
            _lose(socket->errorString());
        else
            _lose(QStringLiteral("The SIP server closed the connection"));
    });

    _setState(SipTransportState::Connecting);
    qCInfo(lcSip).noquote() << "Connecting to" << _url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
    QWebSocketHandshakeOptions options;
    options.setSubprotocols({QStringLiteral("sip")});
    socket->open(QNetworkRequest(_url), options);
}

void SipWebSocketTransport::_opened()
{
    // A server may accept the handshake without picking a subprotocol. _failures is reset only
    // after this check, so the waits keep growing against such a server.
    if (_socket->subprotocol() != QLatin1String("sip")) {
        _lose(QStringLiteral("The server did not select the \"sip\" subprotocol"));
        return;
    }
    _failures = 0;
    _setState(SipTransportState::Connected);
    _pingTimer = _timers.startPeriodic(pingPeriod, [this] { _ping(); });
}

void SipWebSocketTransport::_received(const QByteArray &frame)
{
    Result<SipMessage> message = SipMessage::parse(frame);
    if (!message) {
        qCWarning(lcSip).noquote() << "SIP frame dropped:" << message.error();
        return;
    }
    qCDebug(lcSip).noquote() << "SIP received:\n" + QString::fromUtf8(message.value().traceText());
    emit messageReceived(message.value());
}

void SipWebSocketTransport::_ping()
{
    // A set _pongTimer means the last ping is still unanswered; another ping would restart its
    // deadline.
    if (!_socket || _pongTimer)
        return;
    _socket->ping();
    _pongTimer = _timers.startSingleShot(pongWait, [this] { _lose(QStringLiteral("No pong within 10 s")); });
}

void SipWebSocketTransport::_lose(const QString &reason)
{
    if (_closing)
        return;
    qCWarning(lcSip).noquote() << "SIP connection lost:" << reason;
    _pingTimer.reset();
    _pongTimer.reset();
    _detachSocket();
    _setState(SipTransportState::Disconnected);
    // Checked after the state change because a listener may have called close() in response, which
    // clears _wanted.
    if (!_wanted || _reconnectTimer)
        return;
    // The count is raised after use: the first loss after a good connection waits 1 s, the next 2
    // s.
    const std::chrono::seconds wait = reconnectWait(_failures++);
    qCInfo(lcSip) << "Connecting again in" << wait.count() << "s";
    _reconnectTimer = _timers.startSingleShot(wait, [this] { _connect(); });
}

void SipWebSocketTransport::_detachSocket()
{
    QWebSocket *socket = _socket;
    _socket = nullptr;
    if (!socket)
        return;
    // Signals are cut before abort() so that nothing it raises reaches the handlers; _opened(),
    // for one, relies on _socket being set. The deletion waits for the event loop because this can
    // run inside one of the socket's own signals.
    disconnect(socket, nullptr, this, nullptr);
    socket->abort();
    socket->deleteLater();
}

void SipWebSocketTransport::_setState(SipTransportState state)
{
    if (_state == state)
        return;
    _state = state;
    emit stateChanged(state);
}
