// What the demo's ticket details show: the attachments of a few tickets,
// served from storage (pictures, a video path and small PDF documents), and
// notes on several tickets a few hours after each was opened. New notes come
// through the generic create and reach the stored notes pages by the
// registry refresh.
#include "demo_backend.h"
#include "shared/utilities/date_text.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

namespace {

// A picture drawn as a photo of a device would look: a lit room, a device
// body with a panel and a tray.
QByteArray devicePhoto(QSize size, QColor wall, QColor body)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient light(0, 0, 0, size.height());
    light.setColorAt(0, wall.lighter(140));
    light.setColorAt(1, wall);
    painter.fillRect(image.rect(), light);
    painter.fillRect(QRect(0, size.height() * 3 / 4, size.width(), size.height() / 4), wall.darker(160));
    const QRectF device(size.width() * 0.2, size.height() * 0.3, size.width() * 0.6, size.height() * 0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(body);
    painter.drawRoundedRect(device, 18, 18);
    painter.setBrush(body.darker(150));
    painter.drawRoundedRect(
        device.adjusted(device.width() * 0.1, device.height() * 0.55, -device.width() * 0.1, -device.height() * 0.15),
        8, 8);
    painter.setBrush(QColor(0x26, 0xA6, 0x9A));
    painter.drawRoundedRect(QRectF(device.right() - device.width() * 0.3, device.top() + device.height() * 0.12,
                                   device.width() * 0.2, device.height() * 0.2),
                            6, 6);
    painter.setBrush(QColor(0xEF, 0x44, 0x44));
    painter.drawEllipse(QPointF(device.left() + device.width() * 0.12, device.top() + device.height() * 0.2),
                        size.height() * 0.025, size.height() * 0.025);
    painter.end();
    return pngBytes(image);
}

struct SeedNote {
    std::int64_t ticket;
    int hoursAfter; // after the ticket was opened
    const char *html;
};

const SeedNote seedNotes[] = {
    {1201, 1, "<p>Checked the printer: the network card shows <b>no link</b>.</p>"},
    {1201, 3, "<p>Replaced the patch cable at port <b>3F-12</b>; the printer is back online.</p>"},
    {1201, 26, "<p>Maria confirmed printing works from her laptop. Waiting one more day before closing.</p>"},
    {1204, 1, "<p>The tunnel drops when the key is renegotiated: see the attached client log.</p>"},
    {1204, 2, "<p>Raised the rekey interval to <i>8 hours</i> on the gateway for a test.</p>"},
    {1207, 2, "<p>The MX record of <code>harbordental.example</code> points at the old mail host.</p>"},
    {1211, 1, "<p>The print head is dry; a new ribbon is on order.</p>"},
};

} // namespace

void DemoBackend::_installTicketDetailRoutes()
{
    struct Stored {
        QString path;
        QByteArray bytes;
        QByteArray type;
    };
    const QByteArray printerLog =
        documentPdf(QStringLiteral("Printer 3F event log"),
                    {QStringLiteral("08:55  Link down on port 1"), QStringLiteral("08:55  Print queue paused"),
                     QStringLiteral("11:40  Link up at 100 Mb/s"), QStringLiteral("11:41  Print queue resumed")});
    const QByteArray vpnLog = documentPdf(QStringLiteral("VPN client log"),
                                          {QStringLiteral("07:40  Tunnel up"), QStringLiteral("08:40  Rekey requested"),
                                           QStringLiteral("08:40  Tunnel down: rekey timed out")});
    const QList<Stored> stored = {
        {QStringLiteral("tickets/1201/printer-panel.png"),
         devicePhoto(QSize(960, 640), QColor(0xB0, 0xBE, 0xC5), QColor(0xEC, 0xEF, 0xF1)), "image/png"},
        {QStringLiteral("tickets/1201/printer-tray.png"),
         devicePhoto(QSize(640, 800), QColor(0xD7, 0xCC, 0xC8), QColor(0x42, 0x42, 0x42)), "image/png"},
        // Nothing plays video on the desktop; the path only has to exist.
        {QStringLiteral("tickets/1201/printer-noise.mp4"), QByteArray(2048, '\0'), "video/mp4"},
        {QStringLiteral("tickets/1201/printer-log.pdf"), printerLog, "application/pdf"},
        {QStringLiteral("tickets/1204/vpn client log.pdf"), vpnLog, "application/pdf"},
        {QStringLiteral("tickets/1211/label-printer.png"),
         devicePhoto(QSize(800, 600), QColor(0xC5, 0xCA, 0xE9), QColor(0xFF, 0xF8, 0xE1)), "image/png"},
    };
    for (const Stored &file : stored) {
        _server.route("GET", QStringLiteral("/storage/") + file.path,
                      [bytes = file.bytes, type = file.type](const RecordedRequest &) {
                          return ScriptedAnswer::text(200, bytes, type);
                      });
    }
    const auto document = [](const QString &path, const QByteArray &bytes) {
        return Json::Object{
            {"file", Json::fromQString(path)}, {"size", std::int64_t(bytes.size())}, {"mime_type", "application/pdf"}};
    };
    QHash<std::int64_t, Json::Object> attachments;
    attachments[1201] =
        Json::Object{{"images", Json::Array{"tickets/1201/printer-panel.png", "tickets/1201/printer-tray.png"}},
                     {"video", Json::Array{"tickets/1201/printer-noise.mp4"}},
                     {"files", Json::Array{document(QStringLiteral("tickets/1201/printer-log.pdf"), printerLog)}}};
    attachments[1204] =
        Json::Object{{"files", Json::Array{document(QStringLiteral("tickets/1204/vpn client log.pdf"), vpnLog)}}};
    attachments[1211] = Json::Object{{"images", Json::Array{"tickets/1211/label-printer.png"}}};

    QHash<std::int64_t, QDateTime> opened;
    for (Json::Value &row : rows(QStringLiteral("Ticket"))) {
        Json::Object *ticket = row.if_object();
        if (!ticket)
            continue;
        const std::int64_t id = Json::integer(*ticket, "id");
        for (const auto &field : attachments.value(id))
            (*ticket)[field.key()] = field.value();
        if (const std::optional<DateTimeValue> at = DateText::parse(Json::text(*ticket, "created_at")))
            opened.insert(id, at->dateTime);
    }

    // Notes a few hours after their ticket was opened, never later than now.
    Json::Array &notes = rows(QStringLiteral("TicketNote"));
    std::int64_t nextId = 4101;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const SeedNote &seed : seedNotes) {
        if (!opened.contains(seed.ticket))
            continue;
        const QDateTime at = std::min(opened.value(seed.ticket).addSecs(qint64(seed.hoursAfter) * 3600), now);
        notes.push_back(Json::Object{
            {"id", nextId++},
            {"ticket_id", seed.ticket},
            {"notes", seed.html},
            {"created_at", Json::fromQString(DateText::format(at, u"yyyy-MM-dd'T'HH:mm:ss.SSSSSS'Z'", DateZone::Utc))},
        });
    }
}

QByteArray documentPdf(const QString &title, const QStringList &lines)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&out);
        pdf.setTitle(title);
        pdf.setCreator(QStringLiteral("Orvane demo"));
        pdf.setPageSize(QPageSize(QPageSize::A5));
        pdf.setResolution(72);
        QPainter painter(&pdf);
        painter.fillRect(QRect(0, 0, 420, 60), QColor(0x1B, 0x16, 0x42));
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            painter.setPen(Qt::white);
            painter.drawText(QRect(24, 15, 372, 30), Qt::AlignVCenter, title);
            painter.setPen(Qt::black);
            int y = 90;
            for (const QString &line : lines) {
                painter.drawText(QRect(24, y, 372, 20), Qt::AlignVCenter, line);
                y += 26;
            }
        }
    }
    return out.data();
}
