/*
 * Answers the home screen's requests: the organisation's logo path, yearly bar chart totals, the
 * customer's id, ticket counts and the carousel with its pictures. The data is fixed or read from
 * the seed while the routes are installed, and the handlers hold copies of it. Only the customer
 * id depends on who asks, which demoUserOf reads back out of the token that the login route
 * issued.
 */
#include "demo_backend.h"

#include <QImage>
#include <QPainter>

namespace {

// A wide picture: a gradient with a light band across it. The backend runs
// without a GUI application, so it draws no text.
QByteArray banner(QSize size, QColor from, QColor to)
{
    // The format has no alpha and the gradient fills the whole rectangle, so no clearing is needed
    // first.
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, size.width(), size.height());
    background.setColorAt(0, from);
    background.setColorAt(1, to);
    painter.fillRect(image.rect(), background);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 60));
    // The band scales with the picture: at 640 by 320 it starts at (64, 128) and is 512 wide and
    // 64 high.
    painter.drawRoundedRect(QRectF(size.width() * 0.1, size.height() * 0.4, size.width() * 0.8, size.height() * 0.2),
                            12, 12);
    painter.end();
    return pngBytes(image);
}

} // namespace

// Takes the user from a token shaped "demo-<user>-<random>": "Bearer demo-harbor-3f2a" splits into
// "demo", "harbor" and "3f2a", and the second part is returned. This works only while user names
// contain no dash. Without the header the split yields one empty part, and the result is an empty
// string.
QString demoUserOf(const RecordedRequest &request)
{
    const QByteArray authorization = request.header("Authorization");
    const QList<QByteArray> parts = authorization.mid(int(qstrlen("Bearer "))).split('-');
    return parts.size() >= 2 ? QString::fromUtf8(parts.at(1)) : QString();
}

void DemoBackend::_installHomeRoutes()
{
    const Json::Object *organization = Json::object(_seed, "organization");
    const QString logo = organization ? Json::text(*organization, "logo") : QString();
    _server.route("GET", QStringLiteral("/api/getOrgLogo"), [logo](const RecordedRequest &) {
        // Without a logo in the seed, "data" is JSON null, not an empty text.
        return ScriptedAnswer::json(200,
                                    Json::Object{{"data", logo.isEmpty() ? Json::Value() : Json::fromQString(logo)}});
    });

    // Yearly totals, sent out of year order as the server does.
    _server.route("GET", QStringLiteral("/api/getModelBarChart"), [](const RecordedRequest &request) {
        // A model other than "Task" gets the second list. Its years are texts while those of the
        // tasks are numbers, so a client has to read both forms.
        const bool tasks = request.query.queryItemValue(QStringLiteral("model")) == QLatin1String("Task");
        const Json::Array data = tasks ? Json::Array{Json::Object{{"year", 2026}, {"total", 212}},
                                                     Json::Object{{"year", 2024}, {"total", 148}},
                                                     Json::Object{{"year", 2025}, {"total", 187}}}
                                       : Json::Array{Json::Object{{"year", "2025"}, {"total", 341}},
                                                     Json::Object{{"year", "2023"}, {"total", 219}},
                                                     Json::Object{{"year", "2026"}, {"total", 298}},
                                                     Json::Object{{"year", "2024"}, {"total", 276}}};
        return ScriptedAnswer::json(200, Json::Object{{"data", data}});
    });

    // The customer portal: Harbor Dental Group (customer 57).
    _server.route("GET", QStringLiteral("/api/getCustomerId"), [](const RecordedRequest &request) {
        const Json::Value id = demoUserOf(request) == QLatin1String("harbor") ? Json::Value(57) : Json::Value(nullptr);
        return ScriptedAnswer::json(200, Json::Object{{"data", id}});
    });
    _server.route("GET", QStringLiteral("/api/ticketStatusCounts"), [](const RecordedRequest &) {
        return ScriptedAnswer::json(200, Json::Object{{"data", Json::Object{{"new", 2}, {"overDue", 1}}}});
    });
    const QStringList slides{QStringLiteral("carousel/maintenance.png"), QStringLiteral("carousel/support.png")};
    Json::Array paths;
    // One loop fills the list and adds the picture routes, so each path the carousel names has a
    // picture behind it. The carousel route copies the list and therefore has to come after the
    // loop.
    for (const QString &path : slides) {
        paths.push_back(Json::fromQString(path));
        const QByteArray picture = banner(QSize(640, 320), QColor(0x26, 0xA6, 0x9A), QColor(0x67, 0x58, 0xEA));
        _server.route("GET", QStringLiteral("/storage/") + path,
                      [picture](const RecordedRequest &) { return ScriptedAnswer::text(200, picture, "image/png"); });
    }
    _server.route("GET", QStringLiteral("/api/getCarouselHomeScreen"), [paths](const RecordedRequest &) {
        return ScriptedAnswer::json(200, Json::Object{{"data", paths}});
    });
}
