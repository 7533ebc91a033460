/*
 * Runs one SIP agent at a time and passes its signals to the sink, tagged with the run number
 * captured when the agent was connected. A stopped agent leaves _current but is counted in
 * _stopping until its finished() signal arrives, so a new run can start while the old one still
 * unregisters. Shutdown ends early when neither a current nor a stopping agent is left.
 */
#include "platform/sip/sip_telephony_host.h"

#include "platform/sip/sip_user_agent.h"

SipTelephonyHost::SipTelephonyHost(Sink sink, std::function<void()> quit, CallMediaFactory media, QObject *parent)
    : QObject(parent), _sink(std::move(sink)), _quit(std::move(quit)), _media(std::move(media))
{
}

SipTelephonyHost::~SipTelephonyHost() = default;

void SipTelephonyHost::startRun(quint64 run, SipAccount account)
{
    stopRun();
    auto *agent = new SipUserAgent(std::move(account), TimerSource::system(), _media, this);
    _current = agent;
    _currentRun = run;
    connect(agent, &SipUserAgent::registrationStateChanged, this,
            [this, run](SipRegistrationState state) { _sink(run, state); });
    connect(agent, &SipUserAgent::transportStateChanged, this,
            [this, run](SipTransportState state) { _sink(run, state); });
    connect(agent, &SipUserAgent::callStateChanged, this, [this, run](const SipCall &call, SipCallState state) {
        _sink(run, SipCallReport{call, state});
    });
    connect(agent, &SipUserAgent::messageReceived, this,
            [this, run](const SipIncomingMessage &message) { _sink(run, message); });
    connect(agent, &SipUserAgent::finished, this, [this, agent] { _finished(agent); });
    agent->start();
}

void SipTelephonyHost::stopRun()
{
    SipUserAgent *agent = std::exchange(_current, nullptr);
    _currentRun = 0;
    if (!agent)
        return;
    // Counted before stop(), so a finish signalled from inside that call would still find its
    // count to take off.
    ++_stopping;
    agent->stop();
}

void SipTelephonyHost::shutdown(std::chrono::milliseconds wait)
{
    _shuttingDown = true;
    stopRun();
    _deadline = TimerSource::system().startSingleShot(wait, _quit);
    _quitWhenIdle();
}

void SipTelephonyHost::_finished(SipUserAgent *agent)
{
    if (agent == _current) {
        _current = nullptr;
        _currentRun = 0;
    } else
        --_stopping;
    // finished() is raised from a signal of the agent's own transport, so the agent must outlive
    // this call.
    agent->deleteLater();
    _quitWhenIdle();
}

void SipTelephonyHost::_quitWhenIdle()
{
    if (_shuttingDown && !_current && _stopping == 0)
        _quit();
}
