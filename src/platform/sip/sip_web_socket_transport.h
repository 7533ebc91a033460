#pragma once

#include "platform/sip/sip_agent.h"
#include "platform/sip/sip_message.h"
#include "shared/utilities/result.h"
#include "shared/utilities/timer_source.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <memory>

class QWebSocket;

// SIP over one WebSocket (RFC 7118): the "sip" subprotocol, one message per
// frame, certificate checks always on. A ping every 30 s; no pong within
// 10 s is a loss. After a failed attempt or a loss it connects again after
// 1, 2, 4 … 30 s, until closed.
class SipWebSocketTransport : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds pingPeriod{30000};
    static constexpr std::chrono::milliseconds pongWait{10000};
    // The wait before the next attempt after this many failures in a row.
    static std::chrono::seconds reconnectWait(int failures);

    SipWebSocketTransport(QUrl url, TimerSource &timers, QObject *parent = nullptr);
    ~SipWebSocketTransport() override;

    void open();
    // Closes the socket and stops reconnecting; closed() follows once the
    // socket is gone.
    void close();
    Status send(const SipMessage &message);

    SipTransportState state() const { return _state; }
    bool isSecure() const { return _url.scheme() == QLatin1String("wss"); }
    // "WS" or "WSS", for Via.
    QByteArray viaTransport() const { return isSecure() ? "WSS" : "WS"; }
    // A random "….invalid" host, one per transport, for Via and Contact.
    const QByteArray &viaHost() const { return _viaHost; }
    // "sip:<user>@<host>.invalid;transport=ws" (or wss).
    SipUri contactUri(const QByteArray &user) const;

signals:
    void stateChanged(SipTransportState state);
    void messageReceived(const SipMessage &message);
    void closed();

private:
    void _connect();
    void _opened();
    void _received(const QByteArray &frame);
    void _lose(const QString &reason);
    void _detachSocket();
    void _setState(SipTransportState state);
    void _ping();

    QUrl _url;
    TimerSource &_timers;
    QByteArray _viaHost;
    QPointer<QWebSocket> _socket;
    SipTransportState _state = SipTransportState::Disconnected;
    bool _wanted = false;
    bool _closing = false;
    int _failures = 0;
    std::unique_ptr<PeriodicTimer> _pingTimer;
    std::unique_ptr<SingleShotTimer> _pongTimer;
    std::unique_ptr<SingleShotTimer> _reconnectTimer;
};
