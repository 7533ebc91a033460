#pragma once

#include "shared/utilities/json.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

class QIODevice;

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// How one call to the backend ended.
struct ApiResponse {
    enum class Failure {
        None,           // the server answered (any status)
        TimedOut,       // the call's time-out elapsed; a late answer is ignored
        ConnectionLost, // a socket error, also while connecting
        Other,          // no base address, or anything else
    };

    Failure failure = Failure::None;
    int status = 0;
    QByteArray body;
    QString error; // why it failed, for the log; empty when answered
    // The whole request body went out: a failure after it may have reached
    // the server. False for a request without a body.
    bool requestSent = false;

    bool answered() const { return failure == Failure::None; }
    bool isSuccess() const { return answered() && status == 200; }
    // Any status from 200 to 299, for the calls that take more than 200.
    bool is2xx() const { return answered() && status >= 200 && status < 300; }
    // The body decoded as JSON; nothing when it is not JSON.
    std::optional<Json::Value> json() const { return Json::parse(body); }
    QString bodyText() const { return QString::fromUtf8(body); }
};

// Rate-limit refusal: status 429, or a decoded answer whose "message" contains
// "Too Many Attempts". Tested before the success test.
bool isRateLimited(const ApiResponse &response, const std::optional<Json::Value> &decoded);

namespace ApiHeaders {
// "Authorization", "Accept" and "Content-Type" for a JSON call with the token.
HttpHeaders withToken(const QString &token);
QPair<QByteArray, QByteArray> authorization(const QString &token);
inline const QPair<QByteArray, QByteArray> json{"Content-Type", "application/json"};
inline const QPair<QByteArray, QByteArray> acceptJson{"Accept", "application/json"};
} // namespace ApiHeaders

// The transport every server call goes through: the address, the total
// time-out counted from sending to the answer, and the failure classes.
class ApiClient {
public:
    static constexpr std::chrono::milliseconds defaultTimeout{60000};
    // A call given this waits for its answer however long it takes; the
    // tests' override does not shorten it.
    static constexpr std::chrono::milliseconds noTimeout{0};

    // The stored "link" followed by "api/" and the endpoint; empty when no link is stored.
    static QUrl endpoint(const QString &name, const QList<QPair<QString, QString>> &query = {});

    static QCoro::Task<ApiResponse> get(QUrl url, HttpHeaders headers,
                                        std::chrono::milliseconds timeout = defaultTimeout);
    static QCoro::Task<ApiResponse> post(QUrl url, HttpHeaders headers, QByteArray body,
                                         std::chrono::milliseconds timeout = defaultTimeout);
    static QCoro::Task<ApiResponse> deleteResource(QUrl url, HttpHeaders headers,
                                                   std::chrono::milliseconds timeout = defaultTimeout);
    static QCoro::Task<ApiResponse> postJson(QUrl url, HttpHeaders headers, const Json::Value &body,
                                             std::chrono::milliseconds timeout = defaultTimeout);

    // A multipart/form-data POST of one file part named field, streamed from
    // the file at path (Upload::dispositionFileName gives the part's file
    // name). A file that cannot be read fails before anything is sent. No
    // total time-out: the call fails once no bytes moved for stallTimeout.
    static constexpr std::chrono::milliseconds stallTimeout{60000};
    static QCoro::Task<ApiResponse> uploadFile(QUrl url, HttpHeaders headers, QString path, QByteArray field,
                                               QByteArray contentType = "application/octet-stream");

    // Tests shorten every time-out with this; nothing restores the real ones.
    static void setTimeoutOverride(std::optional<std::chrono::milliseconds> timeout);

private:
    // What the time-out of a call measures.
    enum class Limit {
        Total, // from sending to the answer
        Stall, // a stretch without bytes moving either way
    };

    // The body is body, then what file holds, then tail. Anything but a GET or
    // HEAD goes out at most once: Qt sends a request again by itself when a
    // connection drops before the answer, and a second create or payment must
    // not come of one attempt, so such a body cannot be read twice and the
    // drop is the call's failure.
    static QCoro::Task<ApiResponse> _send(QByteArray verb, QUrl url, HttpHeaders headers, QByteArray body,
                                          std::chrono::milliseconds timeout, std::unique_ptr<QIODevice> file = nullptr,
                                          QByteArray tail = QByteArray(), Limit limit = Limit::Total);
};
