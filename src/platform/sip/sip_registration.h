#pragma once

#include "platform/sip/sip_account.h"
#include "platform/sip/sip_agent.h"
#include "platform/sip/sip_digest.h"
#include "platform/sip/sip_message.h"
#include "shared/utilities/result.h"
#include "shared/utilities/timer_source.h"

#include <QObject>

#include <chrono>
#include <memory>
#include <optional>

class SipTransactions;
class SipWebSocketTransport;

// The account's registration over one transport: REGISTER to the registrar
// with one Call-ID and a rising CSeq, digest answers to 401 and 407 (a
// stale nonce retried once), a refresh at half the granted expiry, and
// again after each reconnection. A connection lost while registered is
// reported unregistered; a first connection that fails, an answer that
// refuses the registration or no answer within 32 s is registration failed.
// A failed registration is tried again while connected, after retryWait
// less up to a quarter of it, and on each reconnection; 423 is retried at
// once with the registrar's Min-Expires. Refused credentials end it until
// the next start.
class SipRegistration : public QObject {
    Q_OBJECT
public:
    // The longest wait before the next try after this many failures in a
    // row: 2, 4, 8 … 60 s.
    static std::chrono::seconds retryWait(int failures);

    SipRegistration(SipAccount account, SipWebSocketTransport &transport, SipTransactions &transactions,
                    TimerSource &timers, QObject *parent = nullptr);
    ~SipRegistration() override;

    // Registers now when connected, otherwise once connected.
    void start();
    // Sends Expires 0 when this connection registered; unregistered() follows
    // when that is answered, or at once when there is nothing to undo. No
    // state is reported after this.
    void unregister();

    SipRegistrationState state() const { return _reported; }

signals:
    void stateChanged(SipRegistrationState state);
    void unregistered();

private:
    // Refused: the registrar refused our credentials; nothing is retried.
    enum class Phase { Idle, Registering, Registered, Failed, Refused, Unregistering, Done };

    void _transportChanged(SipTransportState state);
    void _beginExchange(int expires);
    void _send(int expires);
    void _completed(const Result<SipMessage> &result, int expires, bool withCredentials, bool freshCredentials);
    bool _answerChallenge(const SipMessage &response, bool withCredentials, bool freshCredentials);
    void _registered(const SipMessage &response, int expires);
    // Fails the exchange; unless refused, tries again after a wait.
    void _fail(const QString &reason, Phase phase = Phase::Failed);
    // The Min-Expires of a 423, when it is above what was asked.
    static std::optional<int> _minimumExpiry(const SipMessage &response, int asked);
    void _finishUnregistering();
    void _report(SipRegistrationState state);
    std::chrono::milliseconds _grantedExpiry(const SipMessage &response, int requested) const;

    SipAccount _account;
    SipWebSocketTransport &_transport;
    SipTransactions &_transactions;
    TimerSource &_timers;
    QByteArray _callId;
    QByteArray _fromTag;
    quint32 _cseq = 0;
    // What refreshes ask for: the account's expiry, or the registrar's minimum.
    int _expires;
    Phase _phase = Phase::Idle;
    bool _wanted = false;
    bool _sentOnConnection = false;
    quint64 _exchange = 0;
    SipRegistrationState _reported = SipRegistrationState::None;

    std::optional<SipDigestChallenge> _challenge;
    bool _proxyChallenge = false;
    quint32 _nonceCount = 0;
    // The challenge came in answer to the request just sent in this exchange.
    bool _challengeFresh = false;
    bool _staleRetried = false;
    bool _briefRetried = false;
    // Failed exchanges in a row.
    int _failures = 0;

    // The next refresh, or the next try after a failure.
    std::unique_ptr<SingleShotTimer> _refreshTimer;
};
