#pragma once

#include "shared/utilities/result.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// What the engine reads of a far end's SDP: the first audio m-line, the
// codec it pairs with ours, its telephone events and its DTLS fingerprint.
struct CallSdpCodec {
    enum class Kind { Opus, Pcmu };
    Kind kind = Kind::Opus;
    int payloadType = 0;
    int clockRate = 0;
    // The telephone-event payload type at the codec's clock rate.
    std::optional<int> telephoneEvent;

    friend bool operator==(const CallSdpCodec &, const CallSdpCodec &) = default;
};

struct CallSdpFingerprint {
    QByteArray algorithm; // "sha-256", lower case
    QByteArray digest;    // raw bytes

    friend bool operator==(const CallSdpFingerprint &, const CallSdpFingerprint &) = default;
};

struct CallSdpFormat {
    int payloadType = 0;
    QByteArray encoding; // upper case: "OPUS", "PCMU", "TELEPHONE-EVENT"
    int clockRate = 0;
};

struct CallSdp {
    // The first of Opus/48000 and PCMU/8000 in the m-line's order.
    CallSdpCodec codec;
    CallSdpFingerprint fingerprint;
    // The audio m-line's formats we can take, in its order.
    QList<CallSdpFormat> formats;
    // "sendrecv", "sendonly", "recvonly" or "inactive".
    QByteArray direction;
    QByteArray iceUfrag;
    QByteArray setup; // "actpass", "active", "passive"; empty when absent

    // Fails, saying why, for text that is not SDP, without an audio line,
    // without Opus or PCMU, or without a fingerprint.
    static Result<CallSdp> read(const QByteArray &text);
    // The SDP with a telephone event of the payload type and clock rate added
    // to its first audio m-line, after its codec; unchanged when it has one.
    static QByteArray withTelephoneEvent(const QByteArray &text, int payloadType, int clockRate);
    // Our description again as an answer: the audio direction that answers
    // the offered one, our DTLS role, and the next session version.
    static QByteArray answeringDirection(const QByteArray &ours, const QByteArray &offeredDirection,
                                         const QByteArray &setup);
    // The SDP with its first UDP candidate of component 1 as the audio
    // line's address and port (the default candidate), in place of the
    // 0.0.0.0 and port 9 that peers take for a call on hold; unchanged
    // without such a candidate.
    static QByteArray withDefaultCandidate(const QByteArray &text);
    // The direction of the first audio m-line (or the session's); sendrecv
    // when neither names one.
    static QByteArray directionOf(const QByteArray &text);
};
