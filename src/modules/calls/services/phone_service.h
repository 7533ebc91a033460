#pragma once

#include "modules/calls/models/pbx_live_status_model.h"
#include "modules/calls/models/phone_settings_model.h"
#include "modules/calls/services/phone_api_service.h"
#include "platform/sip/sip_agent.h"
#include "shared/utilities/timer_source.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

// The application's softphone: it fetches the user's phone settings, drives
// the SIP agent, keeps the registration, the current call and one status
// line, requests the incoming-call notification and polls the PBX status
// every 5 s. Observers follow changed(). The end of a session stops it and
// puts back the initial values.
class PhoneService : public QObject, public SipAgentListener {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds pbxPollPeriod{5000};

    PhoneService(PhoneApiService apiService, SipAgent &sipAgent, TimerSource &timers = TimerSource::system(),
                 QObject *parent = nullptr);
    ~PhoneService() override;

    // The service of the application, or the one a test installed.
    static PhoneService &instance();
    // Tests: the service instance() answers with; null goes back to the application's.
    static void setInstanceForTesting(PhoneService *service);

    // Fetches the settings, registers unless registered, refreshes the PBX
    // status unless it was asked within the last poll period, and restarts
    // the poll. Dropped while one runs; never fails.
    QCoro::Task<> initialize();
    // Ends the poll, the call and the agent; the settings, the PBX snapshot,
    // the registration state and the status line stay.
    QCoro::Task<> stop();
    // Never fails: a failed fetch gives the snapshot "PBX error".
    QCoro::Task<> refreshPbxStatus();
    // True when the agent started a call to the target.
    QCoro::Task<bool> makeCall(QString target);
    void answerCall();
    void hangupCall();
    void toggleMute();
    void sendDtmf(const QString &digit);

    // Enabled settings, registered, and no current call.
    bool canCall() const;
    // The current call rings and is incoming.
    bool isIncomingCall() const;
    // Enabled and registered.
    bool isReadyForIncomingCalls() const;

    const PhoneApiService &apiService() const { return _apiService; }
    SipAgent &sipAgent() const { return _sipAgent; }
    const std::optional<PhoneSettingsModel> &settings() const { return _settings; }
    const PbxLiveStatusModel &pbxStatus() const { return _pbxStatus; }
    SipRegistrationState registrationState() const { return _registrationState; }
    const std::optional<SipCall> &currentCall() const { return _currentCall; }
    SipCallState callState() const { return _callState; }
    const QString &statusText() const { return _statusText; }
    bool isInitializing() const { return _isInitializing; }
    bool isMuted() const { return _isMuted; }
    bool phoneEnabled() const { return _phoneEnabled; }
    bool listenerAttached() const { return _listenerAttached; }
    const PeriodicTimer *pbxTimer() const { return _pbxTimer.get(); }

    // The agent's reports.
    void registrationStateChanged(SipRegistrationState state) override;
    void callStateChanged(const SipCall &call, SipCallState state) override;
    void transportStateChanged(SipTransportState state) override;
    void messageReceived(const SipIncomingMessage &message) override;

signals:
    // Every change of the service's state.
    void changed();

private:
    QCoro::Task<Status> _startSipRegistration(PhoneSettingsModel settings);
    static QString _normalizeWsUrl(const QString &text);
    static QString _buildMissingConfigMessage(const PhoneSettingsModel &settings);
    static QString _mapCallState(SipCallState state, const SipCall &call);
    // "Call failed", followed by why in the person's words when that is known.
    static QString _failureText(const std::optional<SipCallFailure> &failure);
    void _startPbxPolling();
    // isMuted follows what the agent did, not what was asked.
    QCoro::Task<> _changeMute(SipCall call, bool muted);
    SipCallOptions _callOptions() const;
    void _endSession();

    PhoneApiService _apiService;
    SipAgent &_sipAgent;
    TimerSource &_timers;
    std::optional<PhoneSettingsModel> _settings;
    PbxLiveStatusModel _pbxStatus = PbxLiveStatusModel::empty();
    SipRegistrationState _registrationState = SipRegistrationState::None;
    std::optional<SipCall> _currentCall;
    SipCallState _callState = SipCallState::Idle;
    QString _statusText = QStringLiteral("Phone idle");
    bool _isInitializing = false;
    bool _isMuted = false;
    bool _phoneEnabled = false;
    bool _listenerAttached = false;
    std::unique_ptr<PeriodicTimer> _pbxTimer;

    // One per session: work started before a sign-out finds it changed and
    // leaves the next session's state alone.
    quint64 _epoch = 0;
    // False from a sign-out to the next start: the stopped run's reports are not ours.
    bool _acceptReports = true;
    // The last refresh started; only its answer is kept.
    quint64 _pbxTicket = 0;
    int _pbxOutstanding = 0;
    // True for one poll period after each PBX request.
    bool _pbxAskedRecently = false;
    std::unique_ptr<SingleShotTimer> _pbxAskedTimer;
};
