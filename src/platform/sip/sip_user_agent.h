#pragma once

#include "platform/sip/sip_account.h"
#include "platform/sip/sip_agent.h"
#include "platform/sip/sip_registration.h"
#include "platform/sip/sip_transactions.h"
#include "platform/sip/sip_web_socket_transport.h"
#include "shared/utilities/timer_source.h"

#include <QObject>

// One run of the SIP agent: its transport, transactions and registration,
// all on the thread it lives on. It reports nothing after stop.
class SipUserAgent : public QObject {
    Q_OBJECT
public:
    SipUserAgent(SipAccount account, TimerSource &timers, QObject *parent = nullptr);
    ~SipUserAgent() override;

    // Connects and, when the settings ask for it, registers.
    void start();
    // Unregisters and closes; finished() follows.
    void stop();
    bool isStopped() const { return _stopped; }

signals:
    void registrationStateChanged(SipRegistrationState state);
    void transportStateChanged(SipTransportState state);
    void messageReceived(const SipIncomingMessage &message);
    void finished();

private:
    SipAccount _account;
    SipWebSocketTransport _transport;
    SipTransactions _transactions;
    SipRegistration _registration;
    bool _stopped = false;
};
