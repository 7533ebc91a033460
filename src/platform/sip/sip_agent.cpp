/*
 * Maps the registration, call and transport states to fixed upper-case texts, with one overload
 * for each enum. The overloads are plain switches that share no state and do not call each other.
 */
#include "platform/sip/sip_agent.h"

QString identifierText(SipRegistrationState state)
{
    // There is no default label, so a compiler that checks enum switches can point out a new state
    // that has no text yet.
    switch (state) {
    case SipRegistrationState::None: return QStringLiteral("NONE");
    case SipRegistrationState::RegistrationFailed: return QStringLiteral("REGISTRATION_FAILED");
    case SipRegistrationState::Registered: return QStringLiteral("REGISTERED");
    case SipRegistrationState::Unregistered: return QStringLiteral("UNREGISTERED");
    }
    // Reached for a value outside the enumerators, such as a cast integer; the result is then a
    // null string.
    return {};
}

QString identifierText(SipCallState state)
{
    // The texts are written out rather than derived, so renaming an enumerator leaves its text
    // unchanged.
    switch (state) {
    case SipCallState::Idle: return QStringLiteral("IDLE");
    case SipCallState::Stream: return QStringLiteral("STREAM");
    case SipCallState::Unmuted: return QStringLiteral("UNMUTED");
    case SipCallState::Muted: return QStringLiteral("MUTED");
    case SipCallState::Connecting: return QStringLiteral("CONNECTING");
    case SipCallState::Progress: return QStringLiteral("PROGRESS");
    case SipCallState::Failed: return QStringLiteral("FAILED");
    case SipCallState::Ended: return QStringLiteral("ENDED");
    case SipCallState::Accepted: return QStringLiteral("ACCEPTED");
    case SipCallState::Confirmed: return QStringLiteral("CONFIRMED");
    case SipCallState::Transfer: return QStringLiteral("TRANSFER");
    case SipCallState::Held: return QStringLiteral("HELD");
    case SipCallState::Resumed: return QStringLiteral("RESUMED");
    case SipCallState::New: return QStringLiteral("NEW");
    case SipCallState::MicrophoneSilent: return QStringLiteral("MICROPHONE_SILENT");
    }
    return {};
}

QString identifierText(SipTransportState state)
{
    // "CONNECTING" is also a call state's text, so the text alone does not tell which enum it came
    // from.
    switch (state) {
    case SipTransportState::Connecting: return QStringLiteral("CONNECTING");
    case SipTransportState::Connected: return QStringLiteral("CONNECTED");
    case SipTransportState::Disconnected: return QStringLiteral("DISCONNECTED");
    }
    return {};
}
