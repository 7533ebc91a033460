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
#include <functional>
#include <map>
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
    enum class Kind { Respond, Silence, Drop, ProxyChallenge };
    Kind kind = Kind::Respond;
    int status = 200;
    QByteArray reason = "OK";
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QByteArray contentType;
    std::chrono::milliseconds delay{0};
    // Sent after this one, its delay counted from this one.
    std::shared_ptr<SipServerAnswer> next;

    static SipServerAnswer respond(int status, QByteArray reason);
    // No answer at all.
    static SipServerAnswer silence();
    // The socket is closed at once, without an answer.
    static SipServerAnswer drop();
    // 407 with a Digest challenge (qop "auth") for the request's method;
    // the credentials that come back are checked as REGISTER's are.
    static SipServerAnswer proxyChallenge();
    SipServerAnswer with(const QByteArray &name, const QByteArray &value) &&;
    SipServerAnswer withBody(const QByteArray &body, const QByteArray &contentType = "application/sdp") &&;
    SipServerAnswer after(std::chrono::milliseconds wait) &&;
    SipServerAnswer then(SipServerAnswer following) &&;
};

// A real SIP-over-WebSocket server on 127.0.0.1 for tests and the demo,
// plain or secure. It reads every frame with libosip2 and records it. With
// accounts, REGISTER needs digest credentials (qop "auth"), checked against
// the account's password; a registration is granted for the expiry asked
// (or the one set) and echoed in Contact. Other requests are answered 200,
// ACK never. Scripts replace the answer per method; an INVITE's scripted
// answers share one To tag, and a CANCEL before its final answer is
// answered 200 and the INVITE 487. As far end of a call (the client's, or
// one it placed with sendInvite), it sends requests within the dialog and
// acknowledges 2xx answers to its INVITEs unless told not to.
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
    // Answers each new INVITE the client sends, before any script: the
    // handler gives its answers through the reply function, now or later.
    using InviteHandler = std::function<void(const OsipMessage &invite, std::function<void(SipServerAnswer)> reply)>;
    void setInviteHandler(InviteHandler handler) { _inviteHandler = std::move(handler); }
    void clearScripts();
    // Handshakes complete without selecting the "sip" subprotocol.
    void setRefuseSubprotocol(bool refuse);

    // Sends a request to the newest open connection, addressed to the
    // Contact it last registered. Returns its Call-ID; empty when no
    // connection is open.
    QByteArray sendRequest(const QByteArray &method, const QByteArray &body = {}, const QByteArray &contentType = {});
    // An INVITE to the newest connection's registered Contact, from the
    // caller's name-addr. Returns its Call-ID; empty when no connection is open.
    QByteArray sendInvite(const QByteArray &from, const QByteArray &sdp);
    // A request within the dialog of the call: BYE, INVITE, UPDATE, REFER…
    // Returns its Call-ID's CSeq number; 0 when the dialog is unknown.
    int sendInDialog(const QByteArray &callId, const QByteArray &method, const QByteArray &body = {},
                     const QByteArray &contentType = {}, const QList<QPair<QByteArray, QByteArray>> &headers = {});
    // CANCEL of an INVITE the server placed.
    bool sendCancel(const QByteArray &callId);
    // The INVITE the server placed, sent again as it was.
    bool resendInvite(const QByteArray &callId);
    // The last final answer to the client's INVITE, sent again as it was.
    bool resendInviteAnswer(const QByteArray &callId);
    // The ACK of the next 2xx to an INVITE the server sent carries this SDP.
    void setAnswerInAck(const QByteArray &sdp) { _answerInAck = sdp; }
    // False: 2xx answers to the server's INVITEs get no ACK.
    void setAcknowledgeAnswers(bool acknowledge) { _acknowledgeAnswers = acknowledge; }
    // Closes every connection from the server's side.
    void dropConnections();

    QList<SipServerRecord> records() const { return _records; }
    QList<SipServerRecord> requests(const QByteArray &method) const;
    // The response to a request the server sent, by its Call-ID.
    std::optional<SipServerRecord> responseTo(const QByteArray &callId) const;
    // Every response the server received for the Call-ID and CSeq method.
    QList<SipServerRecord> responsesTo(const QByteArray &callId, const QByteArray &method) const;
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
    // A call the client placed ended: BYE, CANCEL, or its connection closed.
    void callEnded(const QByteArray &callId);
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
    // One call's dialog, as the server sees it.
    struct Dialog {
        int connection = 0;
        bool serverCalled = false;
        QByteArray target;   // the client's Contact
        QByteArray local;    // the server's name-addr, with its tag
        QByteArray remote;   // the client's name-addr, with its tag once known
        QByteArray routeSet; // Record-Route of the server's INVITE, for its requests (none)
        QByteArray inviteVia;
        QByteArray inviteText;  // of the server's INVITE
        QByteArray finalAnswer; // the last one to the client's INVITE, as sent
        int cseq = 1;
        bool answered = false; // a final answer to the INVITE went out (or came back)
    };

    quint16 _listen(quint16 port);
    void _opened();
    void _received(int connection, const QByteArray &frame);
    SipServerAnswer _answerFor(const SipServerRecord &record);
    SipServerAnswer _answerRegister(SipServerRecord &record);
    // Checks the first credentials of the list against the accounts.
    bool _checkCredentials(SipServerRecord &record, const QList<OsipCredentials> &list);
    void _answerCancel(const SipServerRecord &record);
    void _received2xxForInvite(int connection, const OsipMessage &response);
    void _schedule(int connection, const OsipMessage &request, const SipServerAnswer &answer);
    QByteArray _toTag(const QByteArray &callId);
    // 0 when none is open.
    int _newestOpenConnection() const;
    // The Contact the connection registered.
    QByteArray _contactOf(int connection) const;
    QByteArray _viaLine() const;
    bool _send(int connection, const QByteArray &text);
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
    // The delayed answers of each INVITE, by Call-ID, dropped by its CANCEL.
    std::map<QByteArray, std::vector<std::unique_ptr<SingleShotTimer>>> _inviteAnswers;
    QHash<QByteArray, QByteArray> _toTags;
    QHash<QByteArray, Dialog> _dialogs;
    QHash<QByteArray, OsipMessage> _invites; // the client's INVITEs, by Call-ID
    bool _acknowledgeAnswers = true;
    QByteArray _answerInAck;
    int _sent = 0;
    InviteHandler _inviteHandler;
};
