/*
 * Sends HTTP calls and turns each reply into an ApiResponse that holds either a status with its
 * body or a kind of failure with a text. The public verbs are thin coroutines over _send, which
 * checks the address, builds the request, waits under a time limit and then sorts the outcome. An
 * address from endpoint is empty when no link is stored, and _send answers that with a failure
 * before touching the network. The time-out override is shared by the whole process and read once
 * as each call starts.
 */
#include "Api/api_client.h"

#include "shared/local/cache_helper.h"
#include "shared/network/network_access.h"

#include <QIODevice>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrlQuery>

#include <QCoroNetworkReply>

#include <cstring>
#include <memory>

// A line per request: shown only when the logging rules ask for it.
Q_LOGGING_CATEGORY(lcApi, "orvane.api", QtWarningMsg)

namespace {

std::optional<std::chrono::milliseconds> &timeoutOverride()
{
    static std::optional<std::chrono::milliseconds> value;
    return value;
}

// Both ends are exclusive: a closed connection (2) counts, while no error (0) and a refused proxy
// (101) do not.
bool isSocketError(QNetworkReply::NetworkError error)
{
    // Qt numbers the connection-level errors 1 to 99.
    return error > QNetworkReply::NoError && error < QNetworkReply::ProxyConnectionRefusedError;
}

// A request body read front to back once: its bytes, a file's, then a tail.
// Qt cannot rewind it, so it cannot send the request a second time.
class SendOnceBody final : public QIODevice {
public:
    // The file must already be open for reading, as nothing here opens it. The total is fixed now
    // and later announced as the content length.
    SendOnceBody(QByteArray head, std::unique_ptr<QIODevice> file, QByteArray tail)
        : _head(std::move(head)), _file(std::move(file)), _tail(std::move(tail)),
          _size(_head.size() + (_file ? _file->size() : 0) + _tail.size())
    {
        open(QIODevice::ReadOnly);
    }

    bool isSequential() const override { return true; }
    qint64 size() const override { return _size; }
    // _read counts what QIODevice has pulled, not what its reader has taken, so the base class
    // adds its buffer. With 100 bytes in all, 60 pulled and 10 taken, this gives 40 + 50 = 90.
    qint64 bytesAvailable() const override { return _size - _read + QIODevice::bytesAvailable(); }
    bool atEnd() const override { return _read >= _size && QIODevice::bytesAvailable() == 0; }
    bool reset() override { return false; }

protected:
    // One call can span all three parts. With a head of 10, a file of 20 and a tail of 5, a read
    // of 32 takes 10, 20 and 2 bytes, and the next read gets the last 3.
    qint64 readData(char *data, qint64 maxSize) override
    {
        qint64 done = 0;
        const qint64 fileSize = _file ? _file->size() : 0;
        while (done < maxSize && _read < _size) {
            qint64 got = 0;
            if (_read < _head.size()) {
                got = std::min(maxSize - done, _head.size() - _read);
                std::memcpy(data + done, _head.constData() + _read, size_t(got));
            } else if (_read < _head.size() + fileSize) {
                got = _file->read(data + done, std::min(maxSize - done, _head.size() + fileSize - _read));
                // Bytes already copied in this call are delivered first; the error shows on the
                // next call, which starts with nothing copied.
                if (got <= 0)
                    return done > 0 ? done : -1; // the file shrank or failed
            } else {
                const qint64 at = _read - _head.size() - fileSize;
                got = std::min(maxSize - done, _tail.size() - at);
                std::memcpy(data + done, _tail.constData() + at, size_t(got));
            }
            done += got;
            _read += got;
        }
        return done;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray _head;
    std::unique_ptr<QIODevice> _file;
    QByteArray _tail;
    // Must stay declared after the three parts: members are initialised in declaration order, and
    // the sum reads them.
    qint64 _size;
    qint64 _read = 0;
};

// The coroutine can resume inside the reply's own finished signal, where a direct delete would
// destroy the sender while it is still emitting.
struct ReplyDeleter {
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};

} // namespace

// A status of 429 is enough; otherwise the decoded message decides, so a 200 whose message
// contains "Too Many Attempts" counts too. The match is case-sensitive.
bool isRateLimited(const ApiResponse &response, const std::optional<Json::Value> &decoded)
{
    if (response.status == 429)
        return true;
    if (!decoded || !decoded->is_object())
        return false;
    const Json::Value *message = decoded->get_object().if_contains("message");
    if (!message)
        return false;
    const std::string text = message->is_string() ? std::string(message->get_string()) : Json::mapText(*message);
    return text.find("Too Many Attempts") != std::string::npos;
}

namespace ApiHeaders {

QPair<QByteArray, QByteArray> authorization(const QString &token)
{
    return {"Authorization", "Bearer " + token.toUtf8()};
}

HttpHeaders withToken(const QString &token)
{
    return {authorization(token), acceptJson, json};
}

} // namespace ApiHeaders

QUrl ApiClient::endpoint(const QString &name, const QList<QPair<QString, QString>> &query)
{
    const Json::Value link = CacheHelper::getData(QStringLiteral("link"));
    if (!link.is_string() || link.get_string().empty())
        return {};
    // The stored link has to end with a slash, because "api/" is appended to it directly.
    QUrl url(Json::toQString(link.get_string()) + QStringLiteral("api/") + name);
    if (!query.isEmpty()) {
        QUrlQuery items;
        // Encoded beforehand because QUrlQuery leaves a plus sign as it is, which servers commonly
        // read as a space: "a+b" goes out as "a%2Bb".
        for (const auto &[key, value] : query)
            items.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(key)),
                               QString::fromLatin1(QUrl::toPercentEncoding(value)));
        url.setQuery(items);
    }
    return url;
}

QCoro::Task<ApiResponse> ApiClient::get(QUrl url, HttpHeaders headers, std::chrono::milliseconds timeout)
{
    co_return co_await _send("GET", std::move(url), std::move(headers), QByteArray(), timeout);
}

QCoro::Task<ApiResponse> ApiClient::post(QUrl url, HttpHeaders headers, QByteArray body,
                                         std::chrono::milliseconds timeout)
{
    co_return co_await _send("POST", std::move(url), std::move(headers), std::move(body), timeout);
}

QCoro::Task<ApiResponse> ApiClient::deleteResource(QUrl url, HttpHeaders headers, std::chrono::milliseconds timeout)
{
    co_return co_await _send("DELETE", std::move(url), std::move(headers), QByteArray(), timeout);
}

QCoro::Task<ApiResponse> ApiClient::postJson(QUrl url, HttpHeaders headers, const Json::Value &body,
                                             std::chrono::milliseconds timeout)
{
    // The body is serialised before the first suspension, so the caller's reference is not read
    // during the wait.
    co_return co_await _send("POST", std::move(url), std::move(headers), Json::writeBytes(body), timeout);
}

// Affects calls started afterwards, not those already waiting; nullopt gives each call its own
// time-out back.
void ApiClient::setTimeoutOverride(std::optional<std::chrono::milliseconds> timeout)
{
    timeoutOverride() = timeout;
}

QCoro::Task<ApiResponse> ApiClient::_send(QByteArray verb, QUrl url, HttpHeaders headers, QByteArray body,
                                          std::chrono::milliseconds timeout, std::unique_ptr<QIODevice> file,
                                          QByteArray tail, Limit limit)
{
    ApiResponse response;
    if (url.isEmpty() || !url.isValid()) {
        response.failure = ApiResponse::Failure::Other;
        response.error = QStringLiteral("No server address is stored");
        co_return response;
    }

    const std::chrono::milliseconds limitTime = timeoutOverride().value_or(timeout);
    QNetworkRequest request(url);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    keepCredentialsOnOrigin(request);
    if (limit == Limit::Stall)
        request.setTransferTimeout(int(limitTime.count()));
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply;
    if (verb == "GET" || verb == "HEAD") {
        reply.reset(networkAccess().sendCustomRequest(request, verb, body));
    } else {
        // A DELETE comes through here too, with an empty body and a content length of 0.
        auto *once = new SendOnceBody(std::move(body), std::move(file), std::move(tail));
        // Without this Qt would first buffer the whole sequential body in memory. It needs the
        // length in advance, hence the header below.
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        request.setHeader(QNetworkRequest::ContentLengthHeader, once->size());
        reply.reset(networkAccess().sendCustomRequest(request, verb, once));
        // From here the reply owns the body, which must live as long as Qt may read from it.
        once->setParent(reply.get());
    }

    // A total time-out from sending to the answer, the abort ending the wait;
    // a stall limit is Qt's own transfer time-out, restarted by every byte moved.
    bool timedOut = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply.get(), [&timedOut, replyPtr = reply.get()] {
        // Set before the abort, which can emit finished and resume the coroutine at once; the flag
        // would otherwise be read too early.
        timedOut = true;
        replyPtr->abort();
    });
    // Tests the caller's value, so an override puts no deadline on a call that asked for none.
    if (limit == Limit::Total && timeout != noTimeout)
        deadline.start(limitTime);
    bool requestSent = false;
    // A request without a body has a total of 0 and leaves the flag false. The timer as context
    // ends the connection with the coroutine, since the reply lives on until its deferred
    // deletion.
    QObject::connect(reply.get(), &QNetworkReply::uploadProgress, &deadline, [&requestSent](qint64 sent, qint64 total) {
        if (total > 0 && sent >= total)
            requestSent = true;
    });

    co_await reply.get();
    deadline.stop();

    response.requestSent = requestSent;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Nothing but a stalled transfer cancels a call under a stall limit.
    if (limit == Limit::Stall && reply->error() == QNetworkReply::OperationCanceledError)
        timedOut = true;
    // Comes before the status check because an abort after the headers arrived leaves a valid
    // status with a partial body.
    if (timedOut) {
        response.failure = ApiResponse::Failure::TimedOut;
        response.error = QStringLiteral("Timeout: Server took too long to respond");
    } else if (status.isValid()) {
        // Qt also reports an error for statuses such as 404, so the status is looked at before the
        // error and the server's body is kept.
        response.status = status.toInt();
        response.body = reply->readAll();
    } else if (reply->error() == QNetworkReply::ContentReSendError) {
        // The connection dropped after sending and Qt could not send again.
        response.failure = ApiResponse::Failure::ConnectionLost;
        response.error = QStringLiteral("Connection closed before the answer");
    } else if (isSocketError(reply->error())) {
        response.failure = ApiResponse::Failure::ConnectionLost;
        response.error = reply->errorString();
    } else {
        response.failure = ApiResponse::Failure::Other;
        response.error = reply->errorString();
    }
    // The query is removed so that its values do not reach the log.
    qCDebug(lcApi).noquote() << verb << url.toString(QUrl::RemoveQuery) << "->"
                             << (response.answered() ? QString::number(response.status) : response.error);
    co_return response;
}
