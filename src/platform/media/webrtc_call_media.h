#pragma once

#include "platform/media/call_sdp.h"
#include "platform/sip/call_media.h"

#include <QList>
#include <QPromise>
#include <QStringList>

#include <gst/gst.h>

#include <functional>
#include <memory>
#include <optional>

typedef struct _GstWebRTCRTPTransceiver GstWebRTCRTPTransceiver;
typedef struct _GstWebRTCICE GstWebRTCICE;

// Where a call's audio comes from and goes to, and how it reaches the far end.
struct WebRtcMediaOptions {
    QList<SipIceServer> iceServers; // only TURN entries are used
    // Each makes a new element; null: the system's default device.
    std::function<GstElement *()> capture;
    std::function<GstElement *()> playback;
    // The addresses ICE gathers on; empty: every interface.
    QStringList localAddresses;
    // Only relayed candidate pairs.
    bool relayOnly = false;
};

struct WebRtcStats {
    quint64 packetsSent = 0;
    quint64 packetsReceived = 0;
    // "host", "srflx", "prflx" or "relay"; empty before a pair is selected.
    QString localCandidateType;
};

// The audio of one call on GStreamer's webrtcbin: one audio m-line with
// Opus/48000/2 and PCMU/8000 and a telephone event at each rate, offers and
// answers taken once ICE gathering completes. The far end's DTLS certificate
// must match its SDP fingerprint before any audio is sent or played.
// Lives on the thread that made it; GStreamer's threads only post to it.
class WebRtcCallMedia final : public CallMedia {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds gatherWait{15000};
    // From both descriptions to a checked secure connection.
    static constexpr std::chrono::milliseconds connectWait{15000};
    // From the audio starting to the first sound of the microphone.
    static constexpr std::chrono::milliseconds captureWait{5000};

    explicit WebRtcCallMedia(WebRtcMediaOptions options, QObject *parent = nullptr);
    ~WebRtcCallMedia() override;

    // Loads GStreamer once per process; fails when it or webrtcbin is missing.
    static Status initialize();
    // The turn:/turns: address with the user and credential percent-encoded
    // in it, as webrtcbin takes it; none for another scheme. A secret: never log it.
    static std::optional<QByteArray> turnUri(const SipIceServer &server);

    QCoro::Task<Result<QByteArray>> createOffer() override;
    QCoro::Task<Result<QByteArray>> createAnswer(QByteArray offer) override;
    QCoro::Task<Status> applyAnswer(QByteArray answer) override;
    QCoro::Task<Result<QByteArray>> renegotiate(QByteArray offer) override;
    QCoro::Task<Status> setMuted(bool muted) override;
    QCoro::Task<Status> sendDtmf(QChar key) override;
    void close() override;
    // NoAudioDevice when a microphone or speaker could not be opened.
    SipCallFailure::Reason failureReason() const override;

    QCoro::Task<WebRtcStats> stats();
    // Whether the call's ICE agent would ask routers on the network to open
    // ports (UPnP); none before the call's pipeline is made.
    std::optional<bool> iceAgentUsesUpnp() const;
    // The codec the answer chose; none before it.
    std::optional<CallSdpCodec> codec() const { return _codec; }

signals:
    // A telephone event the far end sent: 0–9, 10 "*", 11 "#", …
    void dtmfReceived(int event);

private:
    struct Guard;

    // The libnice agent behind webrtcbin's ICE object, referenced; null when it has none.
    static GObject *_niceAgent(GstWebRTCICE *ice);
    Status _build(GstCaps *preferences);
    Status _buildSendChain();
    GstElement *_capture();
    GstElement *_playback();
    void _fail(const QString &reason);
    // Wakes every waiting operation.
    void _wake();
    // Waits for the next wake; false when the media closed or failed meanwhile.
    QCoro::Task<bool> _nextWake(std::chrono::milliseconds timeout);
    QCoro::Task<Status> _setDescription(bool local, int type, QByteArray text);
    // Makes and sets our description; an answer to the offer given.
    QCoro::Task<Result<QByteArray>> _describe(bool offer, std::optional<CallSdp> remoteOffer);
    QByteArray _localDescription() const;
    // Fails the call unless it connects within connectWait.
    void _awaitConnection();
    void _connectionChanged();
    void _verified();
    void _updateSending();
    void _decodedAudio();

    // On GStreamer's threads.
    static void _onPadAdded(GstElement *webrtc, GstPad *pad, gpointer data);
    static void _onNewPayload(GstElement *demux, guint pt, GstPad *pad, gpointer data);
    static GstCaps *_onRequestPtMap(GstElement *demux, guint pt, gpointer data);
    static GstBusSyncReply _onBusMessage(GstBus *bus, GstMessage *message, gpointer data);
    static void _onStateNotify(GObject *object, GParamSpec *changed, gpointer data);

    WebRtcMediaOptions _options;
    std::shared_ptr<Guard> _guard;
    GstElement *_pipeline = nullptr;
    GstElement *_webrtc = nullptr;
    GstPad *_sinkPad = nullptr;
    GstWebRTCRTPTransceiver *_transceiver = nullptr;
    GstElement *_volume = nullptr;
    GstElement *_sendValve = nullptr;
    GstElement *_dtmfSource = nullptr;
    GstElement *_dtmfFormat = nullptr;
    std::optional<CallSdpCodec> _codec;
    std::optional<CallSdpFingerprint> _remoteFingerprint;
    QByteArray _remoteUfrag;
    QByteArray _localSdp;   // our last description
    QByteArray _localSetup; // our DTLS role once negotiated
    QList<std::shared_ptr<QPromise<void>>> _waiters;
    std::optional<QString> _failure;
    bool _closed = false;
    bool _gathered = false;
    bool _verifiedPeer = false;
    bool _receiving = true; // the far end lets us send
    bool _audioSeen = false;
    bool _audioReported = false;
    bool _muted = false;
    bool _dtmfBusy = false;
    // Results of the description promises, on this thread.
    std::optional<QByteArray> _description;
    std::optional<QString> _descriptionError;
    bool _descriptionSet = false;
};
