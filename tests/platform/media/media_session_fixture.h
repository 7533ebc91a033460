// Call media sessions for tests: a tone of a set frequency as the
// microphone, an appsink as the speaker, loopback addresses only, and what
// each session reported.
#pragma once

#include "platform/media/webrtc_call_media.h"

#include "finish_task.h"

#include <QCoroTask>
#include <QList>
#include <QTest>
#include <QVector>

#include <gst/app/gstappsink.h>

#include <cmath>
#include <memory>
#include <optional>

// The power of one frequency in the samples (Goertzel).
inline double tonePower(const QVector<qint16> &samples, double frequency, int rate)
{
    if (samples.isEmpty())
        return 0;
    const double coefficient = 2 * std::cos(2 * M_PI * frequency / rate);
    double previous = 0;
    double before = 0;
    for (qint16 sample : samples) {
        const double current = sample / 32768.0 + coefficient * previous - before;
        before = previous;
        previous = current;
    }
    return (previous * previous + before * before - coefficient * previous * before) / samples.size();
}

// How far the frequency stands out from its neighbours: the tone's power
// over the strongest of the others.
inline double toneRatio(const QVector<qint16> &samples, double frequency, int rate)
{
    double strongest = 1e-12;
    for (double other : {frequency * 0.5, frequency * 0.75, frequency * 1.35, frequency * 1.7, 3000.0})
        strongest = std::max(strongest, tonePower(samples, other, rate));
    return tonePower(samples, frequency, rate) / strongest;
}

struct MediaSession {
    static constexpr int rate = 16000;

    explicit MediaSession(double frequency, WebRtcMediaOptions options = {})
    {
        sink = gst_element_factory_make("appsink", nullptr);
        gst_object_ref(sink);
        GstCaps *caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "rate", G_TYPE_INT, rate,
                                            "channels", G_TYPE_INT, 1, nullptr);
        g_object_set(sink, "caps", caps, "sync", FALSE, "max-buffers", 400u, "drop", TRUE, nullptr);
        gst_caps_unref(caps);
        options.capture = [frequency] {
            GstElement *tone = gst_element_factory_make("audiotestsrc", nullptr);
            g_object_set(tone, "freq", frequency, "volume", 0.5, "is-live", TRUE, nullptr);
            return tone;
        };
        GstElement *speaker = sink;
        options.playback = [speaker] { return GST_ELEMENT(gst_object_ref(speaker)); };
        if (options.localAddresses.isEmpty())
            options.localAddresses = {QStringLiteral("127.0.0.1")};
        media = std::make_unique<WebRtcCallMedia>(std::move(options));
        QObject::connect(media.get(), &CallMedia::audioStarted, [this] { ++started; });
        QObject::connect(media.get(), &CallMedia::failed, [this](const QString &reason) { failures.append(reason); });
        QObject::connect(media.get(), &WebRtcCallMedia::dtmfReceived, [this](int event) { events.append(event); });
    }
    ~MediaSession()
    {
        media.reset();
        gst_object_unref(sink);
    }

    // What the speaker played over the next stretch.
    QVector<qint16> listen(int milliseconds)
    {
        drain();
        QVector<qint16> heard;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < milliseconds) {
            QTest::qWait(20);
            heard += drain();
        }
        return heard;
    }

    QVector<qint16> drain()
    {
        QVector<qint16> samples;
        while (GstSample *sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 0)) {
            GstBuffer *buffer = gst_sample_get_buffer(sample);
            GstMapInfo map;
            if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
                const auto *data = reinterpret_cast<const qint16 *>(map.data);
                samples.append(QVector<qint16>(data, data + map.size / 2));
                gst_buffer_unmap(buffer, &map);
            }
            gst_sample_unref(sample);
        }
        return samples;
    }

    WebRtcStats stats() { return finish(media->stats()); }

    GstElement *sink = nullptr;
    std::unique_ptr<WebRtcCallMedia> media;
    int started = 0;
    QStringList failures;
    QList<int> events;
};

// Whether the speaker played the tone over the next 700 ms.
inline bool heardTone(MediaSession &session, double frequency)
{
    const QVector<qint16> heard = session.listen(700);
    const double ratio = toneRatio(heard, frequency, MediaSession::rate);
    if (ratio < 20)
        qWarning() << "tone" << frequency << "ratio" << ratio << "over" << heard.size() << "samples";
    return heard.size() > MediaSession::rate / 4 && ratio >= 20;
}

// Offer from the caller, answer from the callee, the answer back.
inline bool connectSessions(MediaSession &caller, MediaSession &callee, QByteArray *answerOut = nullptr)
{
    const Result<QByteArray> offer = finish(caller.media->createOffer());
    if (!offer) {
        qWarning().noquote() << "offer:" << offer.error();
        return false;
    }
    const Result<QByteArray> answer = finish(callee.media->createAnswer(offer.value()));
    if (!answer) {
        qWarning().noquote() << "answer:" << answer.error();
        return false;
    }
    if (answerOut)
        *answerOut = answer.value();
    const Status applied = finish(caller.media->applyAnswer(answer.value()));
    if (!applied)
        qWarning().noquote() << "apply:" << applied.error();
    return applied.ok();
}

// The SDP with the lines the filter keeps, each line changed by it.
template <typename Edit> QByteArray editSdp(const QByteArray &sdp, Edit edit)
{
    QByteArray out;
    for (QByteArray line : sdp.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        if (const std::optional<QByteArray> kept = edit(line))
            out += *kept + "\r\n";
    }
    return out;
}
