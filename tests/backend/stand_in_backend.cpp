/*
 * An HTTP server on the loopback address that records each request and answers it from what was
 * set up beforehand. handleRequest stores and announces the request, then _answerFor looks for a
 * scripted answer, then for a route handler, and falls back to a 404. _deliver writes the response
 * to the socket by hand, which also lets an answer hang, reset or close the connection. Scripts
 * and routes are stored and found under the same kind of key, built by routeKey.
 */
#include "stand_in_backend.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QMetaEnum>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

// Compares without regard to case, as HTTP header names require, and returns the first match or an
// empty value.
QByteArray RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

std::optional<Json::Value> RecordedRequest::json() const
{
    return Json::parse(body);
}

ScriptedAnswer ScriptedAnswer::json(int status, const Json::Value &body)
{
    return text(status, Json::writeBytes(body), "application/json");
}

// The text is sent as given and never parsed, so it may also be malformed JSON.
ScriptedAnswer ScriptedAnswer::jsonText(int status, std::string_view bodyText)
{
    return text(status, QByteArray(bodyText.data(), qsizetype(bodyText.size())), "application/json");
}

ScriptedAnswer ScriptedAnswer::text(int status, const QByteArray &body, const QByteArray &contentType)
{
    ScriptedAnswer answer;
    answer.status = status;
    answer.body = body;
    answer.headers = {{"Content-Type", contentType}};
    return answer;
}

// Status, body and headers keep their defaults, because _deliver returns before it reads them when
// a fault is set.
ScriptedAnswer ScriptedAnswer::failing(Fault fault)
{
    ScriptedAnswer answer;
    answer.fault = fault;
    return answer;
}

// Works on a temporary, as in ScriptedAnswer::text(...).after(...). A named answer has to be moved
// to call it.
ScriptedAnswer ScriptedAnswer::after(std::chrono::milliseconds wait) &&
{
    delay = wait;
    return std::move(*this);
}

namespace {

// Gives keys such as "GET /api/getColorEmployees". The method is put in upper case, while the path
// must match exactly.
QString routeKey(const QByteArray &method, const QString &path)
{
    return QString::fromLatin1(method.toUpper()) + u' ' + path;
}

QByteArray methodName(QHttpServerRequest::Method method)
{
    return QByteArray(QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(method))).toUpper();
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 422: return "Unprocessable Content";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    // The status line still gets a phrase for codes not listed; add a code above to give it its
    // own.
    default: return "Status";
    }
}

} // namespace

StandInBackend::StandInBackend(QObject *parent) : QAbstractHttpServer(parent) {}

quint16 StandInBackend::start(quint16 port)
{
    auto *server = new QTcpServer(this);
    // Port 0 lets the system choose, and the port returned is the one really in use. That leaves 0
    // free to mean failure.
    if (!server->listen(QHostAddress::LocalHost, port)) {
        delete server;
        return 0;
    }
    bind(server);
    _port = server->serverPort();
    return _port;
}

QUrl StandInBackend::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(_port));
}

// Replaces whatever was scripted for this route. A single answer is never used up and serves every
// later request.
void StandInBackend::script(const QByteArray &method, const QString &path, ScriptedAnswer answer)
{
    _scripts[routeKey(method, path)] = {std::move(answer)};
}

// Answers are used in order and the last one repeats: with 503 and then 200, the first request
// gets 503 and all later ones get 200. An empty list leaves the request to the route handler.
void StandInBackend::scriptSequence(const QByteArray &method, const QString &path, QList<ScriptedAnswer> answers)
{
    _scripts[routeKey(method, path)] = std::move(answers);
}

void StandInBackend::clearScripts()
{
    _scripts.clear();
}

void StandInBackend::route(const QByteArray &method, const QString &path, RouteHandler handler)
{
    _routes[routeKey(method, path)] = std::move(handler);
}

// Matches the path alone, whatever the method, in the order of arrival.
QList<RecordedRequest> StandInBackend::requestsTo(const QString &path) const
{
    QList<RecordedRequest> matching;
    for (const RecordedRequest &request : _requests) {
        if (request.path == path)
            matching.append(request);
    }
    return matching;
}

bool StandInBackend::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    RecordedRequest recorded;
    recorded.method = methodName(request.method());
    recorded.path = request.url().path();
    recorded.query = request.query();
    recorded.headers = request.headers();
    recorded.body = request.body();
    recorded.parts = parseMultipart(recorded.header("Content-Type"), recorded.body);
    // The request is stored and announced before its answer is chosen. A directly connected slot
    // therefore finds it in the list and can still script the answer to this very request.
    _requests.append(recorded);
    emit requestReceived(recorded);

    ScriptedAnswer answer = _answerFor(recorded);
    if (answer.delay.count() > 0) {
        // The answer was already chosen, so the wait does not change the order of a sequence. The
        // socket may go away meanwhile: as the timer's context it cancels the call, and the
        // pointer is checked once more before use.
        QTimer::singleShot(answer.delay, socket, [socket = QPointer<QTcpSocket>(socket), answer] {
            if (socket)
                _deliver(socket, answer);
        });
    } else {
        _deliver(socket, answer);
    }
    // Tells QAbstractHttpServer that the request was taken, even if the answer comes later or not
    // at all.
    return true;
}

void StandInBackend::missingHandler(const QHttpServerRequest &, QTcpSocket *socket)
{
    _deliver(socket, ScriptedAnswer::jsonText(404, R"({"message":"Not found"})"));
}

ScriptedAnswer StandInBackend::_answerFor(const RecordedRequest &request)
{
    const QString key = routeKey(request.method, request.path);
    auto scripted = _scripts.find(key);
    // The last answer is copied and not removed, which is what makes it repeat.
    if (scripted != _scripts.end() && !scripted->isEmpty())
        return scripted->size() > 1 ? scripted->takeFirst() : scripted->first();
    auto handler = _routes.constFind(key);
    if (handler != _routes.constEnd())
        return (*handler)(request);
    return ScriptedAnswer::jsonText(404, R"({"message":"Not found"})");
}

void StandInBackend::_deliver(QTcpSocket *socket, const ScriptedAnswer &answer)
{
    switch (answer.fault) {
    // Hang leaves the connection open without a byte, so the client waits until its own timeout.
    // Reset drops the connection at once, and Close ends it in an orderly way but without a
    // response.
    case ScriptedAnswer::Fault::Hang: return;
    case ScriptedAnswer::Fault::Reset: socket->abort(); return;
    case ScriptedAnswer::Fault::Close: socket->disconnectFromHost(); return;
    case ScriptedAnswer::Fault::None: break;
    }

    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonPhrase(answer.status) + "\r\n";
    for (const auto &[name, value] : answer.headers)
        head += name + ": " + value + "\r\n";
    // The connection stays open, so the client needs the length to know where the body ends. It is
    // counted from the body here, and an answer's own headers should not repeat it.
    head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    head += "Connection: keep-alive\r\n\r\n";
    socket->write(head);
    socket->write(answer.body);
}

QList<MultipartPart> parseMultipart(const QByteArray &contentType, const QByteArray &body)
{
    static const QRegularExpression boundaryPattern(QStringLiteral("boundary=\"?([^\";]+)\"?"));
    // Any other content type gives no parts, so a plain JSON request ends here.
    if (!contentType.startsWith("multipart/"))
        return {};
    const auto match = boundaryPattern.match(QString::fromLatin1(contentType));
    if (!match.hasMatch())
        return {};
    const QByteArray delimiter = "--" + match.captured(1).toLatin1();

    QList<MultipartPart> parts;
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        // Two dashes right after the delimiter mark the end of the whole body.
        if (body.mid(pos, 2) == "--")
            break;
        if (body.mid(pos, 2) == "\r\n")
            pos += 2;
        // The line break before a delimiter belongs to the delimiter, so it is part of the search
        // and not of the data. A file that ends in a line break of its own keeps it. A part with
        // no delimiter after it is dropped.
        const qsizetype next = body.indexOf("\r\n" + delimiter, pos);
        if (next < 0)
            break;
        const QByteArray chunk = body.mid(pos, next - pos);
        const qsizetype headerEnd = chunk.indexOf("\r\n\r\n");
        if (headerEnd >= 0) {
            MultipartPart part;
            // Splitting at the line feed leaves a carriage return on each line, which trimmed()
            // takes off.
            for (const QByteArray &line : chunk.left(headerEnd).split('\n')) {
                const QByteArray trimmed = line.trimmed();
                const qsizetype colon = trimmed.indexOf(':');
                if (colon < 0)
                    continue;
                const QByteArray name = trimmed.left(colon).trimmed().toLower();
                const QByteArray value = trimmed.mid(colon + 1).trimmed();
                if (name == "content-type") {
                    part.contentType = value;
                } else if (name == "content-disposition") {
                    // Collects the quoted fields of the header. The whole word before the equals
                    // sign is captured, so filename is not mistaken for name.
                    static const QRegularExpression field(QStringLiteral("(\\w+)=\"([^\"]*)\""));
                    auto fields = field.globalMatch(QString::fromUtf8(value));
                    while (fields.hasNext()) {
                        const auto f = fields.next();
                        if (f.captured(1) == u"name")
                            part.name = f.captured(2).toUtf8();
                        else if (f.captured(1) == u"filename")
                            part.fileName = f.captured(2).toUtf8();
                    }
                }
            }
            // Skips the four bytes of the empty line between headers and data.
            part.data = chunk.mid(headerEnd + 4);
            parts.append(part);
        }
        // Moves past the line break to the next delimiter, whose length the loop adds at its
        // start.
        pos = next + 2;
    }
    return parts;
}
