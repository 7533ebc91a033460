#pragma once

#include "shared/utilities/json.h"

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <chrono>
#include <functional>
#include <optional>

class QTcpSocket;

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// One part of a multipart/form-data body.
struct MultipartPart {
    QByteArray name;
    QByteArray fileName;
    QByteArray contentType;
    QByteArray data;
};

// What the backend received, for assertions.
struct RecordedRequest {
    QByteArray method;
    QString path;
    QUrlQuery query;
    HeaderList headers;
    QByteArray body;
    QList<MultipartPart> parts;

    // Header value by case-insensitive name; empty when absent.
    QByteArray header(const QByteArray &name) const;
    std::optional<Json::Value> json() const;
};

// How the backend answers one request.
struct ScriptedAnswer {
    enum class Fault {
        None,  // answer normally, after the delay
        Hang,  // read the request, never answer
        Reset, // abort the connection without an answer
        Close, // close the connection cleanly without an answer
    };

    int status = 200;
    HeaderList headers;
    QByteArray body;
    std::chrono::milliseconds delay{0};
    Fault fault = Fault::None;

    static ScriptedAnswer json(int status, const Json::Value &body);
    static ScriptedAnswer jsonText(int status, std::string_view bodyText);
    static ScriptedAnswer text(int status, const QByteArray &body, const QByteArray &contentType = "text/plain");
    static ScriptedAnswer failing(Fault fault);
    ScriptedAnswer after(std::chrono::milliseconds wait) &&;
};

using RouteHandler = std::function<ScriptedAnswer(const RecordedRequest &)>;

// A real HTTP/1.1 server on 127.0.0.1 that tests script per method and path.
// Scripted answers win over handlers; requests with neither get a 404.
class StandInBackend : public QAbstractHttpServer {
    Q_OBJECT
public:
    explicit StandInBackend(QObject *parent = nullptr);

    // Binds to 127.0.0.1; port 0 picks a free one. Returns the port, 0 on failure.
    quint16 start(quint16 port = 0);
    quint16 port() const { return _port; }
    // "http://127.0.0.1:<port>/", the client's base address ("link").
    QUrl baseUrl() const;

    // Every following request to method + path gets this answer.
    void script(const QByteArray &method, const QString &path, ScriptedAnswer answer);
    // The next requests get these answers in turn; the last one then stays.
    void scriptSequence(const QByteArray &method, const QString &path, QList<ScriptedAnswer> answers);
    void clearScripts();

    // A computed answer, used by the demo data and by stateful tests.
    void route(const QByteArray &method, const QString &path, RouteHandler handler);

    QList<RecordedRequest> requests() const { return _requests; }
    QList<RecordedRequest> requestsTo(const QString &path) const;
    void clearRequests() { _requests.clear(); }

signals:
    void requestReceived(const RecordedRequest &request);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    ScriptedAnswer _answerFor(const RecordedRequest &request);
    static void _deliver(QTcpSocket *socket, const ScriptedAnswer &answer);

    quint16 _port = 0;
    QHash<QString, QList<ScriptedAnswer>> _scripts;
    QHash<QString, RouteHandler> _routes;
    QList<RecordedRequest> _requests;
};

// Parses a multipart/form-data body; empty when the content type has no boundary.
QList<MultipartPart> parseMultipart(const QByteArray &contentType, const QByteArray &body);
