/*
 * Makes the files the demo chat messages link to and serves them under "/storage/". The voice
 * note, the pictures and the PDF are generated in memory when the routes are installed, and each
 * route then answers with its own copy. The picture and document paths come from DemoChatServer,
 * so the links in its messages and the routes here agree. The wave functions are also open to
 * other code that needs a sound file.
 */
#include "demo_backend.h"
#include "demo_chat_server.h"
#include "wave_file.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QtEndian>

#include <cmath>
#include <numbers>

namespace {

constexpr int voiceRate = 8000;

void appendLittleEndian(QByteArray &bytes, quint32 value, int size)
{
    // Writes the lowest byte first, whatever the byte order of the machine: 8000 (0x1F40) in 4
    // bytes becomes 40 1F 00 00.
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
    // The syllables add up to 2240 ms and the pauses to 1260 ms, so the note lasts 3.5 seconds, or
    // 28000 samples.
    const QList<Syllable> phrase = {{180, 190, 40}, {220, 170, 160}, {160, 210, 30}, {260, 180, 220},
                                    {200, 200, 40}, {240, 160, 180}, {180, 220, 40}, {300, 150, 120},
                                    {170, 205, 30}, {330, 140, 400}};
    QList<qint16> samples;
    for (const Syllable &syllable : phrase) {
        // At 8000 samples a second, a syllable of 180 ms has 1440 samples.
        const int count = voiceRate * syllable.ms / 1000;
        for (int i = 0; i < count; ++i) {
            const double t = double(i) / voiceRate;
            // Half a sine wave: the volume rises from 0 and falls back to about 0, so a syllable
            // starts and ends without a click.
            const double envelope = std::sin(std::numbers::pi * i / count);
            const double glide = syllable.pitch * (1.0 - 0.15 * double(i) / count);
            double voice = 0;
            for (int harmonic = 1; harmonic <= 4; ++harmonic)
                voice += std::sin(2 * std::numbers::pi * glide * harmonic * t) / harmonic;
            // The four harmonics add up to at most 1 + 1/2 + 1/3 + 1/4, about 2.08, so a sample
            // stays below 6250 and fits in 16 bits.
            samples.append(qint16(6000 * envelope * voice / 2));
        }
        samples.append(QList<qint16>(voiceRate * syllable.pauseMs / 1000, 0));
    }
    return waveFile(samples, voiceRate);
}

// A photo-like picture without text: a sky, the ground and a few shapes, varied by index.
QByteArray chatPhoto(int index)
{
    QImage image(640, 480, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Steps the hue by 47 degrees per picture, so neighbouring indexes look clearly different; the
    // remainder keeps it in the range fromHsv accepts.
    const int hue = (index * 47) % 360;
    QLinearGradient sky(0, 0, 0, 300);
    sky.setColorAt(0, QColor::fromHsv(hue, 90, 250));
    sky.setColorAt(1, QColor::fromHsv((hue + 30) % 360, 40, 255));
    painter.fillRect(0, 0, 640, 300, sky);
    painter.fillRect(0, 300, 640, 180, QColor::fromHsv((hue + 180) % 360, 70, 150));
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 4; ++i) {
        painter.setBrush(QColor::fromHsv((hue + 60 * i) % 360, 150, 200));
        // The top edge is at 200, 170 or 140 depending on the index, so the row of shapes differs
        // between pictures as well.
        painter.drawRoundedRect(QRectF(60 + 140 * i, 200 - 30 * ((i + index) % 3), 100, 160), 10, 10);
    }
    painter.setBrush(QColor(255, 240, 180));
    painter.drawEllipse(QPointF(540, 80), 36, 36);
    // Painting must be finished before the image is encoded.
    painter.end();
    return pngBytes(image);
}

// A one-page PDF of a few lines in Helvetica.
QByteArray simplePdf(const QList<QByteArray> &lines)
{
    // Starts near the top left of the page, and each T* moves 28 points down: the baselines are at
    // 720, 692, 664 and so on. The lines are put between parentheses unescaped, so they must not
    // contain parentheses or backslashes.
    QByteArray content = "BT /F1 20 Tf 72 720 Td 28 TL";
    for (const QByteArray &line : lines)
        content += " (" + line + ") Tj T*";
    content += " ET";
    // An object's number is its position here plus one, and references such as "5 0 R" rely on
    // that, so the order must not change.
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> >> "
        "/Contents 5 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // The cross-reference table needs the byte position of each object, taken before the
        // object is appended.
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // Every entry must be exactly 20 bytes long, which is why the offset is padded to 10 digits
    // and a space stands before the line break.
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace

QByteArray waveFile(const QList<qint16> &samples, int sampleRate)
{
    const quint32 dataSize = quint32(samples.size() * 2);
    QByteArray bytes = "RIFF";
    // The RIFF size counts what follows this field: 36 bytes of header and the samples. The voice
    // note's 28000 samples give 56000 data bytes, a size of 56036 and a file of 56044 bytes.
    appendLittleEndian(bytes, 36 + dataSize, 4);
    bytes += "WAVEfmt ";
    appendLittleEndian(bytes, 16, 4);
    appendLittleEndian(bytes, 1, 2); // PCM
    appendLittleEndian(bytes, 1, 2); // mono
    appendLittleEndian(bytes, quint32(sampleRate), 4);
    // Bytes per second, then bytes per sample and bits per sample. All three follow from 16-bit
    // mono, so they change together with the sample format.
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
    // Rounds down to whole samples: 250 ms at 8000 Hz gives 2000.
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
    // This path is written out here and must stay equal to the one DemoChatServer::voiceNotePath
    // gives.
    _server.route("GET", QStringLiteral("/storage/chat/audio/handover.wav"),
                  [handover](const RecordedRequest &) { return ScriptedAnswer::text(200, handover, "audio/wav"); });

    // The pictures and the document of the demo chat messages.
    const QStringList photos = DemoChatServer::photoPaths();
    for (qsizetype i = 0; i < photos.size(); ++i) {
        const QByteArray png = chatPhoto(int(i));
        _server.route("GET", QStringLiteral("/storage/") + photos[i],
                      [png](const RecordedRequest &) { return ScriptedAnswer::text(200, png, "image/png"); });
    }
    const QByteArray quote = simplePdf({"Northwind Services - Quote Q-2041", "Maple Leaf Logistics",
                                        "2 workstations with USB-C docks and two screens each", "Total: CAD 6,480.00"});
    _server.route("GET", QStringLiteral("/storage/") + DemoChatServer::documentPath(),
                  [quote](const RecordedRequest &) { return ScriptedAnswer::text(200, quote, "application/pdf"); });
}
