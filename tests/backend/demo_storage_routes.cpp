/*
 * Answers requests for stored pictures and takes in uploads, all from memory. The portraits are
 * drawn and encoded once, while the routes are installed, and each GET handler keeps its own copy
 * of the bytes. An upload adds a GET route to the same server at run time, and its answer carries
 * the URL of that route, so the client can fetch the file straight away.
 */
#include "demo_backend.h"
#include "demo_delivery_routes.h"

#include <QBuffer>
#include <QImage>
#include <QMimeDatabase>
#include <QPainter>

namespace {

// A round-friendly portrait placeholder: a soft two-tone gradient with a head and shoulders.
QByteArray portrait(QColor top, QColor bottom)
{
    QImage image(96, 96, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The gradient runs from y 0 to y 96, the full height, so the colour changes from top to
    // bottom only.
    QLinearGradient background(0, 0, 0, 96);
    background.setColorAt(0, top);
    background.setColorAt(1, bottom);
    painter.fillRect(image.rect(), background);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 210));
    painter.drawEllipse(QPointF(48, 38), 17, 17);
    // The circle spans y 62 to 122, but the image ends at 96, so only its upper part shows, as
    // shoulders. The head above ends at y 55, which leaves a gap of 7 pixels.
    painter.drawEllipse(QRectF(18, 62, 60, 60));
    // Painting must be finished before the image is encoded; the painter would otherwise stay
    // active until the function returns.
    painter.end();
    return pngBytes(image);
}

} // namespace

QString safeBaseName(const QByteArray &fileName)
{
    QString name = QString::fromUtf8(fileName);
    // Cuts at the last separator of either kind, so "C:\docs\plan.pdf" gives "plan.pdf". With no
    // separator both searches give -1, and mid(0) keeps the whole name. Trimming comes first so
    // that a name of blanks counts as empty below.
    name = name.mid(std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\')) + 1).trimmed();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("upload");
    return name;
}

// Returns the first part with this name, or null. The pointer leads into the request, so it must
// not be kept longer than the request.
const MultipartPart *partNamed(const RecordedRequest &request, const QByteArray &name)
{
    for (const MultipartPart &part : request.parts) {
        if (part.name == name)
            return &part;
    }
    return nullptr;
}

QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void DemoBackend::_installStorageRoutes()
{
    // The demo employees' pictures under the file storage.
    const QList<QPair<QString, QPair<QColor, QColor>>> pictures = {
        {QStringLiteral("avatars/dana.png"), {QColor(0x67, 0x58, 0xEA), QColor(0x1B, 0x16, 0x42)}},
        {QStringLiteral("avatars/sam.png"), {QColor(0x26, 0xA6, 0x9A), QColor(0x00, 0x4D, 0x40)}},
        {QStringLiteral("avatars/omar.png"), {QColor(0xF5, 0x7C, 0x00), QColor(0x6D, 0x2E, 0x00)}},
        {QStringLiteral("avatars/akeller.png"), {QColor(0x42, 0xA5, 0xF5), QColor(0x0D, 0x47, 0xA1)}},
        {QStringLiteral("avatars/btremblay.png"), {QColor(0xAB, 0x47, 0xBC), QColor(0x4A, 0x14, 0x8C)}},
    };
    for (const auto &[path, colours] : pictures) {
        // Captured by value below, since this local is gone when the requests arrive.
        const QByteArray png = portrait(colours.first, colours.second);
        _server.route("GET", QStringLiteral("/storage/") + path,
                      [png](const RecordedRequest &) { return ScriptedAnswer::text(200, png, "image/png"); });
    }
    installDeliveryDemo(_server, _models);
    // The picture of an employee note.
    const QByteArray whiteboard = whiteboardPicture();
    _server.route("GET", QStringLiteral("/storage/notes/whiteboard.png"),
                  [whiteboard](const RecordedRequest &) { return ScriptedAnswer::text(200, whiteboard, "image/png"); });
}

void DemoBackend::_installUploadRoutes()
{
    // Stores the "file" part under "uploads/" and its base name, then serves it from storage.
    const auto store = [this](const RecordedRequest &request) -> std::optional<QPair<QString, MultipartPart>> {
        const MultipartPart *part = partNamed(request, "file");
        if (!part)
            return std::nullopt;
        // Only the base name is kept, so uploads of "a/plan.pdf" and "b/plan.pdf" share one path.
        const QString path = QStringLiteral("uploads/") + safeBaseName(part->fileName);
        const QByteArray type =
            part->contentType.isEmpty() ? QByteArray("application/octet-stream") : part->contentType;
        // The handler outlives the request, so it takes copies of the data and the type, not the
        // part pointer.
        _server.route("GET", QStringLiteral("/storage/") + path, [data = part->data, type](const RecordedRequest &) {
            return ScriptedAnswer::text(200, data, type);
        });
        return QPair<QString, MultipartPart>(path, *part);
    };
    const auto missing = [] { return ScriptedAnswer::jsonText(422, R"({"message":"The file field is required."})"); };

    _server.route("POST", QStringLiteral("/api/upload-file"), [this, store, missing](const RecordedRequest &request) {
        const auto stored = store(request);
        if (!stored)
            return missing();
        // Worked out from the name and the content, so it can differ from the type the client
        // declared, which is the one the GET route sends.
        const QString mimeType = QMimeDatabase().mimeTypeForFileNameAndData(stored->first, stored->second.data).name();
        // "storage/" is appended directly, so the base URL has to end in a slash.
        return ScriptedAnswer::json(
            200, Json::Object{{"file", Json::fromQString(stored->first)},
                              {"size", std::int64_t(stored->second.data.size())},
                              {"mime_type", Json::fromQString(mimeType)},
                              {"fileUrl", Json::fromQString(_server.baseUrl().toString() + QStringLiteral("storage/") +
                                                            stored->first)}});
    });
    // Voice recordings also arrive in the part named "file" and are stored the same way; only the
    // answer is shorter.
    _server.route("POST", QStringLiteral("/api/uploadVoice"), [this, store, missing](const RecordedRequest &request) {
        const auto stored = store(request);
        if (!stored)
            return missing();
        return ScriptedAnswer::json(
            200, Json::Object{{"fileUrl", Json::fromQString(_server.baseUrl().toString() + QStringLiteral("storage/") +
                                                            stored->first)}});
    });
}
