/*
 * Carries one call's audio on a GStreamer pipeline around webrtcbin. Either createOffer and then
 * applyAnswer, or createAnswer alone, sets the call up; renegotiate handles later offers. Captured
 * sound runs through the elements of _buildSendChain and a valve into webrtcbin, and received
 * packets run through a payload demuxer to a decoder, another valve and the speaker. Both valves
 * stay shut until the far end's DTLS certificate matches the fingerprint in its SDP. GStreamer's
 * threads reach the object through the shared Guard, mostly by queued calls, while the coroutines
 * sleep in _nextWake and look at their own flag again after a wake.
 */
#include "platform/media/webrtc_call_media.h"

#include "platform/media/media_logging.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QCryptographicHash>
#include <QFuture>
#include <QMetaObject>
#include <QMutex>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>

#include <gst/rtp/gstrtpbuffer.h>
#include <gst/sdp/sdp.h>
#define GST_USE_UNSTABLE_API
#include <gst/webrtc/webrtc.h>

#include <atomic>
#include <mutex>

using namespace std::chrono_literals;

namespace {

// Payload types for our own offers; an answer takes the offer's numbers through answerPreferences.
// Each codec has its own event type because telephone events run at the clock rate of the codec
// they go with, 48000 or 8000.
constexpr int opusPayload = 111;
constexpr int pcmuPayload = 0;
constexpr int opusEventPayload = 110;
constexpr int pcmuEventPayload = 126;

// The caller owns the caps it gets. The parameters become encoding-params, which is "2" for Opus,
// since its rtpmap is written opus/48000/2 even when the sound is mono, as _buildSendChain's is.
GstCaps *rtpCaps(int pt, const char *encoding, int clockRate, const char *parameters = nullptr)
{
    GstCaps *caps =
        gst_caps_new_simple("application/x-rtp", "media", G_TYPE_STRING, "audio", "payload", G_TYPE_INT, pt,
                            "clock-rate", G_TYPE_INT, clockRate, "encoding-name", G_TYPE_STRING, encoding, nullptr);
    if (parameters)
        gst_caps_set_simple(caps, "encoding-params", G_TYPE_STRING, parameters, nullptr);
    return caps;
}

// What our offers carry, in this order.
GstCaps *offerPreferences()
{
    GstCaps *caps = rtpCaps(opusPayload, "OPUS", 48000, "2");
    // gst_caps_append takes over the caps it is given, so the joined caps are the one thing left
    // to release, and _build does that.
    gst_caps_append(caps, rtpCaps(pcmuPayload, "PCMU", 8000));
    gst_caps_append(caps, rtpCaps(opusEventPayload, "TELEPHONE-EVENT", 48000));
    gst_caps_append(caps, rtpCaps(pcmuEventPayload, "TELEPHONE-EVENT", 8000));
    return caps;
}

// What we take of an offer, in its order and with its payload types.
GstCaps *answerPreferences(const CallSdp &offer)
{
    // An offer of PCMU as 0 and telephone events as 101 at 8000 gives two entries in that order
    // with those numbers, whatever our own constants say.
    GstCaps *caps = gst_caps_new_empty();
    for (const CallSdpFormat &format : offer.formats) {
        const QByteArray encoding = format.encoding;
        gst_caps_append(caps, rtpCaps(format.payloadType, encoding.constData(), format.clockRate,
                                      encoding == "OPUS" ? "2" : nullptr));
    }
    return caps;
}

// The error stays the caller's to free; a null one gives an empty text.
QString gerrorText(GError *error)
{
    return error ? QString::fromUtf8(error->message) : QString();
}

// The SHA digests QCryptographicHash knows by their SDP names.
std::optional<QCryptographicHash::Algorithm> hashNamed(const QByteArray &name)
{
    // The compare is exact, and the SDP reader gives the name in lower case. A name that is not
    // listed here ends in no hash, and _connectionChanged then refuses the peer.
    if (name == "sha-1")
        return QCryptographicHash::Sha1;
    if (name == "sha-224")
        return QCryptographicHash::Sha224;
    if (name == "sha-256")
        return QCryptographicHash::Sha256;
    if (name == "sha-384")
        return QCryptographicHash::Sha384;
    if (name == "sha-512")
        return QCryptographicHash::Sha512;
    return std::nullopt;
}

// The DER bytes of the first certificate of a PEM text.
QByteArray derOf(const QByteArray &pem)
{
    const QByteArray begin = "-----BEGIN CERTIFICATE-----";
    const QByteArray end = "-----END CERTIFICATE-----";
    const qsizetype from = pem.indexOf(begin);
    const qsizetype to = from < 0 ? -1 : pem.indexOf(end, from);
    // A text without both markers, the empty one included, gives no bytes, which
    // _connectionChanged counts as a failed check.
    if (to < 0)
        return {};
    // PEM breaks its base64 into lines: simplified() turns the breaks into single spaces and
    // replace() drops those. The bytes are decoded because an SDP fingerprint is a hash of the DER
    // form, not of the PEM text.
    return QByteArray::fromBase64(pem.mid(from + begin.size(), to - from - begin.size()).simplified().replace(' ', ""));
}

// The new element has a floating reference, which the bin it is added to takes over. It is null
// when no such element is installed.
GstElement *make(const char *factory)
{
    return gst_element_factory_make(factory, nullptr);
}

} // namespace

// Lets GStreamer's threads post to the media only while it lives.
struct WebRtcCallMedia::Guard {
    // Held while media is read and used, and by close() while it clears the pointer. Once close()
    // has had the lock, no thread can reach the object through here.
    QMutex mutex;
    // Null from close() on.
    WebRtcCallMedia *media = nullptr;
    // Payload type → caps, for the receive demuxers.
    QMutex mapMutex;
    // Filled from the far end's SDP before that SDP is given to webrtcbin, so the demuxers find a
    // type's format when its first packet comes. Under mapMutex.
    QHash<int, CallSdpFormat> payloads;
    // Tells a receive chain built after the certificate check to start with its valve open.
    bool verified = false;           // under mapMutex
    // Holds its own reference, taken in _onNewPayload and given back in close(), so the valve can
    // be opened from the media's thread whatever the pipeline does.
    GstElement *playValve = nullptr; // under mapMutex
    // The first voice payload type takes the speaker; a later one is sent to a fakesink.
    std::atomic<bool> playbackTaken{false};
    std::atomic<bool> decodedSeen{false};
    std::atomic<quint32> lastEventTimestamp{0};
    // Lets the first event count even when its timestamp is 0, the value lastEventTimestamp starts
    // with.
    std::atomic<bool> anyEvent{false};
    // The capture gave a buffer.
    std::atomic<bool> captured{false};
    // A microphone or speaker did not open.
    std::atomic<bool> deviceFailed{false};
};

// The guard is shared because a promise's reply may come after the object is gone: the reply holds
// its own share and finds a null media there.
WebRtcCallMedia::WebRtcCallMedia(WebRtcMediaOptions options, QObject *parent)
    : CallMedia(parent), _options(std::move(options)), _guard(std::make_shared<Guard>())
{
    _guard->media = this;
}

// Closing here stops the pipeline while the guard still exists, which the signal handlers, probes
// and bus handler hold as a plain pointer.
WebRtcCallMedia::~WebRtcCallMedia()
{
    close();
}

// The work is done once per process and its outcome kept, so a failed start is reported again by
// each later call. Both the module's factory and _build ask, and the second costs next to nothing.
Status WebRtcCallMedia::initialize()
{
    static std::once_flag once;
    static QString failure;
    std::call_once(once, [] {
        GError *error = nullptr;
        if (!gst_init_check(nullptr, nullptr, &error)) {
            failure = QStringLiteral("GStreamer did not start: %1").arg(gerrorText(error));
            g_clear_error(&error);
            return;
        }
        // Looking up the elements beforehand names a missing plugin in the failure, instead of
        // leaving a null element to be met in the middle of building a call.
        for (const char *element : {"webrtcbin", "opusenc", "opusdec", "rtpopuspay", "rtpopusdepay", "mulawenc",
                                    "mulawdec", "rtppcmupay", "rtppcmudepay", "rtpdtmfmux", "rtpdtmfsrc", "rtpptdemux",
                                    "volume", "valve", "audiotestsrc", "fakesink"}) {
            // The lookup returns a reference, which is let go at once because just its presence
            // matters.
            if (GstElementFactory *factory = gst_element_factory_find(element))
                gst_object_unref(factory);
            else {
                failure = QStringLiteral("GStreamer's %1 element is not installed").arg(QLatin1String(element));
                return;
            }
        }
    });
    if (!failure.isEmpty())
        return Error{failure};
    return Status();
}

std::optional<QByteArray> WebRtcCallMedia::turnUri(const SipIceServer &server)
{
    QByteArray url = server.urls.trimmed().toUtf8();
    QByteArray scheme;
    for (const char *prefix : {"turns:", "turn:"}) {
        if (url.startsWith(prefix)) {
            // Dropping the colon leaves "turn" or "turns", to which the return adds "://".
            scheme = QByteArray(prefix).chopped(1);
            url = url.mid(qstrlen(prefix));
            break;
        }
    }
    if (scheme.isEmpty())
        return std::nullopt;
    while (url.startsWith('/'))
        url.remove(0, 1);
    // A user part already in the address is replaced by the entry's own.
    if (const qsizetype at = url.lastIndexOf('@'); at >= 0)
        url = url.mid(at + 1);
    QByteArray userInfo;
    if (server.username || server.credential) {
        // Percent-encoding keeps a ':' or '@' within the name or credential from being read as the
        // mark that ends it.
        userInfo = server.username.value_or(QString()).toUtf8().toPercentEncoding();
        if (server.credential)
            userInfo += ':' + server.credential->toUtf8().toPercentEncoding();
        userInfo += '@';
    }
    return scheme + "://" + userInfo + url;
}

// The caller must release the agent it gets. Null means that this ICE object offers none.
GObject *WebRtcCallMedia::_niceAgent(GstWebRTCICE *ice)
{
    // The property is looked up first because reading one that does not exist makes GLib print a
    // warning.
    if (!g_object_class_find_property(G_OBJECT_GET_CLASS(ice), "agent"))
        return nullptr;
    GObject *agent = nullptr;
    g_object_get(ice, "agent", &agent, nullptr);
    return agent;
}

// Nothing is returned before the pipeline is built, after close(), or when the ICE object shows no
// agent; the callers can so tell "off" from "not known".
std::optional<bool> WebRtcCallMedia::iceAgentUsesUpnp() const
{
    if (!_webrtc)
        return std::nullopt;
    GstWebRTCICE *ice = nullptr;
    g_object_get(_webrtc, "ice-agent", &ice, nullptr);
    if (!ice)
        return std::nullopt;
    std::optional<bool> upnp;
    if (GObject *agent = _niceAgent(ice)) {
        gboolean on = FALSE;
        g_object_get(agent, "upnp", &on, nullptr);
        upnp = on;
        g_object_unref(agent);
    }
    gst_object_unref(ice);
    return upnp;
}

// Takes over the preferences and releases them on each way out. webrtcbin is configured and its
// signals connected before the pipeline plays, so no state change is missed. When the start fails,
// the pipeline stays for close() to take down, and createOffer and createAnswer then refuse a
// second try.
Status WebRtcCallMedia::_build(GstCaps *preferences)
{
    if (const Status ready = initialize(); !ready) {
        gst_caps_unref(preferences);
        return ready;
    }
    _pipeline = gst_pipeline_new(nullptr);
    _webrtc = make("webrtcbin");
    gst_bin_add(GST_BIN(_pipeline), _webrtc);
    g_object_set(_webrtc, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, nullptr);
    // With relays alone allowed, a call without a working TURN server gathers no candidate, and
    // _describe words its failure to suit.
    if (_options.relayOnly)
        g_object_set(_webrtc, "ice-transport-policy", GST_WEBRTC_ICE_TRANSPORT_POLICY_RELAY, nullptr);
    for (const SipIceServer &server : std::as_const(_options.iceServers)) {
        const std::optional<QByteArray> uri = turnUri(server);
        if (!uri) {
            qCInfo(lcMedia) << "An ICE server that is not TURN is left out";
            continue;
        }
        gboolean added = FALSE;
        g_signal_emit_by_name(_webrtc, "add-turn-server", uri->constData(), &added);
        // Not fatal: the call may still find a path through another server or a direct one.
        if (!added)
            qCWarning(lcMedia) << "The TURN server was not taken";
    }
    GstWebRTCICE *ice = nullptr;
    // Reading an object property gives a new reference, hence the release at the end of the block.
    g_object_get(_webrtc, "ice-agent", &ice, nullptr);
    if (ice) {
        // A softphone opens no router ports: no UPnP discovery on the network.
        if (GObject *agent = _niceAgent(ice)) {
            g_object_set(agent, "upnp", FALSE, nullptr);
            g_object_unref(agent);
        }
        // Naming addresses limits gathering to them; with an empty list the agent finds the
        // machine's addresses by itself.
        for (const QString &address : std::as_const(_options.localAddresses)) {
            gboolean added = FALSE;
            g_signal_emit_by_name(ice, "add-local-ip-address", address.toUtf8().constData(), &added);
        }
        gst_object_unref(ice);
    }

    // The handlers run on GStreamer's threads, so they are given the guard and not the object,
    // which may be closing at that moment.
    g_signal_connect(_webrtc, "pad-added", G_CALLBACK(&WebRtcCallMedia::_onPadAdded), _guard.get());
    for (const char *property :
         {"notify::ice-gathering-state", "notify::ice-connection-state", "notify::connection-state"})
        g_signal_connect(_webrtc, property, G_CALLBACK(&WebRtcCallMedia::_onStateNotify), _guard.get());
    GstBus *bus = gst_pipeline_get_bus(GST_PIPELINE(_pipeline));
    // A sync handler is called in the thread that posts the message, so the bus needs no GLib main
    // loop to be read.
    gst_bus_set_sync_handler(bus, &WebRtcCallMedia::_onBusMessage, _guard.get(), nullptr);
    gst_object_unref(bus);

    // Asking for the pad creates the transceiver, which gives the offer its audio line before
    // there is any sound to send. _buildSendChain links the pad later, when the codec is known.
    _sinkPad = gst_element_request_pad_simple(_webrtc, "sink_%u");
    g_object_get(_sinkPad, "transceiver", &_transceiver, nullptr);
    // Set before any description is made, since the formats and direction in it come from here.
    // The transceiver keeps its own reference to the caps, so ours can go.
    g_object_set(_transceiver, "direction", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDRECV, "codec-preferences",
                 preferences, nullptr);
    gst_caps_unref(preferences);

    if (gst_element_set_state(_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return Error{QStringLiteral("The call's audio pipeline did not start")};
    return Status();
}

namespace {

// The system's default device, when one opens; otherwise null, the element let go.
GstElement *openDevice(const char *factory)
{
    GstElement *device = make(factory);
    // READY is the state in which an audio element opens its device, so a missing one shows here
    // and not when the call is already running.
    if (device && gst_element_set_state(device, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE)
        return device;
    if (device) {
        // GStreamer requires an element to be back in NULL before its last reference goes.
        gst_element_set_state(device, GST_STATE_NULL);
        gst_object_unref(device);
    }
    return nullptr;
}

} // namespace

// A source given in the options comes first, then the system's microphone, then silence, so that a
// machine without a microphone can still listen to a call.
GstElement *WebRtcCallMedia::_capture()
{
    if (_options.capture)
        return _options.capture();
    if (GstElement *microphone = openDevice("autoaudiosrc"))
        return microphone;
    qCInfo(lcMedia) << "No microphone found: the call sends silence";
    GstElement *silence = make("audiotestsrc");
    // As a live source the silence is paced by the clock, as a microphone would be, instead of
    // being made as fast as it can be encoded.
    g_object_set(silence, "wave", 4 /* silence */, "is-live", TRUE, nullptr);
    return silence;
}

// Called by _onNewPayload on a GStreamer thread with the guard's mutex held. Neither this method
// nor a playback function from the options may use postTo: QMutex is not recursive, and the thread
// would wait for itself.
GstElement *WebRtcCallMedia::_playback()
{
    if (_options.playback)
        return _options.playback();
    if (GstElement *speaker = openDevice("autoaudiosink"))
        return speaker;
    qCInfo(lcMedia) << "No audio output found: the call plays into a fakesink";
    GstElement *fake = make("fakesink");
    // Following the clock makes the fakesink take sound at the pace of a real output.
    g_object_set(fake, "sync", TRUE, nullptr);
    return fake;
}

// Needs _codec and the pad that _build requested. Sound passes from the source through conversion,
// volume, encoder, payloader and tone mux to the valve, and from there into webrtcbin. For PCMU as
// type 0 that is mono at 8000 Hz, mulawenc, and rtppcmupay with pt 0.
Status WebRtcCallMedia::_buildSendChain()
{
    const CallSdpCodec codec = *_codec;
    const bool opus = codec.kind == CallSdpCodec::Kind::Opus;
    GstElement *source = _capture();
    GstElement *convert = make("audioconvert");
    GstElement *resample = make("audioresample");
    GstElement *format = make("capsfilter");
    // The sound is brought to the codec's clock rate, 48000 for Opus and 8000 for PCMU, and to one
    // channel before it is encoded.
    GstCaps *raw =
        gst_caps_new_simple("audio/x-raw", "rate", G_TYPE_INT, codec.clockRate, "channels", G_TYPE_INT, 1, nullptr);
    g_object_set(format, "caps", raw, nullptr);
    gst_caps_unref(raw);
    _volume = make("volume");
    // Applies a mute that was asked for before the volume element existed.
    g_object_set(_volume, "mute", _muted ? TRUE : FALSE, nullptr);
    GstElement *encoder = make(opus ? "opusenc" : "mulawenc");
    GstElement *payloader = make(opus ? "rtpopuspay" : "rtppcmupay");
    // The payloader, the mux and the tone source share this number, so the far end sees voice and
    // key tones as one RTP stream.
    const guint ssrc = QRandomGenerator::global()->generate();
    g_object_set(payloader, "pt", guint(codec.payloadType), "ssrc", ssrc, nullptr);
    GstElement *mux = make("rtpdtmfmux");
    g_object_set(mux, "ssrc", ssrc, nullptr);
    _sendValve = make("valve");
    // The chain starts shut and _updateSending opens it. Caps still pass a shut valve in this
    // mode, so webrtcbin learns the stream's format before the first packet.
    g_object_set(_sendValve, "drop", TRUE, "drop-mode", 1 /* forward sticky events */, nullptr);
    if (!source || !encoder || !payloader || !mux)
        return Error{QStringLiteral("The call's audio chain could not be made")};
    if (GstPad *captured = gst_element_get_static_pad(source, "src")) {
        // The first buffer proves that the source works: _verified's timer looks at this flag
        // before it reports a silent microphone. The probe removes itself, so later buffers cost
        // nothing.
        gst_pad_add_probe(
            captured, GST_PAD_PROBE_TYPE_BUFFER,
            [](GstPad *, GstPadProbeInfo *, gpointer data) -> GstPadProbeReturn {
                static_cast<Guard *>(data)->captured = true;
                return GST_PAD_PROBE_REMOVE;
            },
            _guard.get(), nullptr);
        // A reconfigure from downstream that reaches a live source before
        // its first read leaves it without caps: that read answers
        // "flushing" and its task stops for good. It negotiates as it
        // starts anyway, so none goes up before its first buffer.
        gst_pad_add_probe(
            captured, GST_PAD_PROBE_TYPE_EVENT_UPSTREAM,
            [](GstPad *, GstPadProbeInfo *info, gpointer data) -> GstPadProbeReturn {
                // Once sound has come the danger is over, and later reconfigure events pass as
                // usual.
                if (static_cast<Guard *>(data)->captured)
                    return GST_PAD_PROBE_REMOVE;
                return GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_RECONFIGURE ? GST_PAD_PROBE_DROP
                                                                                               : GST_PAD_PROBE_OK;
            },
            _guard.get(), nullptr);
        gst_object_unref(captured);
    }
    // The bin takes over the elements' floating references. _volume, _sendValve and the tone
    // members are borrowed pointers that end with the pipeline.
    gst_bin_add_many(GST_BIN(_pipeline), source, convert, resample, format, _volume, encoder, payloader, mux,
                     _sendValve, nullptr);
    // The mux's pad is named because it has two kinds: voice goes to an ordinary sink, key tones
    // to a priority one.
    if (!gst_element_link_many(source, convert, resample, format, _volume, encoder, payloader, nullptr) ||
        !gst_element_link_pads(payloader, "src", mux, "sink_%u") || !gst_element_link(mux, _sendValve))
        return Error{QStringLiteral("The call's audio chain could not be linked")};
    // Without an agreed event type _dtmfSource stays null, and sendDtmf refuses keys.
    if (codec.telephoneEvent) {
        _dtmfSource = make("rtpdtmfsrc");
        g_object_set(_dtmfSource, "pt", guint(*codec.telephoneEvent), "clock-rate", guint(codec.clockRate), "ssrc",
                     ssrc, nullptr);
        // Held to the answer's event type: downstream also allows the
        // other rate's, which rtpdtmfsrc would otherwise take.
        _dtmfFormat = make("capsfilter");
        GstCaps *events = rtpCaps(*codec.telephoneEvent, "TELEPHONE-EVENT", codec.clockRate);
        g_object_set(_dtmfFormat, "caps", events, nullptr);
        gst_caps_unref(events);
        gst_bin_add_many(GST_BIN(_pipeline), _dtmfSource, _dtmfFormat, nullptr);
        // While tones arrive on the priority pad the mux drops the voice, so the two never overlap
        // in the shared stream.
        if (!gst_element_link(_dtmfSource, _dtmfFormat) ||
            !gst_element_link_pads(_dtmfFormat, "src", mux, "priority_sink_%u"))
            return Error{QStringLiteral("The call's key tones could not be linked")};
    }
    GstPad *valveOut = gst_element_get_static_pad(_sendValve, "src");
    // webrtcbin keeps the voice's caps; the events ride on the same stream.
    gst_pad_add_probe(
        valveOut, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM,
        [](GstPad *, GstPadProbeInfo *info, gpointer) -> GstPadProbeReturn {
            GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
            if (GST_EVENT_TYPE(event) != GST_EVENT_CAPS)
                return GST_PAD_PROBE_OK;
            GstCaps *caps = nullptr;
            // The caps are lent by the event, so nothing is released here.
            gst_event_parse_caps(event, &caps);
            const GstStructure *structure = caps ? gst_caps_get_structure(caps, 0) : nullptr;
            const gchar *encoding = structure ? gst_structure_get_string(structure, "encoding-name") : nullptr;
            // Voice caps such as OPUS pass and TELEPHONE-EVENT caps are dropped. Caps without an
            // encoding name pass as well.
            return encoding && g_ascii_strcasecmp(encoding, "TELEPHONE-EVENT") == 0 ? GST_PAD_PROBE_DROP
                                                                                    : GST_PAD_PROBE_OK;
        },
        nullptr, nullptr);
    const GstPadLinkReturn linked = gst_pad_link(valveOut, _sinkPad);
    gst_object_unref(valveOut);
    if (linked != GST_PAD_LINK_OK)
        return Error{QStringLiteral("The call's audio chain could not reach webrtcbin")};
    // Downstream first: a live source that pushes into a pad not yet
    // playing gets a flushing answer and stops for good.
    for (GstElement *element : {_sendValve, mux, payloader, encoder, _volume, format, resample, convert, source})
        gst_element_sync_state_with_parent(element);
    if (_dtmfSource) {
        // The same order as above: the filter must be running before the source that feeds it.
        gst_element_sync_state_with_parent(_dtmfFormat);
        gst_element_sync_state_with_parent(_dtmfSource);
    }
    // The peer may have been verified while the descriptions were still being set, when there was
    // no valve to open. Without this call the valve would then stay shut.
    _updateSending();
    return Status();
}

// Voice leaves only for a verified peer that wants it. When a verified far end puts the call on
// hold with sendonly, _receiving is false and the valve drops; the resume opens it again.
void WebRtcCallMedia::_updateSending()
{
    if (_sendValve)
        g_object_set(_sendValve, "drop", _verifiedPeer && _receiving ? FALSE : TRUE, nullptr);
}

namespace {

// Posts to the media behind the guard, from any thread.
template <typename Guard, typename Work> void postTo(Guard *guard, Work work)
{
    // The lock is held until the call is queued, so the object cannot be destroyed between the
    // test and the post. Work queued before close() may still run after it, which is why methods
    // reached this way, such as _fail and _connectionChanged, test _closed.
    QMutexLocker lock(&guard->mutex);
    if (auto *media = guard->media)
        QMetaObject::invokeMethod(
            media, [media, work = std::move(work)] { work(*media); }, Qt::QueuedConnection);
}

// The object is, or lies within, an element that captures or plays sound.
bool withinAudioDevice(GstObject *object)
{
    // The error often comes from a part inside another element, such as the real device within
    // autoaudiosrc, so the parents are asked in turn.
    for (; object; object = GST_OBJECT_PARENT(object)) {
        // A message may also come from a pad, which has no factory; its parent element answers for
        // it.
        if (!GST_IS_ELEMENT(object))
            continue;
        GstElementFactory *factory = gst_element_get_factory(GST_ELEMENT(object));
        const gchar *klass = factory ? gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS) : nullptr;
        const QByteArray kinds(klass ? klass : "");
        // The class text of a device reads like "Source/Audio" or "Sink/Audio". An encoder's
        // "Codec/Encoder/Audio" names neither direction and does not match.
        if (kinds.contains("Audio") && (kinds.contains("Source") || kinds.contains("Sink")))
            return true;
    }
    return false;
}

} // namespace

// Runs on the thread that posted the message. An error becomes a queued _fail, and other kinds are
// thrown away, so nothing piles up on a bus that no one reads.
GstBusSyncReply WebRtcCallMedia::_onBusMessage(GstBus *, GstMessage *message, gpointer data)
{
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError *error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        const QString reason = QStringLiteral("The call's audio failed: %1").arg(gerrorText(error));
        auto *guard = static_cast<Guard *>(data);
        // Set before the failure is posted, so that it is known by the time anyone asks why.
        if (error && error->domain == GST_RESOURCE_ERROR && withinAudioDevice(GST_MESSAGE_SRC(message)))
            guard->deviceFailed = true;
        g_clear_error(&error);
        postTo(guard, [reason](WebRtcCallMedia &media) { media._fail(reason); });
    }
    // A handler that answers DROP has to release the message itself.
    gst_message_unref(message);
    return GST_BUS_DROP;
}

// Serves three properties and passes on none of their values: _connectionChanged reads them afresh
// on the media's thread, so it does not matter in which order the notices arrive.
void WebRtcCallMedia::_onStateNotify(GObject *, GParamSpec *, gpointer data)
{
    postTo(static_cast<Guard *>(data), [](WebRtcCallMedia &media) { media._connectionChanged(); });
}

// Gives a received stream its own demuxer, since voice and key tones come in one stream and differ
// by payload type. _onNewPayload then builds what follows each type.
void WebRtcCallMedia::_onPadAdded(GstElement *webrtc, GstPad *pad, gpointer data)
{
    // webrtcbin also announces the sink pad that _build asks for, which carries our own sound and
    // needs no receiver.
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC)
        return;
    auto *guard = static_cast<Guard *>(data);
    // The parent comes with a reference, released at the end; it is null when webrtcbin is no
    // longer in a pipeline.
    GstElement *bin = GST_ELEMENT(gst_element_get_parent(webrtc));
    if (!bin)
        return;
    GstElement *demux = make("rtpptdemux");
    // Connected before the pad is linked, so that the first packet already finds its handlers.
    g_signal_connect(demux, "request-pt-map", G_CALLBACK(&WebRtcCallMedia::_onRequestPtMap), guard);
    g_signal_connect(demux, "new-payload-type", G_CALLBACK(&WebRtcCallMedia::_onNewPayload), guard);
    gst_bin_add(GST_BIN(bin), demux);
    gst_element_sync_state_with_parent(demux);
    GstPad *input = gst_element_get_static_pad(demux, "sink");
    gst_pad_link(pad, input);
    gst_object_unref(input);
    gst_object_unref(bin);
}

// Tells the demuxer the format of a payload type. The caps are new and pass to the caller; a type
// the far end's SDP did not list among our formats has none.
GstCaps *WebRtcCallMedia::_onRequestPtMap(GstElement *, guint pt, gpointer data)
{
    auto *guard = static_cast<Guard *>(data);
    QMutexLocker lock(&guard->mapMutex);
    const auto found = guard->payloads.constFind(int(pt));
    if (found == guard->payloads.constEnd())
        return nullptr;
    const QByteArray encoding = found->encoding;
    return rtpCaps(int(pt), encoding.constData(), found->clockRate, encoding == "OPUS" ? "2" : nullptr);
}

// Runs on a streaming thread when a payload type first appears. The first voice type gets the
// depayloader, decoder, valve and speaker. The rest end in a fakesink, because a pad left unlinked
// would answer with an error that could stop the whole stream; for telephone events a probe on
// that fakesink reports the keys.
void WebRtcCallMedia::_onNewPayload(GstElement *demux, guint pt, GstPad *pad, gpointer data)
{
    auto *guard = static_cast<Guard *>(data);
    QByteArray encoding;
    {
        QMutexLocker lock(&guard->mapMutex);
        // A type that is not in the map gives an empty encoding and so ends in the fakesink.
        encoding = guard->payloads.value(int(pt)).encoding;
    }
    GstElement *bin = GST_ELEMENT(gst_element_get_parent(demux));
    QList<GstElement *> chain;
    const bool voice = encoding == "OPUS" || encoding == "PCMU";
    // The flag is touched just for voice, thanks to the short circuit: telephone events that
    // arrive first do not use up the speaker.
    if (voice && !guard->playbackTaken.exchange(true)) {
        const bool opus = encoding == "OPUS";
        GstElement *decoder = make(opus ? "opusdec" : "mulawdec");
        chain = {make(opus ? "rtpopusdepay" : "rtppcmudepay"), decoder, make("audioconvert"), make("audioresample")};
        GstElement *valve = make("valve");
        g_object_set(valve, "drop-mode", 1 /* forward sticky events */, nullptr);
        {
            // Nothing is played before the far end's certificate is checked.
            QMutexLocker lock(&guard->mapMutex);
            g_object_set(valve, "drop", guard->verified ? FALSE : TRUE, nullptr);
            // Reading verified and publishing the valve happen under one lock, as does the
            // opposite pair in _verified. So either this chain starts open or _verified finds the
            // valve; it cannot be missed between the two.
            guard->playValve = GST_ELEMENT(gst_object_ref(valve));
        }
        chain.append(valve);
        GstElement *sink = nullptr;
        {
            // Keeps close() from finishing while the playback element is made. After close() the
            // pointer is null and a fakesink takes its place.
            QMutexLocker lock(&guard->mutex);
            if (guard->media)
                sink = guard->media->_playback();
        }
        chain.append(sink ? sink : make("fakesink"));
        GstPad *decoded = gst_element_get_static_pad(decoder, "src");
        // Placed at the decoder and not behind the valve, so sound is noticed even before the peer
        // is verified.
        gst_pad_add_probe(
            decoded, GST_PAD_PROBE_TYPE_BUFFER,
            [](GstPad *, GstPadProbeInfo *, gpointer data) -> GstPadProbeReturn {
                auto *guard = static_cast<Guard *>(data);
                if (!guard->decodedSeen.exchange(true))
                    postTo(guard, [](WebRtcCallMedia &media) { media._decodedAudio(); });
                return GST_PAD_PROBE_REMOVE;
            },
            guard, nullptr);
        gst_object_unref(decoded);
    } else {
        GstElement *sink = make("fakesink");
        // With async off the fakesink does not hold up the pipeline's state change while it waits
        // for a first buffer, which for key tones may never come.
        g_object_set(sink, "sync", FALSE, "async", FALSE, nullptr);
        chain = {sink};
        if (encoding == "TELEPHONE-EVENT") {
            GstPad *input = gst_element_get_static_pad(sink, "sink");
            gst_pad_add_probe(
                input, GST_PAD_PROBE_TYPE_BUFFER,
                [](GstPad *, GstPadProbeInfo *info, gpointer data) -> GstPadProbeReturn {
                    auto *guard = static_cast<Guard *>(data);
                    GstRTPBuffer rtp = GST_RTP_BUFFER_INIT;
                    if (!gst_rtp_buffer_map(GST_PAD_PROBE_INFO_BUFFER(info), GST_MAP_READ, &rtp))
                        return GST_PAD_PROBE_OK;
                    const guint32 timestamp = gst_rtp_buffer_get_timestamp(&rtp);
                    const guint size = gst_rtp_buffer_get_payload_len(&rtp);
                    const auto *payload = static_cast<const guint8 *>(gst_rtp_buffer_get_payload(&rtp));
                    // A telephone-event payload is four bytes, the first being the key: 0 to 9 for
                    // digits, 10 for *, 11 for #. A shorter one becomes -1 and is not reported.
                    const int event = size >= 4 ? payload[0] : -1;
                    gst_rtp_buffer_unmap(&rtp);
                    // One report per event: its packets share the timestamp.
                    const quint32 previous = guard->lastEventTimestamp.exchange(timestamp);
                    // Three packets stamped 16000 give one report, and the next key at 24000 gives
                    // another. The very first event is fresh whatever its stamp.
                    const bool fresh = !guard->anyEvent.exchange(true) || previous != timestamp;
                    if (event >= 0 && fresh)
                        postTo(guard, [event](WebRtcCallMedia &media) {
                            if (!media._closed)
                                emit media.dtmfReceived(event);
                        });
                    return GST_PAD_PROBE_OK;
                },
                guard, nullptr);
            gst_object_unref(input);
        }
    }
    // The chain is added, linked and started before the demuxer's pad is joined to it, so that the
    // first packet meets running elements.
    for (GstElement *element : std::as_const(chain))
        gst_bin_add(GST_BIN(bin), element);
    for (qsizetype i = 0; i + 1 < chain.size(); ++i)
        gst_element_link(chain.at(i), chain.at(i + 1));
    for (GstElement *element : std::as_const(chain))
        gst_element_sync_state_with_parent(element);
    GstPad *input = gst_element_get_static_pad(chain.first(), "sink");
    gst_pad_link(pad, input);
    gst_object_unref(input);
    gst_object_unref(bin);
}

// Sound and verification may come in either order: each sets its flag and calls _verified, and the
// later of the two reports the start.
void WebRtcCallMedia::_decodedAudio()
{
    qCDebug(lcMedia) << "decoded; peer verified:" << _verifiedPeer;
    _audioSeen = true;
    _verified();
}

// Called once the send chain stands. The deadline covers the whole way to a verified peer; on a
// call that was closed or has failed already, _fail ignores it.
void WebRtcCallMedia::_awaitConnection()
{
    QTimer::singleShot(connectWait, this, [this] {
        if (!_verifiedPeer)
            _fail(QStringLiteral("The call's network path failed (ICE)"));
    });
    // The connection may already have reached its state while the descriptions were being set, and
    // no further notice would come.
    _connectionChanged();
}

// Reads webrtcbin's states and acts on them: it ends the wait for candidates, fails the call, or
// checks the peer's certificate. It can run many times for the same state, so _gathered and
// _verifiedPeer keep their steps to one run.
void WebRtcCallMedia::_connectionChanged()
{
    if (_closed || !_webrtc)
        return;
    GstWebRTCICEGatheringState gathering = GST_WEBRTC_ICE_GATHERING_STATE_NEW;
    GstWebRTCICEConnectionState ice = GST_WEBRTC_ICE_CONNECTION_STATE_NEW;
    GstWebRTCPeerConnectionState connection = GST_WEBRTC_PEER_CONNECTION_STATE_NEW;
    g_object_get(_webrtc, "ice-gathering-state", &gathering, "ice-connection-state", &ice, "connection-state",
                 &connection, nullptr);
    if (gathering == GST_WEBRTC_ICE_GATHERING_STATE_COMPLETE && !_gathered) {
        // _describe is waiting for this flag.
        _gathered = true;
        _wake();
    }
    qCDebug(lcMedia) << "gathering" << gathering << "ice" << ice << "connection" << connection;
    if (ice == GST_WEBRTC_ICE_CONNECTION_STATE_FAILED) {
        _fail(QStringLiteral("The call's network path failed (ICE)"));
        return;
    }
    if (connection == GST_WEBRTC_PEER_CONNECTION_STATE_FAILED) {
        _fail(QStringLiteral("The call's secure connection failed (DTLS)"));
        return;
    }
    // Without the far end's fingerprint there is nothing to compare with, so the check waits for a
    // later call.
    if (connection != GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTED || _verifiedPeer || !_remoteFingerprint)
        return;
    qCDebug(lcMedia) << "checking the peer's certificate";
    GstWebRTCRTPSender *sender = nullptr;
    // The certificate is reached from the transceiver through its sender and DTLS transport, each
    // with a reference to release. A gap anywhere on the way leaves the text empty, and the check
    // below then fails the call.
    g_object_get(_transceiver, "sender", &sender, nullptr);
    GstWebRTCDTLSTransport *transport = nullptr;
    if (sender)
        g_object_get(sender, "transport", &transport, nullptr);
    gchar *pem = nullptr;
    if (transport)
        g_object_get(transport, "remote-certificate", &pem, nullptr);
    const QByteArray der = derOf(QByteArray(pem ? pem : ""));
    g_free(pem);
    if (transport)
        gst_object_unref(transport);
    if (sender)
        gst_object_unref(sender);
    const std::optional<QCryptographicHash::Algorithm> hash = hashNamed(_remoteFingerprint->algorithm);
    // A missing certificate, an unlisted hash name and a different digest are treated alike: the
    // call fails and neither valve opens.
    if (der.isEmpty() || !hash || QCryptographicHash::hash(der, *hash) != _remoteFingerprint->digest) {
        _fail(QStringLiteral("The far end's DTLS certificate does not match its fingerprint"));
        return;
    }
    // Set before the two calls below, as both of them read it.
    _verifiedPeer = true;
    _updateSending();
    _verified();
}

// Called after the certificate check and after the first decoded sound. The first condition met
// alone does not report anything: audioStarted needs a verified peer and sound, and goes out once.
void WebRtcCallMedia::_verified()
{
    if (!_verifiedPeer || _closed)
        return;
    {
        QMutexLocker lock(&_guard->mapMutex);
        // Set together with the valve's opening under the lock, for the sake of a chain that
        // _onNewPayload may be building at this moment.
        _guard->verified = true;
        if (_guard->playValve)
            g_object_set(_guard->playValve, "drop", FALSE, nullptr);
    }
    if (_audioSeen && !_audioReported) {
        _audioReported = true;
        emit audioStarted();
        // A silent microphone is reported but does not end the call, since the far end can still
        // be heard.
        QTimer::singleShot(captureWait, this, [this] {
            if (_closed || _failure || _guard->captured)
                return;
            qCWarning(lcMedia) << "The microphone gave no sound within" << captureWait.count() / 1000
                               << "s of the call's audio starting";
            emit microphoneSilent();
        });
    }
}

// The first failure wins: a later one, or one after close(), changes nothing, so failed is emitted
// at most once.
void WebRtcCallMedia::_fail(const QString &reason)
{
    if (_closed || _failure)
        return;
    _failure = reason;
    // Sending stops at once, without waiting for the owner to close the media.
    if (_sendValve)
        g_object_set(_sendValve, "drop", TRUE, nullptr);
    // Waiting coroutines go on and return _failure's text, which is why it is set first.
    _wake();
    emit failed(reason);
}

// Settled by the time failed is emitted, because _onBusMessage sets the flag before it posts the
// failure.
SipCallFailure::Reason WebRtcCallMedia::failureReason() const
{
    return _guard->deviceFailed ? SipCallFailure::Reason::NoAudioDevice : SipCallFailure::Reason::Other;
}

void WebRtcCallMedia::_wake()
{
    // The list is emptied before the waiters are finished, so one that is added meanwhile belongs
    // to the next wake. Finishing a waiter that its timer already finished does nothing.
    const QList<std::shared_ptr<QPromise<void>>> waiters = std::exchange(_waiters, {});
    for (const std::shared_ptr<QPromise<void>> &waiter : waiters)
        waiter->finish();
}

// One wake serves whoever waits: a description, the candidates or a key tone. A caller therefore
// learns nothing from being woken except that it should look at its own flag again.
QCoro::Task<bool> WebRtcCallMedia::_nextWake(std::chrono::milliseconds timeout)
{
    if (_closed || _failure)
        co_return false;
    const QPointer<WebRtcCallMedia> self(this);
    // Shared by the list and the timer, as either of them may finish it and the other may still
    // hold it.
    auto waiter = std::make_shared<QPromise<void>>();
    waiter->start();
    _waiters.append(waiter);
    QTimer::singleShot(timeout, this, [waiter] { waiter->finish(); });
    QFuture<void> woken = waiter->future();
    co_await woken;
    // The object may have been deleted during the wait, so self is tested before any member is
    // read.
    co_return self && !_closed && !_failure;
}

// Hands webrtcbin a description and waits for its verdict. The reply comes on a GStreamer thread
// and is posted back here, where it sets _descriptionSet and wakes the loop below. The flag and
// the error are shared, so one description can be in progress at a time.
QCoro::Task<Status> WebRtcCallMedia::_setDescription(bool local, int type, QByteArray text)
{
    GstSDPMessage *sdp = nullptr;
    gst_sdp_message_new_from_text(text.constData(), &sdp);
    // The description takes over the parsed message, and freeing it later frees both.
    GstWebRTCSessionDescription *description =
        gst_webrtc_session_description_new(static_cast<GstWebRTCSDPType>(type), sdp);
    // Cleared before the request, so that an earlier description's result is not taken for this
    // one's.
    _descriptionSet = false;
    _descriptionError.reset();
    struct Reply {
        std::shared_ptr<Guard> guard;
    };
    GstPromise *promise = gst_promise_new_with_change_func(
        [](GstPromise *promise, gpointer data) {
            auto *reply = static_cast<Reply *>(data);
            std::optional<QString> error;
            // The promise is already settled when this function runs, so the wait returns at once;
            // it may have been dropped rather than answered.
            if (gst_promise_wait(promise) != GST_PROMISE_RESULT_REPLIED)
                error = QStringLiteral("The description was not taken");
            else if (const GstStructure *answer = gst_promise_get_reply(promise);
                     answer && gst_structure_has_field(answer, "error")) {
                GError *gerror = nullptr;
                gst_structure_get(answer, "error", G_TYPE_ERROR, &gerror, nullptr);
                error = QStringLiteral("The description was refused: %1").arg(gerrorText(gerror));
                g_clear_error(&gerror);
            }
            postTo(reply->guard.get(), [error](WebRtcCallMedia &media) {
                media._descriptionSet = true;
                media._descriptionError = error;
                media._wake();
            });
        },
        new Reply{_guard}, [](gpointer data) { delete static_cast<Reply *>(data); });
    g_signal_emit_by_name(_webrtc, local ? "set-local-description" : "set-remote-description", description, promise);
    gst_promise_unref(promise);
    gst_webrtc_session_description_free(description);
    const QPointer<WebRtcCallMedia> self(this);
    while (!_descriptionSet) {
        const bool awake = co_await _nextWake(5s);
        // Callers and this loop alike test self right after a wait, before touching a member.
        if (!self)
            co_return Error{QStringLiteral("The call ended")};
        if (!awake && !_descriptionSet)
            co_return Error{_failure.value_or(QStringLiteral("The description was not taken in time"))};
    }
    if (_descriptionError)
        co_return Error{*_descriptionError};
    co_return Status();
}

// Makes an offer or an answer, sets it as the local description, which starts the gathering, and
// returns the text with its candidates. For an answer, remoteOffer supplies the telephone event to
// add; for an offer it is empty.
QCoro::Task<Result<QByteArray>> WebRtcCallMedia::_describe(bool offer, std::optional<CallSdp> remoteOffer)
{
    _description.reset();
    _descriptionError.reset();
    struct Reply {
        std::shared_ptr<Guard> guard;
        bool offer;
    };
    GstPromise *promise = gst_promise_new_with_change_func(
        [](GstPromise *promise, gpointer data) {
            auto *reply = static_cast<Reply *>(data);
            std::optional<QByteArray> text;
            std::optional<QString> error;
            const GstStructure *answer =
                gst_promise_wait(promise) == GST_PROMISE_RESULT_REPLIED ? gst_promise_get_reply(promise) : nullptr;
            GstWebRTCSessionDescription *description = nullptr;
            if (answer)
                gst_structure_get(answer, reply->offer ? "offer" : "answer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION,
                                  &description, nullptr);
            if (description) {
                gchar *sdp = gst_sdp_message_as_text(description->sdp);
                text = QByteArray(sdp);
                g_free(sdp);
                gst_webrtc_session_description_free(description);
            } else {
                GError *gerror = nullptr;
                if (answer && gst_structure_has_field(answer, "error"))
                    gst_structure_get(answer, "error", G_TYPE_ERROR, &gerror, nullptr);
                error = QStringLiteral("No description was made: %1").arg(gerrorText(gerror));
                g_clear_error(&gerror);
            }
            postTo(reply->guard.get(), [text, error](WebRtcCallMedia &media) {
                // On failure the text is empty but present, which ends the wait below; the error
                // beside it then decides the result.
                media._description = text.value_or(QByteArray());
                media._descriptionError = error;
                media._wake();
            });
        },
        new Reply{_guard, offer}, [](gpointer data) { delete static_cast<Reply *>(data); });
    g_signal_emit_by_name(_webrtc, offer ? "create-offer" : "create-answer", nullptr, promise);
    gst_promise_unref(promise);
    const QPointer<WebRtcCallMedia> self(this);
    while (!_description) {
        const bool awake = co_await _nextWake(5s);
        if (!self)
            co_return Error{QStringLiteral("The call ended")};
        if (!awake && !_description)
            co_return Error{_failure.value_or(QStringLiteral("No description was made in time"))};
    }
    if (_descriptionError)
        co_return Error{*_descriptionError};
    QByteArray made = *_description;
    if (remoteOffer) {
        // webrtcbin answers with one codec: the offer's telephone event at
        // that codec's rate goes with it.
        const Result<CallSdp> ours = CallSdp::read(made);
        if (!ours)
            co_return Error{ours.error()};
        // If the answer settled on Opus and the offer had events as 101 at 8000 and 110 at 48000,
        // then 101 is passed over and 110 is added. An offer without events at that rate leaves
        // the answer as it is.
        for (const CallSdpFormat &format : remoteOffer->formats) {
            if (format.encoding == "TELEPHONE-EVENT" && format.clockRate == ours.value().codec.clockRate) {
                made = CallSdp::withTelephoneEvent(made, format.payloadType, format.clockRate);
                break;
            }
        }
    }
    const Status set =
        co_await _setDescription(true, offer ? GST_WEBRTC_SDP_TYPE_OFFER : GST_WEBRTC_SDP_TYPE_ANSWER, made);
    if (!self)
        co_return Error{QStringLiteral("The call ended")};
    if (!set)
        co_return Error{set.error()};
    // Not trickled: the description goes out with every candidate in it.
    const auto started = std::chrono::steady_clock::now();
    // Picks up a gathering that has already ended, for which no further notice would come.
    _connectionChanged();
    while (!_gathered) {
        // Other wakes can end a wait early, so the time left is worked out anew: of a limit of 10
        // s, a wake after 4 s leaves 6 s. When none is left, awake is false and the wait ends in
        // an error.
        const auto left = gatherWait - std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::steady_clock::now() - started);
        const bool awake = left > 0ms && co_await _nextWake(left);
        if (!self)
            co_return Error{QStringLiteral("The call ended")};
        if (!awake && !_gathered)
            co_return Error{_failure.value_or(QStringLiteral("The call's network addresses were not found in time"))};
    }
    // Read back from webrtcbin, because the text made above is older than the candidates.
    const QByteArray description = _localDescription();
    // Gathering can also complete without having found anything, and the far end could not reach
    // such a call.
    if (!description.contains("a=candidate:"))
        co_return Error{_options.relayOnly ? QStringLiteral("The TURN server gave the call no relayed address")
                                           : QStringLiteral("The call found no network address")};
    co_return CallSdp::withDefaultCandidate(description);
}

QByteArray WebRtcCallMedia::_localDescription() const
{
    GstWebRTCSessionDescription *description = nullptr;
    g_object_get(_webrtc, "local-description", &description, nullptr);
    if (!description)
        return {};
    gchar *text = gst_sdp_message_as_text(description->sdp);
    const QByteArray sdp(text);
    g_free(text);
    gst_webrtc_session_description_free(description);
    return sdp;
}

// Works once per object. It leaves _codec unset, and that together with an existing pipeline is
// how applyAnswer knows that an offer is waiting.
QCoro::Task<Result<QByteArray>> WebRtcCallMedia::createOffer()
{
    if (_closed || _pipeline)
        co_return Error{QStringLiteral("The call's audio was already set up")};
    if (const Status built = _build(offerPreferences()); !built)
        co_return Error{built.error()};
    const QPointer<WebRtcCallMedia> self(this);
    Result<QByteArray> offer = co_await _describe(true, std::nullopt);
    // Kept for renegotiate, which turns it into later answers.
    if (self && offer)
        _localSdp = offer.value();
    co_return offer;
}

// Sets up an incoming call in one go: pipeline, the far end's offer, our answer, then the send
// chain. The answer is returned while the connection is still being made; audioStarted or failed
// tells how that went.
QCoro::Task<Result<QByteArray>> WebRtcCallMedia::createAnswer(QByteArray offer)
{
    if (_closed || _pipeline)
        co_return Error{QStringLiteral("The call's audio was already set up")};
    const Result<CallSdp> read = CallSdp::read(offer);
    if (!read)
        co_return Error{read.error()};
    const QPointer<WebRtcCallMedia> self(this);
    {
        QMutexLocker lock(&_guard->mapMutex);
        // Done before the offer reaches webrtcbin, so that the map is complete when the first
        // packets ask for it.
        for (const CallSdpFormat &format : read.value().formats)
            _guard->payloads.insert(format.payloadType, format);
    }
    if (const Status built = _build(answerPreferences(read.value())); !built)
        co_return Error{built.error()};
    // Also set ahead of the offer, because a connection that is up early can then be checked
    // straight away.
    _remoteFingerprint = read.value().fingerprint;
    const Status remote = co_await _setDescription(false, GST_WEBRTC_SDP_TYPE_OFFER, offer);
    if (!self)
        co_return Error{QStringLiteral("The call ended")};
    if (!remote)
        co_return Error{remote.error()};
    Result<QByteArray> answer = co_await _describe(false, read.value());
    if (!self)
        co_return Error{QStringLiteral("The call ended")};
    if (!answer)
        co_return answer;
    const Result<CallSdp> ours = CallSdp::read(answer.value());
    if (!ours)
        co_return Error{ours.error()};
    // Taken from our answer and not from the offer: webrtcbin chose among the offered codecs, and
    // the send chain must use the one it chose.
    _codec = ours.value().codec;
    _localSdp = answer.value();
    _localSetup = ours.value().setup;
    _remoteUfrag = read.value().iceUfrag;
    // A far end that offers sendonly or inactive does not want our sound, so the valve stays shut
    // even after verification.
    _receiving = CallSdp::directionOf(offer) != "sendonly" && CallSdp::directionOf(offer) != "inactive";
    if (const Status chain = _buildSendChain(); !chain)
        co_return Error{chain.error()};
    _awaitConnection();
    co_return answer;
}

// The second half of an outgoing call. It needs createOffer to have run and works once, since it
// sets _codec.
QCoro::Task<Status> WebRtcCallMedia::applyAnswer(QByteArray answer)
{
    if (_closed || !_pipeline || _codec)
        co_return Error{QStringLiteral("The call has no offer waiting for an answer")};
    const Result<CallSdp> read = CallSdp::read(answer);
    if (!read)
        co_return Error{read.error()};
    const QPointer<WebRtcCallMedia> self(this);
    {
        QMutexLocker lock(&_guard->mapMutex);
        for (const CallSdpFormat &format : read.value().formats)
            _guard->payloads.insert(format.payloadType, format);
    }
    _remoteFingerprint = read.value().fingerprint;
    const Status remote = co_await _setDescription(false, GST_WEBRTC_SDP_TYPE_ANSWER, answer);
    if (!self)
        co_return Error{QStringLiteral("The call ended")};
    if (!remote)
        co_return remote;
    // Here the far end has chosen, so its answer names the codec, its payload type and its event
    // type.
    _codec = read.value().codec;
    _remoteUfrag = read.value().iceUfrag;
    // The two ends take opposite DTLS roles: an answer of "active" makes us passive, and otherwise
    // we are active. renegotiate repeats this role in later answers.
    _localSetup = read.value().setup == "active" ? QByteArray("passive") : QByteArray("active");
    _receiving = read.value().direction != "sendonly" && read.value().direction != "inactive";
    if (const Status chain = _buildSendChain(); !chain)
        co_return chain;
    _awaitConnection();
    co_return Status();
}

// Answers a new offer within a running call. The same ICE name means the same transport, and the
// answer is made from our last description without webrtcbin. A new name means new transport
// details, and the offer goes through webrtcbin as in createAnswer. The send chain stays as it is
// in both cases.
QCoro::Task<Result<QByteArray>> WebRtcCallMedia::renegotiate(QByteArray offer)
{
    if (_closed || !_pipeline || !_codec)
        co_return Error{QStringLiteral("The call's audio is not set up")};
    const Result<CallSdp> read = CallSdp::read(offer);
    if (!read)
        co_return Error{read.error()};
    // The certificate was checked against this fingerprint and is not checked again, so a call
    // whose fingerprint changed must not go on as verified.
    if (read.value().fingerprint != _remoteFingerprint)
        co_return Error{QStringLiteral("The far end's fingerprint changed within the call")};
    QByteArray answer;
    if (read.value().iceUfrag == _remoteUfrag) {
        // The same transport: a hold, a resume or a refresh. webrtcbin takes
        // no change of direction, so the answer is ours with the direction
        // that answers the offer's.
        answer = CallSdp::answeringDirection(_localSdp, read.value().direction, _localSetup);
    } else {
        const QPointer<WebRtcCallMedia> self(this);
        const Status remote = co_await _setDescription(false, GST_WEBRTC_SDP_TYPE_OFFER, offer);
        if (!self)
            co_return Error{QStringLiteral("The call ended")};
        if (!remote)
            co_return Error{remote.error()};
        Result<QByteArray> made = co_await _describe(false, read.value());
        if (!self)
            co_return Error{QStringLiteral("The call ended")};
        if (!made)
            co_return made;
        answer = made.value();
        // Stored after success alone, so an offer that failed here is still seen as a new
        // transport when it is repeated.
        _remoteUfrag = read.value().iceUfrag;
    }
    // The next answer builds on this one, so the session version keeps rising from one to the
    // next.
    _localSdp = answer;
    // sendonly or inactive from the far end stops our sending.
    _receiving = read.value().direction != "sendonly" && read.value().direction != "inactive";
    _updateSending();
    co_return answer;
}

QCoro::Task<Status> WebRtcCallMedia::setMuted(bool muted)
{
    if (_closed)
        co_return Error{QStringLiteral("The call ended")};
    // Remembered even when there is no volume element yet; _buildSendChain reads it.
    _muted = muted;
    // Muted, the stream goes on as silence.
    if (_volume)
        g_object_set(_volume, "mute", muted ? TRUE : FALSE, nullptr);
    co_return Status();
}

// Sends one key as a telephone event: a start, 100 ms of tone, a stop and a gap of 60 ms. The task
// ends after the gap, so three keys pressed together take about 480 ms.
QCoro::Task<Status> WebRtcCallMedia::sendDtmf(QChar key)
{
    // The digits stand for themselves, so '7' is 7. Letters and other signs give -1 and are
    // refused.
    const int event = key.isDigit()             ? key.digitValue()
                      : key == QLatin1Char('*') ? 10
                      : key == QLatin1Char('#') ? 11
                                                : -1;
    if (event < 0)
        co_return Error{QStringLiteral("Not a key of the keypad")};
    if (_closed || !_dtmfSource)
        co_return Error{QStringLiteral("The call carries no telephone events")};
    const QPointer<WebRtcCallMedia> self(this);
    // One key at a time, in the order they were pressed.
    while (_dtmfBusy) {
        // After a wake another waiting key may have gone first, so _dtmfBusy is tested again.
        const bool awake = co_await _nextWake(1s);
        if (!self || (!awake && (_closed || _failure)))
            co_return Error{QStringLiteral("The call ended")};
    }
    _dtmfBusy = true;
    const auto signal = [this, event](bool start) {
        GstStructure *structure = gst_structure_new("dtmf-event", "type", G_TYPE_INT, 1, "number", G_TYPE_INT, event,
                                                    "volume", G_TYPE_INT, 10, "start", G_TYPE_BOOLEAN, start, nullptr);
        // Sent to the source's pad, as an event from downstream.
        GstPad *pad = gst_element_get_static_pad(_dtmfSource, "src");
        // Sending takes over the event, and the event its structure, which leaves just the pad to
        // release.
        const gboolean sent = gst_pad_send_event(pad, gst_event_new_custom(GST_EVENT_CUSTOM_UPSTREAM, structure));
        gst_object_unref(pad);
        return sent == TRUE;
    };
    if (!signal(true)) {
        // Frees the turn, so that a waiting key is not held up by this one's failure.
        _dtmfBusy = false;
        _wake();
        co_return Error{QStringLiteral("The key tone was not taken")};
    }
    QTimer pause;
    pause.setSingleShot(true);
    pause.start(100ms);
    co_await pause;
    if (!self)
        co_return Error{QStringLiteral("The call ended")};
    // close() clears _dtmfSource, which signal() uses, so a call closed during the tone gets no
    // stop.
    if (!_closed)
        signal(false);
    // A gap before the next key, so that its start is a new event.
    pause.start(60ms);
    co_await pause;
    if (!self)
        co_return Error{QStringLiteral("The call ended")};
    _dtmfBusy = false;
    _wake();
    co_return Status();
}

// Asks webrtcbin for its statistics and sums them up. A media that is not built or already closed
// gives zero counts. No member is read after the wait, so the object may go away meanwhile.
QCoro::Task<WebRtcStats> WebRtcCallMedia::stats()
{
    WebRtcStats result;
    if (_closed || !_webrtc)
        co_return result;
    auto reply = std::make_shared<QPromise<void>>();
    reply->start();
    // What the reply gathers lives here and not in the object, since it is filled on a GStreamer
    // thread.
    struct Reply {
        std::shared_ptr<QPromise<void>> done;
        std::shared_ptr<WebRtcStats> stats;
        QHash<QByteArray, QString> candidates;
        QByteArray localCandidate;
    };
    auto stats = std::make_shared<WebRtcStats>();
    GstPromise *promise = gst_promise_new_with_change_func(
        [](GstPromise *promise, gpointer data) {
            auto *reply = static_cast<Reply *>(data);
            const GstStructure *all =
                gst_promise_wait(promise) == GST_PROMISE_RESULT_REPLIED ? gst_promise_get_reply(promise) : nullptr;
            if (all) {
                gst_structure_foreach(
                    all,
                    [](GQuark, const GValue *value, gpointer data) -> gboolean {
                        auto *reply = static_cast<Reply *>(data);
                        WebRtcStats *stats = reply->stats.get();
                        // TRUE means "go on with the next entry"; one that is no structure or has
                        // no type is passed over.
                        if (!GST_VALUE_HOLDS_STRUCTURE(value))
                            return TRUE;
                        const GstStructure *entry = gst_value_get_structure(value);
                        GstWebRTCStatsType type{};
                        if (!gst_structure_get(entry, "type", GST_TYPE_WEBRTC_STATS_TYPE, &type, nullptr))
                            return TRUE;
                        guint64 count = 0;
                        if (type == GST_WEBRTC_STATS_OUTBOUND_RTP &&
                            gst_structure_get_uint64(entry, "packets-sent", &count))
                            stats->packetsSent += count;
                        if (type == GST_WEBRTC_STATS_INBOUND_RTP &&
                            gst_structure_get_uint64(entry, "packets-received", &count))
                            stats->packetsReceived += count;
                        // The pair names its local candidate by id; the
                        // candidates' own type labels are not relied on.
                        if (type == GST_WEBRTC_STATS_LOCAL_CANDIDATE || type == GST_WEBRTC_STATS_REMOTE_CANDIDATE) {
                            const gchar *id = gst_structure_get_string(entry, "id");
                            const gchar *kind = gst_structure_get_string(entry, "candidate-type");
                            if (id && kind)
                                reply->candidates.insert(QByteArray(id), QString::fromUtf8(kind));
                        }
                        if (type == GST_WEBRTC_STATS_CANDIDATE_PAIR) {
                            if (const gchar *id = gst_structure_get_string(entry, "local-candidate-id"))
                                reply->localCandidate = QByteArray(id);
                        }
                        return TRUE;
                    },
                    reply);
                // Looked up after the walk, as the pair may come before the candidate it names. An
                // id that was not seen gives an empty text.
                reply->stats->localCandidateType = reply->candidates.value(reply->localCandidate);
            }
            // Done even when webrtcbin gave no statistics, so that the caller gets zeros instead
            // of waiting on.
            reply->done->finish();
        },
        new Reply{reply, stats, {}, {}}, [](gpointer data) { delete static_cast<Reply *>(data); });
    g_signal_emit_by_name(_webrtc, "get-stats", nullptr, promise);
    gst_promise_unref(promise);
    QFuture<void> done = reply->future();
    co_await done;
    co_return *stats;
}

// Ends the call for good and may be called again, as the destructor does. The order matters: cut
// the threads off from the object, wake the waiting coroutines, stop the pipeline, then release
// what was held.
void WebRtcCallMedia::close()
{
    if (_closed)
        return;
    _closed = true;
    {
        // The lock covers just the pointer and is gone before the pipeline stops. Stopping waits
        // for the streaming threads, and one of them may itself be waiting for this lock in
        // postTo; holding it would block both.
        QMutexLocker lock(&_guard->mutex);
        _guard->media = nullptr;
    }
    // With _closed set, the coroutines that wait return an error or false.
    _wake();
    if (_pipeline) {
        // After this the streaming threads have ended, so the probes no longer use the guard's
        // plain pointer.
        gst_element_set_state(_pipeline, GST_STATE_NULL);
        if (_transceiver)
            gst_object_unref(_transceiver);
        if (_sinkPad) {
            // Releasing gives the requested pad back to webrtcbin; our own reference to it is a
            // separate one and goes next.
            gst_element_release_request_pad(_webrtc, _sinkPad);
            gst_object_unref(_sinkPad);
        }
        GstBus *bus = gst_pipeline_get_bus(GST_PIPELINE(_pipeline));
        // Someone else may still hold the bus, and its handler must not keep a pointer to the
        // guard.
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_object_unref(bus);
        gst_object_unref(_pipeline);
    }
    {
        QMutexLocker lock(&_guard->mapMutex);
        // The valve's extra reference is dropped under the lock that protects it, and null is left
        // behind for _verified to find.
        if (_guard->playValve)
            gst_object_unref(std::exchange(_guard->playValve, nullptr));
    }
    // These were owned by the pipeline and are gone with it. Other methods test them for null
    // before use.
    _pipeline = _webrtc = _volume = _sendValve = _dtmfSource = _dtmfFormat = nullptr;
    _sinkPad = nullptr;
    _transceiver = nullptr;
}
