#pragma once

#include "osip_message_view.h"
#include "shared/utilities/timer_source.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class QWebSocket;
class QWebSocketServer;

// One SIP message the server received, as libosip2 read it.
struct SipServerRecord {
    int connection = 0;                 // 1 for the first connection
    qint64 atMs = 0;                    // since the server was created
    QByteArray text;                    // the frame as received
    std::optional<OsipMessage> message; // none when libosip2 refused it
    // For a request with credentials: the digest response the server
    // computes from its password, and whether the request's matched it.
    QByteArray expectedResponse;
    bool credentialsValid = false;

    QByteArray method() const { return message ? message->method : QByteArray(); }
    int status() const { return message ? message->status : 0; }
    QByteArray header(const QByteArray &lowerName) const { return message ? message->header(lowerName) : QByteArray(); }
};

// How the server treats one request.
struct SipServerAnswer {
    enum class Kind { Respond, Silence, Drop };
    Kind kind = Kind::Respond;
    int status = 200;
    QByteArray reason = "OK";
    QList<QPair<QByteArray, QByteArray>> headers;
    std::chrono::milliseconds delay{0};

    static SipServerAnswer respond(int status, QByteArray reason);
    // No answer at all.
    static SipServerAnswer silence();
    // The socket is closed at once, without an answer.
    static SipServerAnswer drop();
    SipServerAnswer with(const QByteArray &name, const QByteArray &value) &&;
    SipServerAnswer after(std::chrono::milliseconds wait) &&;
};

// A real SIP-over-WebSocket server on 127.0.0.1 for tests and the demo,
// plain or secure. It reads every frame with libosip2 and records it. With
// accounts, REGISTER needs digest credentials (qop "auth"), checked against
// the account's password; a registration is granted for the expiry asked
// (or the one set) and echoed in Contact. Other requests are answered 200.
// Scripts replace the answer per method.
class StandInSipServer : public QObject {
    Q_OBJECT
public:
    explicit StandInSipServer(TimerSource &timers = TimerSource::system(), QObject *parent = nullptr);
    ~StandInSipServer() override;

    // Listens on 127.0.0.1; port 0 picks a free one. Returns the port, 0 on failure.
    quint16 start(quint16 port = 0);
    quint16 startSecure(const QSslConfiguration &configuration, quint16 port = 0);
    quint16 port() const { return _port; }
    // "ws://127.0.0.1:<port>/ws", or wss.
    QString url() const;

    // The build's test certificates: a CA, a server certificate it signed
    // for 127.0.0.1 and localhost, and a self-signed one nobody trusts.
    static QSslCertificate testCaCertificate();
    static QSslConfiguration trustedServerConfiguration();
    static QSslConfiguration untrustedServerConfiguration();

    void addAccount(const QByteArray &user, const QString &password);
    void setRealm(const QByteArray &realm) { _realm = realm; }
    void setQop(bool qop) { _qop = qop; }
    // Granted instead of the expiry asked for; 0 grants what was asked.
    void setGrantedExpires(int seconds) { _grantedExpires = seconds; }
    // Credentials with a nonce issued so far are answered 401 stale=true.
    void makeNoncesStale();
    // The next requests of the method get these answers in turn; the
    // default answer comes back after them.
    void script(const QByteArray &method, QList<SipServerAnswer> answers);
    // Every later request of the method gets this answer.
    void scriptAlways(const QByteArray &method, SipServerAnswer answer);
    void clearScripts();
    // Handshakes complete without selecting the "sip" subprotocol.
    void setRefuseSubprotocol(bool refuse);

    // Sends a request to the newest open connection, addressed to the
    // Contact it last registered. Returns its Call-ID; empty when no
    // connection is open.
    QByteArray sendRequest(const QByteArray &method, const QByteArray &body = {}, const QByteArray &contentType = {});
    // Closes every connection from the server's side.
    void dropConnections();

    QList<SipServerRecord> records() const { return _records; }
    QList<SipServerRecord> requests(const QByteArray &method) const;
    // The response to a request the server sent, by its Call-ID.
    std::optional<SipServerRecord> responseTo(const QByteArray &callId) const;
    void clearRecords() { _records.clear(); }
    // Frames libosip2 refused.
    QList<QByteArray> parseFailures() const { return _parseFailures; }

    // Handshakes that completed, numbered from 1, with the time each opened
    // and the subprotocols it offered.
    int connectionCount() const { return int(_connections.size()); }
    int openConnections() const;
    QList<qint64> connectionTimes() const;
    QList<QByteArray> offeredSubprotocols() const;
    qint64 elapsedMs() const { return _clock.elapsed(); }

signals:
    void recorded(const SipServerRecord &record);
    void connectionOpened(int connection);
    void connectionClosed(int connection);

private:
    struct Connection {
        QPointer<QWebSocket> socket;
        qint64 openedAtMs = 0;
        QByteArray offered;
        QByteArray contact;
        bool open = true;
    };
    struct Account {
        QString password;
    };

    quint16 _listen(quint16 port);
    void _opened();
    void _received(int connection, const QByteArray &frame);
    SipServerAnswer _answerFor(const SipServerRecord &record);
    SipServerAnswer _answerRegister(SipServerRecord &record);
    void _deliver(int connection, const OsipMessage &request, const SipServerAnswer &answer);
    QByteArray _responseText(const OsipMessage &request, const SipServerAnswer &answer) const;
    QByteArray _newNonce();

    TimerSource &_timers;
    std::unique_ptr<QWebSocketServer> _server;
    bool _secure = false;
    quint16 _port = 0;
    QElapsedTimer _clock;
    QHash<QByteArray, Account> _accounts;
    QByteArray _realm = "pbx.test";
    bool _qop = true;
    int _grantedExpires = 0;
    QList<QByteArray> _nonces;
    QList<QByteArray> _staleNonces;
    QHash<QByteArray, QList<SipServerAnswer>> _scripts;
    QHash<QByteArray, SipServerAnswer> _always;
    bool _refuseSubprotocol = false;
    QList<Connection> _connections;
    QList<SipServerRecord> _records;
    QList<QByteArray> _parseFailures;
    std::vector<std::unique_ptr<SingleShotTimer>> _pendingAnswers;
    int _sent = 0;
};
