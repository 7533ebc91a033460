// The demo's shift clock and the organisation's logo under the file storage.
#include "demo_backend.h"

#include <QImage>
#include <QPainter>

#include <memory>

namespace {

// The server's view of the signed-in employee's working day.
struct ShiftClock {
    bool onShift = false;
    bool onBreak = false;

    // Each flag greys out one action, so true means the action is refused. A fresh clock gives
    // false, true, true, true and leaves just the start of a shift open; during a break just its
    // end is open.
    Json::Object status() const
    {
        return {{"start_shift_disabled", onShift},
                {"start_break_disabled", !onShift || onBreak},
                {"end_break_disabled", !onBreak},
                {"end_shift_disabled", !onShift || onBreak}};
    }
};

ScriptedAnswer message(int status, const char *text)
{
    return ScriptedAnswer::json(status, Json::Object{{"message", text}});
}

QByteArray logoPng()
{
    QImage image(128, 128, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so the corners outside the rounded square need this
    // clearing to come out transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xF9, 0xFA, 0xFB));
    painter.drawRoundedRect(QRectF(0, 0, 128, 128), 28, 28);
    painter.setBrush(QColor(0x67, 0x58, 0xEA));
    painter.drawPolygon(QPolygonF({QPointF(64, 18), QPointF(108, 64), QPointF(64, 110), QPointF(20, 64)}));
    painter.setBrush(QColor(0xF0, 0xB2, 0x61));
    painter.drawEllipse(QPointF(64, 64), 16, 16);
    painter.end();
    return pngBytes(image);
}

} // namespace

void DemoBackend::_installHomeBarRoutes()
{
    // The handlers outlive this function, so each holds a share of the one clock. The state
    // belongs to the backend, not to a user: a shift started by one signed-in user shows for the
    // next.
    auto clock = std::make_shared<ShiftClock>();
    _server.route("GET", QStringLiteral("/api/shift-status"),
                  [clock](const RecordedRequest &) { return ScriptedAnswer::json(200, clock->status()); });
    _server.route("POST", QStringLiteral("/api/start-shift"), [clock](const RecordedRequest &) {
        if (clock->onShift)
            return message(422, "You are already on shift.");
        clock->onShift = true;
        return message(200, "Shift started.");
    });
    _server.route("POST", QStringLiteral("/api/start-break"), [clock](const RecordedRequest &request) {
        // The body is checked before the clock, so a request without "break_id" gets this message
        // even off shift. Only the key's presence counts; its value is not read.
        const std::optional<Json::Value> body = request.json();
        if (!body || !body->is_object() || !body->get_object().contains("break_id"))
            return message(422, "The break id field is required.");
        if (!clock->onShift || clock->onBreak)
            return message(422, "A break can only start during a shift.");
        clock->onBreak = true;
        return message(200, "Break started.");
    });
    _server.route("POST", QStringLiteral("/api/end-break"), [clock](const RecordedRequest &) {
        if (!clock->onBreak)
            return message(422, "You are not on a break.");
        clock->onBreak = false;
        return message(200, "Break ended.");
    });
    _server.route("POST", QStringLiteral("/api/end-shift"), [clock](const RecordedRequest &) {
        // Refusing to end a shift during a break keeps the rule that onBreak implies onShift,
        // which start-break sets up by demanding a shift first.
        if (!clock->onShift || clock->onBreak)
            return message(422, "End your break before ending the shift.");
        clock->onShift = false;
        return message(200, "Shift ended.");
    });

    const QString logo = Json::text(*Json::object(_seed, "organization"), "logo");
    // Drawn once here; the handler keeps its own copy of the bytes and sends the same picture each
    // time.
    const QByteArray png = logoPng();
    _server.route("GET", QStringLiteral("/storage/") + logo,
                  [png](const RecordedRequest &) { return ScriptedAnswer::text(200, png, "image/png"); });
}
