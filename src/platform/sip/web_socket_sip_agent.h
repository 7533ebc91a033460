#pragma once

#include "platform/sip/call_media.h"
#include "platform/sip/sip_agent.h"
#include "platform/sip/sip_telephony_host.h"

#include <QList>
#include <QObject>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

class SipCalls;

// The application's SIP agent, on the GUI thread. The SIP layer runs on one
// telephony thread, started by the first start: each operation goes there
// as a queued call and each report comes back queued. A stopped run, or one
// replaced by a new start, reports nothing more. When the application is
// about to quit, the agent unregisters (waiting at most 2 s) and the thread
// is joined; an application destroyed without quitting its event loop joins
// it as it is destroyed. The media of calls comes from the factory, on the
// telephony thread; without one, from the audio engine module, loaded there
// when the first start begins the thread.
class WebSocketSipAgent final : public QObject, public SipAgent {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds quitWait{2000};

    explicit WebSocketSipAgent(QObject *parent = nullptr);
    explicit WebSocketSipAgent(CallMediaFactory media, QObject *parent = nullptr);
    ~WebSocketSipAgent() override;

    void addListener(SipAgentListener *listener) override;
    void removeListener(SipAgentListener *listener) override;
    // Fails at once, with a text that names the setting, when a setting
    // holds CR, LF or NUL or does not fit the SIP grammar.
    QCoro::Task<Status> start(SipAgentSettings settings) override;
    void stop() override;
    bool isRegistered() const override { return _registered; }

    // False, starting nothing, while not connected or registered, while a
    // call is current, or for a target that is not a SIP address or holds
    // CR, LF or NUL.
    QCoro::Task<bool> call(QString target, SipCallOptions options) override;
    void answer(const SipCall &call, SipCallOptions options) override;
    void hangup(const SipCall &call) override;
    QCoro::Task<Status> mute(SipCall call) override;
    QCoro::Task<Status> unmute(SipCall call) override;
    void sendDtmf(const SipCall &call, QString tone) override;

    // Stops the run, gives its unregistering at most quitWait and joins the
    // telephony thread. A later start begins a new thread.
    void shutdown();
    bool hasThread() const { return _thread.joinable(); }

private:
    void _ensureThread();
    void _deliver(quint64 run, const SipAgentReport &report);
    // Runs the operation on the current run's calls, on the telephony thread.
    void _onCalls(std::function<void(SipCalls &)> operation);
    QCoro::Task<Status> _setMuted(SipCall call, bool muted);

    CallMediaFactory _media;
    QList<SipAgentListener *> _listeners;
    // A joinable thread, so that it has ended entirely, its thread-local
    // state included, once joined.
    std::thread _thread;
    std::future<void> _threadDone;
    SipTelephonyHost *_host = nullptr;
    quint64 _runs = 0;
    quint64 _activeRun = 0; // 0 while stopped
    bool _registered = false;
};
