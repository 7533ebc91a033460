/*
 * Keeps the state of the phone for the user interface: settings, SIP registration, the current
 * call, mute and the PBX snapshot. initialize() fetches the settings, starts the SIP agent and
 * begins PBX polling; from then on the agent's reports arrive through the listener methods and
 * update the state. Most changes end in changed(), after which observers read the state again.
 * Work that waits for an answer remembers the session's _epoch and drops its result when
 * _endSession() has raised it meanwhile, so one session's answers cannot leak into the next.
 */
#include "modules/calls/services/phone_service.h"

#include "modules/notification/services/local_notification_service.h"
#include "platform/app_session.h"
#include "platform/sip/sip_address.h"
#include "platform/sip/web_socket_sip_agent.h"
#include "shared/utilities/readable_text.h"

#include <QPointer>

namespace {

// Returns a reference to the pointer, so the setter and the destructor can write through it as
// well as read it.
PhoneService *&installed()
{
    static PhoneService *service = nullptr;
    return service;
}

// No ICE server at all without TURN.
QList<SipIceServer> iceServersFor(const PhoneSettingsModel &settings)
{
    if (!settings.turnServer())
        return {};
    return {SipIceServer{*settings.turnServer(), settings.turnUsername(), settings.turnPassword()}};
}

} // namespace

// The agent's listener is not attached here but on the first initialize(). Only the end of the
// session is watched from the start.
PhoneService::PhoneService(PhoneApiService apiService, SipAgent &sipAgent, TimerSource &timers, QObject *parent)
    : QObject(parent), _apiService(std::move(apiService)), _sipAgent(sipAgent), _timers(timers)
{
    connect(&AppSession::instance(), &AppSession::sessionEnded, this, &PhoneService::_endSession);
}

// The agent is passed in from outside and can outlive this object, so it must not keep a pointer
// to it. The installed pointer is cleared only if it is this very object.
PhoneService::~PhoneService()
{
    if (_listenerAttached)
        _sipAgent.removeListener(this);
    if (installed() == this)
        installed() = nullptr;
}

// An installed service takes precedence; otherwise one is built on first use.
PhoneService &PhoneService::instance()
{
    if (PhoneService *service = installed())
        return *service;
    // The agent has to be declared before the service: statics are destroyed in reverse order, and
    // the service's destructor still calls the agent.
    static WebSocketSipAgent agent;
    static PhoneService service(PhoneApiService(), agent);
    return service;
}

// Only the pointer is stored, so the caller keeps ownership. Null brings back the built-in
// service.
void PhoneService::setInstanceForTesting(PhoneService *service)
{
    installed() = service;
}

// Safeguards against overlap come first: a second call during a run returns at once. Each wait may
// outlast the object or the session, so stale() is asked before members are touched again.
QCoro::Task<> PhoneService::initialize()
{
    if (_isInitializing)
        co_return;
    const QPointer<PhoneService> self(this);
    const quint64 epoch = _epoch;
    // The object is tested before its _epoch is read, since the pointer is null once the service
    // is destroyed.
    const auto stale = [&self, epoch] { return !self || self->_epoch != epoch; };
    _isInitializing = true;
    emit changed();
    // Attached before the agent can be started, so early reports are not missed, and only once,
    // because initialize() may run many times.
    if (!_listenerAttached) {
        _sipAgent.addListener(this);
        _listenerAttached = true;
    }

    // Stays a success unless a step below fails; the branch for an already registered agent relies
    // on that.
    Status outcome;
    Result<std::optional<PhoneSettingsModel>> fetched = co_await _apiService.fetchPhoneSettings();
    // _isInitializing is left alone on this way out: _endSession() has already cleared it, and a
    // newer run may have set it again.
    if (stale())
        co_return;
    if (!fetched) {
        outcome = Error{fetched.error()};
    } else {
        _settings = std::move(fetched).value();
        _phoneEnabled = _settings && _settings->enabled();
        if (!_phoneEnabled) {
            _statusText = QStringLiteral("Phone module unavailable");
            co_await stop();
        } else {
            // The agent knows whether it is registered; a stopped one is not,
            // whatever its last report said.
            if (_sipAgent.isRegistered()) {
                _statusText = QStringLiteral("Registered");
            } else {
                // Incomplete settings also come back as success, with the missing names in the
                // status text. PBX polling then still starts, as it does not need a SIP
                // registration.
                outcome = co_await _startSipRegistration(*_settings);
                if (stale())
                    co_return;
            }
            if (outcome) {
                // However often the phone is started, the PBX is asked at most once a period.
                if (!_pbxAskedRecently) {
                    co_await refreshPbxStatus();
                    if (stale())
                        co_return;
                }
                // Runs even when the refresh above was skipped, since stop() may have dropped the
                // timer.
                _startPbxPolling();
            }
        }
    }
    // Covers the disabled branch too, where stop() emits changed() and a receiver may end the
    // session or delete the service.
    if (stale())
        co_return;
    if (!outcome)
        _statusText = QStringLiteral("Phone init failed: ") + outcome.error();
    _isInitializing = false;
    emit changed();
}

// Ends the call and the polling but keeps _settings and _epoch, so initialize() can start the
// phone again in the same session. _pbxAskedRecently also stays, so a quick restart does not ask
// the PBX again.
QCoro::Task<> PhoneService::stop()
{
    _pbxTimer.reset();
    _currentCall.reset();
    _callState = SipCallState::Idle;
    _isMuted = false;
    _phoneEnabled = _settings && _settings->enabled();
    _sipAgent.stop();
    emit changed();
    co_return;
}

QCoro::Task<> PhoneService::refreshPbxStatus()
{
    // Taken before the disabled check, so that an answer still on its way cannot overwrite "Phone
    // disabled".
    const quint64 ticket = ++_pbxTicket;
    if (!_settings || !_settings->enabled()) {
        _pbxStatus = PbxLiveStatusModel::empty(QStringLiteral("Phone disabled"));
        emit changed();
        co_return;
    }
    const QPointer<PhoneService> self(this);
    const quint64 epoch = _epoch;
    // A copy, because _settings may be replaced or reset while the request runs.
    const PhoneSettingsModel settings = *_settings;
    ++_pbxOutstanding;
    _pbxAskedRecently = true;
    // Each request starts the period anew. Only initialize() looks at the flag; the periodic poll
    // and direct calls are not held back by it.
    _pbxAskedTimer = _timers.startSingleShot(pbxPollPeriod, [this] { _pbxAskedRecently = false; });
    Result<PbxLiveStatusModel> fetched = co_await _apiService.fetchPbxStatus(settings);
    // Leaves before the decrement below on purpose: _endSession() has set the counter to 0, and
    // going to -1 would stop the poll, which asks for exactly 0.
    if (!self || self->_epoch != epoch)
        co_return;
    // Counted down before the ticket is compared, because an overtaken request is finished too.
    // With refreshes 4 and 5 running, the answer to 4 lowers the counter but is then dropped, as
    // _pbxTicket is 5.
    --_pbxOutstanding;
    // When refreshes overlap, the one started last wins.
    if (ticket != _pbxTicket)
        co_return;
    if (fetched) {
        _pbxStatus = std::move(fetched).value();
    } else {
        // An old snapshot is not kept after a failure, so the panels do not show outdated calls as
        // live.
        _pbxStatus = PbxLiveStatusModel::empty(QStringLiteral("PBX error"));
        _statusText = QStringLiteral("PBX status failed: ") + fetched.error();
    }
    emit changed();
}

// Returns whether the agent started the call, not whether anyone answered. canCall() also
// guarantees that _settings is set for the domain below.
QCoro::Task<bool> PhoneService::makeCall(QString target)
{
    const QString trimmed = target.trimmed();
    // A line break or NUL could add headers to the INVITE.
    if (trimmed.isEmpty() || SipGrammar::hasLineBreakOrNul(trimmed) || !canCall())
        co_return false;
    // A dial text becomes the escaped user part, so it cannot rewrite the address.
    const QString address = trimmed.startsWith(QLatin1String("sip:"))
                                ? trimmed
                                : QStringLiteral("sip:") + QString::fromLatin1(SipGrammar::escapedUser(trimmed)) +
                                      QLatin1Char('@') + _settings->domain().value_or(QString());
    _statusText = QStringLiteral("Calling ") + trimmed;
    emit changed();
    const QPointer<PhoneService> self(this);
    const quint64 epoch = _epoch;
    const bool started = co_await _sipAgent.call(address, _callOptions());
    if (!self)
        co_return false;
    // Nothing was started: the line must not keep saying "Calling".
    if (!started && _epoch == epoch) {
        // A lost registration is the one cause that can be told here; otherwise the failure stays
        // empty and the text is plain "Call failed". After the end of the session the text is left
        // as _endSession() set it.
        std::optional<SipCallFailure> failure;
        if (!_sipAgent.isRegistered())
            failure = SipCallFailure{SipCallFailure::Reason::NotRegistered, QString()};
        _statusText = _failureText(failure);
        emit changed();
    }
    co_return started;
}

void PhoneService::answerCall()
{
    if (!_currentCall)
        return;
    // The call's state is not changed here; that follows from the agent's reports in
    // callStateChanged().
    _sipAgent.answer(*_currentCall, _callOptions());
    _statusText = QStringLiteral("Answering call");
    emit changed();
}

// Sets the ended state at once without waiting for the agent's report, and does so even when there
// is no call.
void PhoneService::hangupCall()
{
    if (_currentCall)
        _sipAgent.hangup(*_currentCall);
    _statusText = QStringLiteral("Call ended");
    _currentCall.reset();
    _callState = SipCallState::Ended;
    _isMuted = false;
    emit changed();
}

void PhoneService::toggleMute()
{
    if (_currentCall)
        _changeMute(*_currentCall, !_isMuted);
}

// Takes the call by value, since _currentCall may be reset while the agent works. _isMuted changes
// only after the agent succeeded, so a failed attempt leaves the button's state true to the
// microphone.
QCoro::Task<> PhoneService::_changeMute(SipCall call, bool muted)
{
    const QPointer<PhoneService> self(this);
    const quint64 epoch = _epoch;
    Status done;
    if (muted)
        done = co_await _sipAgent.mute(call);
    else
        done = co_await _sipAgent.unmute(call);
    // The call may have ended and another begun during the wait; comparing the ids keeps the
    // result of the old call off the new one.
    if (!self || _epoch != epoch || !_currentCall || _currentCall->id != call.id)
        co_return;
    if (!done) {
        _statusText = (muted ? QStringLiteral("Mute failed: ") : QStringLiteral("Unmute failed: ")) + done.error();
    } else {
        _isMuted = muted;
        _statusText = muted ? QStringLiteral("Microphone muted") : QStringLiteral("Microphone unmuted");
    }
    emit changed();
}

void PhoneService::sendDtmf(const QString &digit)
{
    if (!digit.isEmpty() && _currentCall)
        _sipAgent.sendDtmf(*_currentCall, digit);
}

bool PhoneService::canCall() const
{
    return _settings && _settings->enabled() && _registrationState == SipRegistrationState::Registered && !_currentCall;
}

// Progress is used for both directions, so the direction of the call has to be checked as well.
bool PhoneService::isIncomingCall() const
{
    return _callState == SipCallState::Progress && _currentCall && _currentCall->isIncoming();
}

// Unlike canCall(), this stays true during a call.
bool PhoneService::isReadyForIncomingCalls() const
{
    return _phoneEnabled && _registrationState == SipRegistrationState::Registered;
}

void PhoneService::registrationStateChanged(SipRegistrationState state)
{
    // Reports count only from _startSipRegistration() until _endSession(). Those from an agent
    // shutting down after the session would otherwise replace "Phone idle".
    if (!_acceptReports)
        return;
    _registrationState = state;
    switch (state) {
    case SipRegistrationState::None: _statusText = QStringLiteral("Not registered"); break;
    case SipRegistrationState::RegistrationFailed: _statusText = QStringLiteral("Registration failed"); break;
    case SipRegistrationState::Registered: _statusText = QStringLiteral("Registered"); break;
    case SipRegistrationState::Unregistered: _statusText = QStringLiteral("Unregistered"); break;
    }
    emit changed();
}

void PhoneService::callStateChanged(const SipCall &call, SipCallState state)
{
    if (!_acceptReports)
        return;
    // Stored for final states too and reset further down, while _callState keeps Ended or Failed
    // for display.
    _currentCall = call;
    _callState = state;
    _statusText = _mapCallState(state, call);
    if (state == SipCallState::Progress && call.isIncoming()) {
        // The display name comes first, then the remote identity, then a general text.
        const QString caller = !call.remoteDisplayName.isEmpty() ? call.remoteDisplayName
                               : !call.remoteIdentity.isEmpty()  ? call.remoteIdentity
                                                                 : QStringLiteral("Incoming call");
        LocalNotificationService::showCallNotification(call.id, caller);
    }
    // Other states leave the mute flag as it is, so putting a call on hold does not lose it.
    if (state == SipCallState::Muted || state == SipCallState::Unmuted)
        _isMuted = state == SipCallState::Muted;
    if (state == SipCallState::Ended || state == SipCallState::Failed || state == SipCallState::Idle) {
        _currentCall.reset();
        _isMuted = false;
    }
    emit changed();
}

void PhoneService::transportStateChanged(SipTransportState)
{
    if (_acceptReports)
        emit changed();
}

void PhoneService::messageReceived(const SipIncomingMessage &) {}

QCoro::Task<Status> PhoneService::_startSipRegistration(PhoneSettingsModel settings)
{
    // The dereferences below rely on canRegister(). A missing setting is reported in the status
    // text only, so that initialize() does not treat it as a failure.
    if (!settings.canRegister()) {
        _statusText = _buildMissingConfigMessage(settings);
        emit changed();
        co_return Status();
    }
    SipAgentSettings agent;
    agent.transport = SipTransport::WebSocket;
    agent.webSocketUrl = _normalizeWsUrl(*settings.sipServer());
    agent.uri = settings.sipUri().value_or(QStringLiteral("sip:") + *settings.username() + QLatin1Char('@') +
                                           *settings.domain());
    agent.authorizationUser = *settings.username();
    agent.password = *settings.password();
    // The first one present is used: caller id, extension, username.
    agent.displayName = settings.callerId().value_or(settings.extension().value_or(*settings.username()));
    agent.userAgent = QStringLiteral("Orvane App");
    agent.registerOnStart = true;
    agent.registerExpires = 600;
    agent.registrarServer = *settings.domain();
    agent.host = *settings.domain();
    agent.dtmfMode = SipDtmfMode::Rfc2833;
    agent.iceServers = iceServersFor(settings);

    const QPointer<PhoneService> self(this);
    const quint64 epoch = _epoch;
    // Set before start(), because the agent may report while it is still starting.
    _acceptReports = true;
    const Status started = co_await _sipAgent.start(std::move(agent));
    // Success here only means "nothing to report"; initialize() checks for itself whether the
    // session has changed.
    if (!self || self->_epoch != epoch)
        co_return Status();
    if (!started) {
        _statusText = QStringLiteral("SIP start failed: ") + started.error();
        emit changed();
        co_return started;
    }
    _statusText = QStringLiteral("Connecting to SIP");
    emit changed();
    co_return Status();
}

QString PhoneService::_normalizeWsUrl(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(QLatin1String("ws://")) || trimmed.startsWith(QLatin1String("wss://")))
        return trimmed;
    return QStringLiteral("wss://") + trimmed;
}

// Without password and domain the text is "Missing phone settings: password, domain". The general
// text remains for settings refused although all four values are present.
QString PhoneService::_buildMissingConfigMessage(const PhoneSettingsModel &settings)
{
    QStringList missing;
    if (!settings.username())
        missing.append(QStringLiteral("username"));
    if (!settings.password())
        missing.append(QStringLiteral("password"));
    if (!settings.sipServer())
        missing.append(QStringLiteral("sip_server"));
    if (!settings.domain())
        missing.append(QStringLiteral("domain"));
    if (missing.isEmpty())
        return QStringLiteral("Phone settings unavailable");
    return QStringLiteral("Missing phone settings: ") + missing.join(QStringLiteral(", "));
}

QString PhoneService::_mapCallState(SipCallState state, const SipCall &call)
{
    // There is no default branch, so a compiler can warn when a new state has no text. The return
    // after the switch serves values outside the enumeration.
    switch (state) {
    case SipCallState::Idle: return QStringLiteral("Phone idle");
    case SipCallState::Stream: return QStringLiteral("Audio connected");
    case SipCallState::Unmuted: return QStringLiteral("Unmuted");
    case SipCallState::Muted: return QStringLiteral("Muted");
    case SipCallState::Connecting: return QStringLiteral("Connecting call");
    case SipCallState::Progress: return call.isIncoming() ? QStringLiteral("Incoming call") : QStringLiteral("Ringing");
    case SipCallState::Failed: return _failureText(call.failure);
    case SipCallState::Ended: return QStringLiteral("Call ended");
    case SipCallState::Accepted:
    case SipCallState::Confirmed: return QStringLiteral("In call");
    // The agent declines every transfer.
    case SipCallState::Transfer: return QStringLiteral("Transfer declined");
    case SipCallState::Held: return QStringLiteral("Call on hold");
    case SipCallState::Resumed: return QStringLiteral("Call resumed");
    case SipCallState::New: return QStringLiteral("Connecting call");
    case SipCallState::MicrophoneSilent: return QStringLiteral("No sound from the microphone");
    }
    return QStringLiteral("Connecting call");
}

// Shared by failed calls reported by the agent and by calls that makeCall() could not start. No
// failure and Reason::Other both give the bare text.
QString PhoneService::_failureText(const std::optional<SipCallFailure> &failure)
{
    const QString failed = QStringLiteral("Call failed");
    if (!failure)
        return failed;
    switch (failure->reason) {
    case SipCallFailure::Reason::NoAudioEngine: return failed + QStringLiteral(": this build has no audio engine");
    case SipCallFailure::Reason::NoAudioDevice:
        return failed + QStringLiteral(": no microphone or speaker could be opened");
    case SipCallFailure::Reason::Refused: {
        const QString refused = failed + QStringLiteral(": the call was refused");
        // The far end's words, cut to a glance.
        return failure->refusal.isEmpty()
                   ? refused
                   : refused + QStringLiteral(" (") + ReadableText::cut(failure->refusal) + QLatin1Char(')');
    }
    case SipCallFailure::Reason::NotRegistered: return failed + QStringLiteral(": the phone is not registered");
    case SipCallFailure::Reason::Other: break;
    }
    return failed;
}

void PhoneService::_startPbxPolling()
{
    // Dropped before the access check, so that settings without PBX access also end an earlier
    // poll.
    _pbxTimer.reset();
    if (!_settings || !_settings->hasPbxStatusAccess())
        return;
    _pbxTimer = _timers.startPeriodic(pbxPollPeriod, [this] {
        // A PBX slower than the period gets no second request meanwhile.
        if (_pbxOutstanding == 0)
            refreshPbxStatus();
    });
}

SipCallOptions PhoneService::_callOptions() const
{
    SipCallOptions options;
    options.audio = true;
    options.video = false;
    // Read anew for each call, so a call uses the TURN server of the current settings.
    if (_settings)
        options.iceServers = iceServersFor(*_settings);
    return options;
}

// The epoch is raised first, so waiting coroutines find themselves outdated when they resume. The
// listener stays attached, and _listenerAttached stays true, so the next initialize() does not add
// it twice.
void PhoneService::_endSession()
{
    ++_epoch;
    // Has to precede the agent's stop(), whose reports would otherwise write into the state being
    // cleared.
    _acceptReports = false;
    _pbxTimer.reset();
    _pbxOutstanding = 0;
    _pbxAskedTimer.reset();
    _pbxAskedRecently = false;
    _sipAgent.stop();
    _settings.reset();
    _pbxStatus = PbxLiveStatusModel::empty();
    _registrationState = SipRegistrationState::None;
    _currentCall.reset();
    _callState = SipCallState::Idle;
    _statusText = QStringLiteral("Phone idle");
    _isInitializing = false;
    _isMuted = false;
    _phoneEnabled = false;
    // Sent once at the end, so observers see only the fully cleared state.
    emit changed();
}
