#pragma once

#include "shared/utilities/result.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

// The SIP user agent as the phone service sees it: operations in, reports out.
//
// Contract for every agent:
// - All operations are called on the GUI thread and take effect in the order
//   they are called: a stop called while a start is still pending stops that
//   run.
// - Reports reach the listeners queued on the GUI thread, never inside a call
//   into the agent.
// - A stopped run reports nothing after stop, nor does a run replaced by a
//   new start: the listener keeps the state it last saw.
// - isRegistered() is false from the moment stop is called.
// - Passwords of the settings are used for authentication only: never
//   logged, shown or stored.

enum class SipRegistrationState {
    None, // before any report
    RegistrationFailed,
    Registered,
    Unregistered,
};

enum class SipCallState {
    Idle,       // no call
    Stream,     // the call's audio stream is up
    Unmuted,    // the microphone was unmuted
    Muted,      // the microphone was muted
    Connecting, // the call is being set up
    Progress,   // the call rings
    Failed,
    Ended,
    Accepted,  // the call was answered
    Confirmed, // the answer was confirmed
    Transfer,  // the peer asked to transfer the call; the agent declined
    Held,
    Resumed,
    New,              // the agent created the call: the first report of every call
    MicrophoneSilent, // the microphone gave no sound since the audio started
};

enum class SipTransportState { Connecting, Connected, Disconnected };

// "NONE", "REGISTRATION_FAILED", "REGISTERED", "UNREGISTERED".
QString identifierText(SipRegistrationState state);
// "IDLE", "STREAM", … "NEW", "MICROPHONE_SILENT": the state's name in upper case.
QString identifierText(SipCallState state);
// "CONNECTING", "CONNECTED", "DISCONNECTED".
QString identifierText(SipTransportState state);

enum class SipCallDirection { Incoming, Outgoing };

// Why a call failed, as far as the person can act on it.
struct SipCallFailure {
    enum class Reason {
        NoAudioEngine, // this build, or this machine, cannot carry audio
        NoAudioDevice, // no microphone or speaker could be opened
        Refused,       // the far end or the PBX answered the INVITE with a refusal
        NotRegistered, // the phone is not (or no longer) registered with the PBX
        Other,         // the network path, a time-out, anything else
    };
    Reason reason = Reason::Other;
    // Refused: the answer's status and reason phrase as the far end sent them ("486 Busy Here").
    QString refusal;

    friend bool operator==(const SipCallFailure &, const SipCallFailure &) = default;
};

// One call as the agent reports it.
struct SipCall {
    QString id;
    SipCallDirection direction = SipCallDirection::Outgoing;
    // Empty when unknown.
    QString remoteDisplayName;
    // The user part of the remote SIP address; empty when unknown.
    QString remoteIdentity;
    // Why it failed: with the Failed report only.
    std::optional<SipCallFailure> failure = std::nullopt;

    bool isIncoming() const { return direction == SipCallDirection::Incoming; }
    friend bool operator==(const SipCall &, const SipCall &) = default;
};

struct SipIceServer {
    QString urls;
    std::optional<QString> username;
    std::optional<QString> credential;

    friend bool operator==(const SipIceServer &, const SipIceServer &) = default;
};

// How a call is placed or answered.
struct SipCallOptions {
    bool audio = true;
    bool video = false;
    QList<SipIceServer> iceServers; // empty: no ICE server at all

    friend bool operator==(const SipCallOptions &, const SipCallOptions &) = default;
};

enum class SipTransport { WebSocket };
enum class SipDtmfMode { Rfc2833 };

// What an agent is started with.
struct SipAgentSettings {
    SipTransport transport = SipTransport::WebSocket;
    QString webSocketUrl;      // ws:// or wss://
    QString uri;               // the account's SIP address
    QString authorizationUser; // the digest user name
    QString password;          // secret
    QString displayName;
    QString userAgent;
    bool registerOnStart = true;
    int registerExpires = 600; // seconds
    QString registrarServer;
    QString host;
    SipDtmfMode dtmfMode = SipDtmfMode::Rfc2833;
    QList<SipIceServer> iceServers; // empty: no ICE server at all

    friend bool operator==(const SipAgentSettings &, const SipAgentSettings &) = default;
};

// A message that arrived outside a call.
struct SipIncomingMessage {
    QString from;
    QString contentType;
    QString body;
};

// Receives an agent's reports, always queued on the GUI thread.
class SipAgentListener {
public:
    virtual void registrationStateChanged(SipRegistrationState state) = 0;
    virtual void callStateChanged(const SipCall &call, SipCallState state) = 0;
    virtual void transportStateChanged(SipTransportState state) = 0;
    virtual void messageReceived(const SipIncomingMessage &message) = 0;

protected:
    ~SipAgentListener() = default;
};

class SipAgent {
public:
    virtual ~SipAgent() = default;

    // A listener stays until removed; removing one that is not there is harmless.
    virtual void addListener(SipAgentListener *listener) = 0;
    virtual void removeListener(SipAgentListener *listener) = 0;

    // Connects and registers in the background and reports the outcome.
    // Starting again stops and replaces a running agent. Fails when the
    // agent cannot start at all (its text says why).
    virtual QCoro::Task<Status> start(SipAgentSettings settings) = 0;
    // Unregisters and closes the transport; harmless when never started.
    virtual void stop() = 0;
    virtual bool isRegistered() const = 0;

    // True when the agent was connected and the call was started; false,
    // with nothing started, otherwise.
    virtual QCoro::Task<bool> call(QString target, SipCallOptions options) = 0;
    // The outcome arrives as call-state reports.
    virtual void answer(const SipCall &call, SipCallOptions options) = 0;
    virtual void hangup(const SipCall &call) = 0;
    // The microphone of the call, muted also when asked before the call is
    // answered. Fails, changing nothing, when the media refuses.
    virtual QCoro::Task<Status> mute(SipCall call) = 0;
    virtual QCoro::Task<Status> unmute(SipCall call) = 0;
    // One key's text, sent as an RFC 2833 telephone event.
    virtual void sendDtmf(const SipCall &call, QString tone) = 0;
};
