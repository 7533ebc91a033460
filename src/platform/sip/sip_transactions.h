#pragma once

#include "platform/sip/sip_agent.h"
#include "platform/sip/sip_message.h"
#include "shared/utilities/result.h"
#include "shared/utilities/timer_source.h"

#include <QHash>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

class SipWebSocketTransport;

// Transactions over a reliable transport: nothing is sent again; a request
// without any answer within 32 s has timed out (an INVITE answered
// provisionally waits for its final answer). Responses match their request
// by the top Via branch and the CSeq method; a final answer above 299 to an
// INVITE is acknowledged here. A 2xx to an INVITE whose transaction has
// ended (a retransmission) goes to the answer handler. Incoming requests go
// to the request handler first; OPTIONS and MESSAGE requests it leaves are
// answered 200, others 405.
class SipTransactions : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds timeout{32000};

    // The final response, or an error for a time-out or a request that
    // could not be sent. Provisional responses are not passed on.
    using Completion = std::function<void(Result<SipMessage>)>;
    using Provisional = std::function<void(const SipMessage &)>;
    // True when it took the request (and answers it itself).
    using RequestHandler = std::function<bool(const SipMessage &)>;
    using AnswerHandler = std::function<void(const SipMessage &)>;

    SipTransactions(SipWebSocketTransport &transport, TimerSource &timers, QByteArray userAgent,
                    QObject *parent = nullptr);
    ~SipTransactions() override;

    // Puts a Via with the branch (a new one when empty) on top and sends the
    // request; gives the branch. A lost connection ends every pending
    // transaction without completing it.
    QByteArray send(SipMessage request, Completion completion, Provisional provisional = {}, QByteArray branch = {});
    // A request that has no transaction: the ACK of a 2xx. Sent again with
    // the same branch, it is the same request.
    Status sendAlone(SipMessage request, const QByteArray &branch);
    static QByteArray newBranch();
    // Adds the Server header.
    Status sendResponse(SipMessage response);
    void setRequestHandler(RequestHandler handler) { _requestHandler = std::move(handler); }
    void setLateAnswerHandler(AnswerHandler handler) { _lateAnswerHandler = std::move(handler); }
    static const char allowedMethods[];
    // Ends every pending transaction without completing it.
    void abandonAll();
    int pending() const { return int(_pending.size()); }

    static QByteArray randomToken(int length);

signals:
    void messageReceived(const SipIncomingMessage &message);

private:
    struct Pending {
        QByteArray method;
        SipMessage request; // as sent
        Completion completion;
        Provisional provisional;
        std::unique_ptr<SingleShotTimer> timer;
    };

    SipMessage _withVia(const SipMessage &request, const QByteArray &branch) const;
    void _acknowledge(const SipMessage &invite, const SipMessage &response);
    void _received(const SipMessage &message);
    void _answer(const SipMessage &request);
    void _respond(const SipMessage &request, int status, const QByteArray &reason);

    SipWebSocketTransport &_transport;
    TimerSource &_timers;
    QByteArray _userAgent;
    RequestHandler _requestHandler;
    AnswerHandler _lateAnswerHandler;
    QHash<QByteArray, std::shared_ptr<Pending>> _pending; // by branch and method
};
