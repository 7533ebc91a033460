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
// without a final answer within 32 s has timed out. Responses match their
// request by the top Via branch and the CSeq method. Incoming OPTIONS and
// MESSAGE requests are answered 200; other requests 405.
class SipTransactions : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds timeout{32000};

    // The final response, or an error for a time-out or a request that
    // could not be sent. Provisional responses are not passed on.
    using Completion = std::function<void(Result<SipMessage>)>;

    SipTransactions(SipWebSocketTransport &transport, TimerSource &timers, QByteArray userAgent,
                    QObject *parent = nullptr);
    ~SipTransactions() override;

    // Puts a Via with a new branch on top and sends the request. A lost
    // connection ends every pending transaction without completing it.
    void send(SipMessage request, Completion completion);
    // Ends every pending transaction without completing it.
    void abandonAll();
    int pending() const { return int(_pending.size()); }

    static QByteArray randomToken(int length);

signals:
    void messageReceived(const SipIncomingMessage &message);

private:
    struct Pending {
        QByteArray method;
        Completion completion;
        std::unique_ptr<SingleShotTimer> timer;
    };

    void _received(const SipMessage &message);
    void _answer(const SipMessage &request);
    void _respond(const SipMessage &request, int status, const QByteArray &reason);

    SipWebSocketTransport &_transport;
    TimerSource &_timers;
    QByteArray _userAgent;
    QHash<QByteArray, std::shared_ptr<Pending>> _pending; // by branch
};
