#pragma once

#include "shared/utilities/json.h"
#include "shared/utilities/timer_source.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

// One frame the chat server received, for assertions.
struct ChatFrameRecord {
    int connection = 0; // 1 for the first connection
    qint64 atMs = 0;    // since the server was created
    QByteArray text;    // as received

    // The frame as an object; empty when it is not one.
    Json::Object json() const;
    QString event() const;
    // A member of "data", or of the frame itself for Register.
    Json::Value field(std::string_view key) const;
};

// How the server answers one frame: these text frames in order, after the
// delay (on the server's timers); no frames is no answer.
struct ChatAnswer {
    QList<QByteArray> frames;
    std::chrono::milliseconds delay{0};

    static ChatAnswer none() { return {}; }
    static ChatAnswer json(const Json::Value &frame);
    static ChatAnswer jsonList(const QList<Json::Value> &frames);
    ChatAnswer after(std::chrono::milliseconds wait) &&;
};

using ChatHandler = std::function<ChatAnswer(const ChatFrameRecord &)>;

// A real chat WebSocket server on 127.0.0.1 for tests: the path "/chat/" with
// the access token in the query "token" is taken, anything else is refused
// at the handshake. By default it answers Register with register_success and
// a new session token, and Ping with ping_response; tests script the rest per
// event and push any frame at any time.
class StandInChatServer : public QObject {
    Q_OBJECT
public:
    explicit StandInChatServer(TimerSource &timers = TimerSource::system(), QObject *parent = nullptr);
    ~StandInChatServer() override;

    // Listens on 127.0.0.1; port 0 picks a free one. With a TLS
    // configuration the server speaks wss. Returns the port, 0 on failure.
    quint16 start(quint16 port = 0);
    quint16 startSecure(const QSslConfiguration &configuration, quint16 port = 0);
    quint16 port() const { return _port; }
    // The committed self-signed certificate and key, as a server configuration.
    static QSslConfiguration selfSignedConfiguration();

    // The user record's "chat_server": "ws://127.0.0.1:<port>" (with TLS "https://127.0.0.1:<port>").
    QString chatServer() const;
    // The user record's "chat_server_ws".
    static QString chatPath() { return QStringLiteral("chat"); }
    // A user record ("authUser") that points at this server.
    Json::Object authUser(const QString &username, const QString &token) const;

    // The query token the handshake must carry; the application's setting unless changed.
    void setAccessToken(const QString &token) { _accessToken = token; }
    // Once users are added, Register takes only their user names and tokens.
    void addUser(const QString &username, const QString &token);

    // Every later frame of the event gets this answer; scripts win over handlers.
    void script(const QString &event, ChatAnswer answer);
    void route(const QString &event, ChatHandler handler);
    // Drops the event's script; its handler, if any, answers again.
    void removeScript(const QString &event) { _scripts.remove(event); }
    void clearScripts();

    // Knobs.
    void setRefuseHandshakes(bool refuse) { _refuseHandshakes = refuse; }
    // Handshakes wait this long before they are answered.
    void setHandshakeDelay(std::chrono::milliseconds delay) { _handshakeDelay = delay; }
    // Handshakes wait until released.
    void setHoldHandshakes(bool hold) { _holdHandshakes = hold; }
    void releaseHandshakes();
    int waitingHandshakes() const { return int(_waiting.size()); }
    void setAnswerPings(bool answer) { _answerPings = answer; }
    // The next `count` Registers get register_error with the reason (-1: every one).
    void setRegisterErrors(int count, const QString &reason = QStringLiteral("Invalid credentials"));
    // Session tokens of digits only.
    void setDigitTokens(bool digits) { _digitTokens = digits; }

    // Sends a text frame (any text) to a connection; 0 is the newest open one.
    bool push(const QByteArray &text, int connection = 0);
    bool pushJson(const Json::Value &frame, int connection = 0);
    bool pushBinary(const QByteArray &bytes, int connection = 0);
    // Closes a connection cleanly; 0 is the newest open one.
    void closeConnection(int connection = 0);

    QList<ChatFrameRecord> frames() const { return _frames; }
    QList<ChatFrameRecord> framesOf(const QString &event) const;
    QList<ChatFrameRecord> framesFrom(int connection) const;
    void clearFrames() { _frames.clear(); }
    // Connections whose handshake completed, numbered from 1.
    int connectionCount() const { return int(_connections.size()); }
    QList<int> openConnections() const;
    bool isOpen(int connection) const;
    // The address each handshake asked for, including those refused.
    QList<QUrl> handshakeUrls() const { return _handshakeUrls; }
    int refusedHandshakes() const { return _refused; }
    // The user and the last session token a connection registered.
    QString userOf(int connection) const;
    QString sessionTokenOf(int connection) const;

signals:
    void frameReceived(const ChatFrameRecord &frame);
    void connectionOpened(int connection);
    void connectionClosed(int connection);
    void handshakeWaiting();

private:
    struct Connection {
        QPointer<QWebSocket> socket;
        QString username;
        QString sessionToken;
        bool open = true;
    };

    quint16 _listen(std::unique_ptr<QTcpServer> server, quint16 port);
    void _accept();
    void _readHead(QTcpSocket *socket);
    void _refuse(QTcpSocket *socket, const QByteArray &status);
    void _handOver(QTcpSocket *socket);
    void _opened();
    void _received(int connection, const QString &text);
    ChatAnswer _answerFor(const ChatFrameRecord &frame);
    ChatAnswer _answerRegister(const ChatFrameRecord &frame);
    void _deliver(int connection, const ChatAnswer &answer);
    QWebSocket *_socket(int connection) const;
    int _resolve(int connection) const;

    TimerSource &_timers;
    std::unique_ptr<QTcpServer> _tcp;
    std::unique_ptr<QWebSocketServer> _webSockets;
    bool _secure = false;
    quint16 _port = 0;
    QElapsedTimer _clock;
    QString _accessToken;
    QHash<QString, QString> _users;
    QHash<QString, ChatAnswer> _scripts;
    QHash<QString, ChatHandler> _routes;
    bool _refuseHandshakes = false;
    std::chrono::milliseconds _handshakeDelay{0};
    bool _holdHandshakes = false;
    QList<QPointer<QTcpSocket>> _waiting;
    std::vector<std::unique_ptr<SingleShotTimer>> _timersRunning;
    bool _answerPings = true;
    int _registerErrors = 0;
    QString _registerErrorReason;
    bool _digitTokens = false;
    int _issued = 0;
    QList<Connection> _connections;
    QList<ChatFrameRecord> _frames;
    QList<QUrl> _handshakeUrls;
    int _refused = 0;
};
