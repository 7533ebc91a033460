#include "demo_backend.h"
#include "wave_file.h"

#include <QtEndian>

#include <cmath>
#include <numbers>

namespace {

constexpr int voiceRate = 8000;

void appendLittleEndian(QByteArray &bytes, quint32 value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
}

// A few seconds that sound like a short spoken phrase: voiced syllables of
// changing pitch with pauses between words.
QByteArray handoverNote()
{
    struct Syllable {
        int ms;
        double pitch;
        int pauseMs;
    };
    const QList<Syllable> phrase = {{180, 190, 40}, {220, 170, 160}, {160, 210, 30}, {260, 180, 220},
                                    {200, 200, 40}, {240, 160, 180}, {180, 220, 40}, {300, 150, 120},
                                    {170, 205, 30}, {330, 140, 400}};
    QList<qint16> samples;
    for (const Syllable &syllable : phrase) {
        const int count = voiceRate * syllable.ms / 1000;
        for (int i = 0; i < count; ++i) {
            const double t = double(i) / voiceRate;
            const double envelope = std::sin(std::numbers::pi * i / count);
            const double glide = syllable.pitch * (1.0 - 0.15 * double(i) / count);
            double voice = 0;
            for (int harmonic = 1; harmonic <= 4; ++harmonic)
                voice += std::sin(2 * std::numbers::pi * glide * harmonic * t) / harmonic;
            samples.append(qint16(6000 * envelope * voice / 2));
        }
        samples.append(QList<qint16>(voiceRate * syllable.pauseMs / 1000, 0));
    }
    return waveFile(samples, voiceRate);
}

} // namespace

QByteArray waveFile(const QList<qint16> &samples, int sampleRate)
{
    const quint32 dataSize = quint32(samples.size() * 2);
    QByteArray bytes = "RIFF";
    appendLittleEndian(bytes, 36 + dataSize, 4);
    bytes += "WAVEfmt ";
    appendLittleEndian(bytes, 16, 4);
    appendLittleEndian(bytes, 1, 2); // PCM
    appendLittleEndian(bytes, 1, 2); // mono
    appendLittleEndian(bytes, quint32(sampleRate), 4);
    appendLittleEndian(bytes, quint32(sampleRate * 2), 4);
    appendLittleEndian(bytes, 2, 2);
    appendLittleEndian(bytes, 16, 2);
    bytes += "data";
    appendLittleEndian(bytes, dataSize, 4);
    for (qint16 sample : samples)
        appendLittleEndian(bytes, quint16(sample), 2);
    return bytes;
}

QByteArray toneWave(std::chrono::milliseconds length, double frequency, int sampleRate)
{
    const qsizetype count = qsizetype(sampleRate * length.count() / 1000);
    QList<qint16> samples(count);
    for (qsizetype i = 0; i < count; ++i)
        samples[i] = qint16(4000 * std::sin(2 * std::numbers::pi * frequency * double(i) / sampleRate));
    return waveFile(samples, sampleRate);
}

void DemoBackend::_installChatRoutes()
{
    // The voice note of the demo chat messages, made at start.
    const QByteArray handover = handoverNote();
    _server.route("GET", QStringLiteral("/storage/chat/audio/handover.wav"),
                  [handover](const RecordedRequest &) { return ScriptedAnswer::text(200, handover, "audio/wav"); });

    // A lead note with a voice note answers with the audio as a Base64 data URI.
    const QByteArray dataUri = "data:audio/wav;base64," + handover.toBase64();
    const Json::Array notes = _models.value(QStringLiteral("LeadsNote"));
    for (const Json::Value &row : notes) {
        if (!row.is_object() || Json::text(row.get_object(), "voice_note").isEmpty())
            continue;
        const QString id = Json::text(row.get_object(), "id", QString::number(Json::integer(row.get_object(), "id")));
        _server.route(
            "GET", QStringLiteral("/api/lead-notes/%1/voice-note").arg(id), [dataUri](const RecordedRequest &request) {
                if (!request.header("Authorization").startsWith("Bearer demo-"))
                    return ScriptedAnswer::jsonText(401, R"({"message":"Unauthenticated."})");
                return ScriptedAnswer::json(
                    200, Json::Object{{"data", std::string_view(dataUri.constData(), size_t(dataUri.size()))}});
            });
    }
}
