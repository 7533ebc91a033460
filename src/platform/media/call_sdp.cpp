/*
 * Reads and rewrites the SDP descriptions of an audio call. Reading parses the whole text, takes
 * the first audio section, chooses a codec from it and gathers the transport details, looking in
 * the section before the session's own attributes. The rewriting functions work on the lines of
 * the text instead, and end the lines of what they change with CRLF. Nothing is kept between
 * calls.
 */
#include "platform/media/call_sdp.h"

#include <QHash>

namespace {

// One media section: the first word of its m= line, the numeric payload types in the order listed,
// and its attributes without the leading "a=".
struct MLine {
    QByteArray kind;
    QList<int> payloadTypes;
    QList<QByteArray> attributes;
};

std::optional<int> number(const QByteArray &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value >= 0 ? std::optional(value) : std::nullopt;
}

// The first match wins. The colon is part of the comparison, so "setup" does not match a longer
// name that begins with it. A missing attribute and one with an empty value both give an empty
// result.
QByteArray attributeValue(const QList<QByteArray> &attributes, const QByteArray &name)
{
    for (const QByteArray &attribute : attributes) {
        if (attribute.startsWith(name + ':'))
            return attribute.mid(name.size() + 1).trimmed();
    }
    return {};
}

QByteArray directionIn(const QList<QByteArray> &attributes)
{
    for (const QByteArray &attribute : attributes) {
        if (attribute == "sendrecv" || attribute == "sendonly" || attribute == "recvonly" || attribute == "inactive")
            return attribute;
    }
    return {};
}

std::optional<CallSdpFingerprint> fingerprintOf(const QByteArray &value)
{
    // "sha-256 0A:FF" becomes the name "sha-256" and the two bytes 10 and 255. An empty value
    // splits into a single part and so gives none, which is how read() notices a missing
    // fingerprint.
    const QList<QByteArray> parts = value.simplified().split(' ');
    if (parts.size() != 2)
        return std::nullopt;
    QByteArray digest;
    for (const QByteArray &octet : parts.at(1).split(':')) {
        bool ok = false;
        const uint byte = octet.toUInt(&ok, 16);
        if (!ok || octet.size() != 2 || byte > 255)
            return std::nullopt;
        digest.append(char(byte));
    }
    return CallSdpFingerprint{parts.at(0).toLower(), digest};
}

// The session's attributes and its m-lines, or none when the text is not SDP.
std::optional<std::pair<QList<QByteArray>, QList<MLine>>> parse(const QByteArray &text)
{
    // Splitting at LF and trimming accepts both CRLF and bare LF, and blank lines are dropped
    // before the first line is checked.
    QList<QByteArray> lines = text.split('\n');
    for (QByteArray &line : lines)
        line = line.trimmed();
    lines.removeAll(QByteArray());
    if (lines.isEmpty() || lines.first() != "v=0")
        return std::nullopt;
    QList<QByteArray> session;
    QList<MLine> media;
    for (const QByteArray &line : lines) {
        // One line that is not a small letter followed by "=" rejects the whole text.
        if (line.size() < 2 || line.at(1) != '=' || line.at(0) < 'a' || line.at(0) > 'z')
            return std::nullopt;
        if (line.startsWith("m=")) {
            // "audio 9 UDP/TLS/RTP/SAVPF 111 0" has its payload types from the fourth field on.
            // Fields there that are not numbers, as in a data channel section, are skipped rather
            // than refused.
            const QList<QByteArray> fields = line.mid(2).split(' ');
            if (fields.size() < 4)
                return std::nullopt;
            MLine mline{fields.at(0), {}, {}};
            for (qsizetype i = 3; i < fields.size(); ++i) {
                if (const std::optional<int> pt = number(fields.at(i)))
                    mline.payloadTypes.append(*pt);
            }
            media.append(mline);
        } else if (line.startsWith("a=")) {
            (media.isEmpty() ? session : media.last().attributes).append(line.mid(2));
        }
    }
    return std::pair(session, media);
}

} // namespace

Result<CallSdp> CallSdp::read(const QByteArray &text)
{
    const auto parsed = parse(text);
    if (!parsed)
        return Error{QStringLiteral("The far end's description is not SDP")};
    const auto &[session, media] = *parsed;
    const auto audio = std::find_if(media.begin(), media.end(), [](const MLine &m) { return m.kind == "audio"; });
    if (audio == media.end())
        return Error{QStringLiteral("The far end's description has no audio")};

    // Maps payload types to encodings: "rtpmap:111 opus/48000/2" gives 111, OPUS and 48000, with
    // the channel count ignored. Names are put in upper case because SDP does not distinguish case
    // in them. Malformed entries are skipped.
    QHash<int, CallSdpFormat> maps;
    for (const QByteArray &attribute : audio->attributes) {
        if (!attribute.startsWith("rtpmap:"))
            continue;
        const QList<QByteArray> fields = attribute.mid(7).simplified().split(' ');
        const std::optional<int> pt = fields.size() == 2 ? number(fields.at(0)) : std::nullopt;
        const QList<QByteArray> encoding = fields.size() == 2 ? fields.at(1).split('/') : QList<QByteArray>();
        const std::optional<int> rate = encoding.size() >= 2 ? number(encoding.at(1)) : std::nullopt;
        if (pt && rate)
            maps.insert(*pt, CallSdpFormat{*pt, encoding.at(0).toUpper(), *rate});
    }
    // The static PCMU type needs no rtpmap.
    if (!maps.contains(0))
        maps.insert(0, CallSdpFormat{0, "PCMU", 8000});

    CallSdp sdp;
    std::optional<CallSdpCodec> codec;
    // The order on the m-line is the far end's preference, so the first Opus or PCMU type wins: "0
    // 111" chooses PCMU even though Opus follows. A type without an rtpmap gets an empty encoding
    // and matches nothing.
    for (int pt : audio->payloadTypes) {
        const CallSdpFormat format = maps.value(pt, CallSdpFormat{pt, {}, 0});
        const bool opus = format.encoding == "OPUS" && format.clockRate == 48000;
        const bool pcmu = format.encoding == "PCMU" && format.clockRate == 8000;
        const bool events =
            format.encoding == "TELEPHONE-EVENT" && (format.clockRate == 48000 || format.clockRate == 8000);
        if (opus || pcmu || events)
            sdp.formats.append(format);
        if (!codec && (opus || pcmu))
            codec = CallSdpCodec{opus ? CallSdpCodec::Kind::Opus : CallSdpCodec::Kind::Pcmu, pt, format.clockRate, {}};
    }
    if (!codec)
        return Error{QStringLiteral("The far end offers no codec in common (Opus or PCMU)")};
    // Runs after the choice of codec, because telephone events share the audio stream's clock:
    // with Opus at 48000, an event type at 8000 is passed over for one at 48000.
    for (const CallSdpFormat &format : std::as_const(sdp.formats)) {
        if (format.encoding == "TELEPHONE-EVENT" && format.clockRate == codec->clockRate) {
            codec->telephoneEvent = format.payloadType;
            break;
        }
    }
    sdp.codec = *codec;

    // A fingerprint may stand in the audio section or once for the whole session; the section's
    // own takes precedence. It is required, whereas setup and ice-ufrag below may stay empty
    // without an error.
    QByteArray fingerprint = attributeValue(audio->attributes, "fingerprint");
    if (fingerprint.isEmpty())
        fingerprint = attributeValue(session, "fingerprint");
    const std::optional<CallSdpFingerprint> read = fingerprintOf(fingerprint);
    if (!read)
        return Error{QStringLiteral("The far end's description has no DTLS fingerprint")};
    sdp.fingerprint = *read;
    sdp.setup = attributeValue(audio->attributes, "setup");
    if (sdp.setup.isEmpty())
        sdp.setup = attributeValue(session, "setup");
    sdp.iceUfrag = attributeValue(audio->attributes, "ice-ufrag");
    if (sdp.iceUfrag.isEmpty())
        sdp.iceUfrag = attributeValue(session, "ice-ufrag");
    sdp.direction = directionIn(audio->attributes);
    if (sdp.direction.isEmpty())
        sdp.direction = directionIn(session);
    // SDP's default when no direction is given.
    if (sdp.direction.isEmpty())
        sdp.direction = "sendrecv";
    return sdp;
}

// Looks in the same places as read(), but needs neither a common codec nor a fingerprint, and
// gives "sendrecv" for text that cannot be parsed instead of an error.
QByteArray CallSdp::directionOf(const QByteArray &text)
{
    const auto parsed = parse(text);
    if (!parsed)
        return "sendrecv";
    const auto &[session, media] = *parsed;
    for (const MLine &mline : media) {
        if (mline.kind == "audio") {
            if (const QByteArray direction = directionIn(mline.attributes); !direction.isEmpty())
                return direction;
            break;
        }
    }
    const QByteArray direction = directionIn(session);
    return direction.isEmpty() ? QByteArray("sendrecv") : direction;
}

// Offers telephone events in the first audio section. Type 110 at 48000 adds " 110" to the m-line
// and the lines "a=rtpmap:110 telephone-event/48000" and "a=fmtp:110 0-16", the latter naming
// events 0 to 16.
QByteArray CallSdp::withTelephoneEvent(const QByteArray &text, int payloadType, int clockRate)
{
    const QByteArray pt = QByteArray::number(payloadType);
    QList<QByteArray> lines = text.split('\n');
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    qsizetype mline = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).startsWith("m=audio ")) {
            mline = i;
            break;
        }
    }
    // Skipping the first three fields keeps a port equal to the payload type from being taken for
    // it. A type already listed leaves the text unchanged.
    if (mline < 0 || lines.at(mline).split(' ').mid(3).contains(pt))
        return text;
    lines[mline] += ' ' + pt;
    qsizetype at = mline + 1;
    while (at < lines.size() && !lines.at(at).startsWith("m=") && !lines.at(at).startsWith("a=rtpmap:"))
        ++at;
    while (at < lines.size() && lines.at(at).startsWith("a=rtpmap:"))
        ++at;
    // Both insertions use the same index, so the rtpmap line, inserted second, ends up above its
    // fmtp line.
    lines.insert(at, "a=fmtp:" + pt + " 0-16");
    lines.insert(at, "a=rtpmap:" + pt + " telephone-event/" + QByteArray::number(clockRate));
    // The final line end of the text left an empty last element; joined again, it would become a
    // blank line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines.join("\r\n") + "\r\n";
}

// Writes the first usable candidate's address and port into the audio section's c= and m= lines,
// for a reader that goes by those rather than by the candidates. Without such a candidate the text
// is returned unchanged.
QByteArray CallSdp::withDefaultCandidate(const QByteArray &text)
{
    QList<QByteArray> lines = text.split('\n');
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    qsizetype mline = -1;
    // One past the audio section's last line, so that candidates and c= lines of later sections
    // are not touched.
    qsizetype end = lines.size();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (mline < 0 && lines.at(i).startsWith("m=audio ")) {
            mline = i;
        } else if (mline >= 0 && lines.at(i).startsWith("m=")) {
            end = i;
            break;
        }
    }
    if (mline < 0)
        return text;
    // "a=candidate:<foundation> <component> <transport> <priority> <address> <port> typ …"
    QByteArray address;
    QByteArray port;
    for (qsizetype i = mline + 1; i < end && address.isEmpty(); ++i) {
        if (!lines.at(i).startsWith("a=candidate:"))
            continue;
        const QList<QByteArray> fields = lines.at(i).split(' ');
        // Component 1 is RTP. The loop ends at the first match, so the order of the candidates
        // decides, not their priority.
        if (fields.size() >= 6 && fields.at(1) == "1" && fields.at(2).toUpper() == "UDP" && fields.at(5).toInt() > 0) {
            address = fields.at(4);
            port = fields.at(5);
        }
    }
    if (address.isEmpty())
        return text;
    QList<QByteArray> mfields = lines.at(mline).split(' ');
    if (mfields.size() < 2)
        return text;
    mfields[1] = port;
    lines[mline] = mfields.join(' ');
    // Only an IPv6 address contains a colon.
    const QByteArray connection = "c=IN " + QByteArray(address.contains(':') ? "IP6 " : "IP4 ") + address;
    bool replaced = false;
    for (qsizetype i = mline + 1; i < end; ++i) {
        if (lines.at(i).startsWith("c=")) {
            lines[i] = connection;
            replaced = true;
        }
    }
    // A c= line in the session part is left alone, since one inside the section overrides it.
    if (!replaced)
        lines.insert(mline + 1, connection);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines.join("\r\n") + "\r\n";
}

QByteArray CallSdp::answeringDirection(const QByteArray &ours, const QByteArray &offeredDirection,
                                       const QByteArray &setup)
{
    // The answer mirrors the offer: when they only send, we only receive. Anything unrecognised,
    // including an empty direction, is answered with "sendrecv".
    const QByteArray direction = offeredDirection == "sendonly"   ? QByteArray("recvonly")
                                 : offeredDirection == "recvonly" ? QByteArray("sendonly")
                                 : offeredDirection == "inactive" ? QByteArray("inactive")
                                                                  : QByteArray("sendrecv");
    QList<QByteArray> lines = ours.split('\n');
    bool inAudio = false;
    bool replaced = false;
    qsizetype audioLine = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray &line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.startsWith("o=")) {
            QList<QByteArray> fields = line.split(' ');
            // The third field is the description's version, which has to grow when the description
            // changes: 7 becomes 8.
            if (fields.size() >= 3)
                fields[2] = QByteArray::number(fields.at(2).toULongLong() + 1);
            line = fields.join(' ');
        } else if (line.startsWith("m=")) {
            // Direction lines are replaced only within audio sections, while the setup line below
            // is replaced wherever it stands.
            inAudio = line.startsWith("m=audio ");
            if (inAudio && audioLine < 0)
                audioLine = i;
        } else if (line.startsWith("a=setup:")) {
            line = "a=setup:" + setup;
        } else if (inAudio &&
                   (line == "a=sendrecv" || line == "a=sendonly" || line == "a=recvonly" || line == "a=inactive")) {
            line = "a=" + direction;
            replaced = true;
        }
    }
    if (!replaced && audioLine >= 0)
        lines.insert(audioLine + 1, "a=" + direction);
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines.join("\r\n") + "\r\n";
}
