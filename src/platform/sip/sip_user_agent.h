#pragma once

#include "platform/sip/sip_account.h"
#include "platform/sip/sip_agent.h"
#include "platform/sip/sip_calls.h"
#include "platform/sip/sip_registration.h"
#include "platform/sip/sip_transactions.h"
#include "platform/sip/sip_web_socket_transport.h"
#include "shared/utilities/timer_source.h"

#include <QObject>

// One run of the SIP agent: its transport, transactions, registration and
// calls, all on the thread it lives on. It reports nothing after stop.
class SipUserAgent : public QObject {
    Q_OBJECT
public:
    SipUserAgent(SipAccount account, TimerSource &timers, CallMediaFactory media, QObject *parent = nullptr);
    ~SipUserAgent() override;

    // Connects and, when the settings ask for it, registers.
    void start();
    // Hangs up the call, unregisters and closes; finished() follows.
    void stop();
    bool isStopped() const { return _stopped; }

    // False, starting nothing, while not connected or registered, while a
    // call is current, or for a target that is not a SIP address.
    bool call(const QString &target, const SipCallOptions &options);
    SipCalls &calls() { return _calls; }

signals:
    void registrationStateChanged(SipRegistrationState state);
    void callStateChanged(const SipCall &call, SipCallState state);
    void transportStateChanged(SipTransportState state);
    void messageReceived(const SipIncomingMessage &message);
    void finished();

private:
    SipAccount _account;
    SipWebSocketTransport _transport;
    SipTransactions _transactions;
    SipRegistration _registration;
    SipCalls _calls;
    bool _stopped = false;
};
