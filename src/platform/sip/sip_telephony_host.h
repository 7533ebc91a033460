#pragma once

#include "platform/sip/call_media.h"
#include "platform/sip/sip_account.h"
#include "platform/sip/sip_agent.h"
#include "shared/utilities/timer_source.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <variant>

class SipUserAgent;

struct SipCallReport {
    SipCall call;
    SipCallState state = SipCallState::Idle;
};

// One report of a run, carried from the telephony thread to the GUI thread.
using SipAgentReport = std::variant<SipRegistrationState, SipTransportState, SipIncomingMessage, SipCallReport>;

// Lives on the telephony thread: the current run and the stopped runs that
// are still unregistering. Reports of the current run go to the sink,
// tagged with the run's number; stopped runs report nothing.
class SipTelephonyHost : public QObject {
public:
    using Sink = std::function<void(quint64 run, SipAgentReport report)>;

    // quit ends the thread's event loop; media makes the media of each call.
    SipTelephonyHost(Sink sink, std::function<void()> quit, CallMediaFactory media, QObject *parent = nullptr);
    ~SipTelephonyHost() override;

    // Stops the current run, if any, and starts this one.
    void startRun(quint64 run, SipAccount account);
    void stopRun();
    // The current run's agent when it is that run; null otherwise.
    SipUserAgent *agent(quint64 run) const { return run == _currentRun ? _current : nullptr; }
    // Stops every run and ends the thread's event loop once all of them
    // have unregistered, or after the wait.
    void shutdown(std::chrono::milliseconds wait);
    // Ends the event loop now, whatever still runs.
    void quitNow() { _quit(); }

private:
    void _finished(SipUserAgent *agent);
    void _quitWhenIdle();

    Sink _sink;
    std::function<void()> _quit;
    CallMediaFactory _media;
    SipUserAgent *_current = nullptr;
    quint64 _currentRun = 0;
    int _stopping = 0;
    bool _shuttingDown = false;
    std::unique_ptr<SingleShotTimer> _deadline;
};
