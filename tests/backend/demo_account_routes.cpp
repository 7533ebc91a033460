#include "demo_backend.h"

#include <QTimer>
#include <QUrlQuery>

#include <memory>

namespace {

// The account answer: {"status", "message", "data": the user}.
ScriptedAnswer accountAnswer(const char *message, const Json::Object &user)
{
    return ScriptedAnswer::json(200, Json::Object{{"status", true}, {"message", message}, {"data", user}});
}

} // namespace

void DemoBackend::_installAccountRoutes()
{
    const Json::Object *organization = Json::object(_seed, "organization");
    // The handlers run after this method has returned, so they hold the record through a shared
    // pointer instead of a reference to a local.
    auto user = std::make_shared<Json::Object>(Json::Object{
        {"id", 1},
        {"name", "Dana Whitfield"},
        {"email", "dana@northwind.example"},
        {"username", "dana"},
        {"roles", Json::Array{"administration"}},
        {"organicationName", organization ? Json::fromQString(Json::text(*organization, "name")) : Json::Value()},
        {"image", nullptr},
    });

    _server.route("POST", QStringLiteral("/api/logout"), [](const RecordedRequest &) {
        return ScriptedAnswer::json(200, Json::Object{{"status", true}, {"message", "Successfully logged out"}});
    });
    _server.route("POST", QStringLiteral("/api/deleteUser"),
                  [user](const RecordedRequest &) { return accountAnswer("Account deleted", *user); });
    _server.route("POST", QStringLiteral("/api/updateLang"), [](const RecordedRequest &) {
        return ScriptedAnswer::json(200, Json::Object{{"status", true}, {"message", "Language updated"}});
    });
    // The form fields become the user's, but for the password.
    _server.route("POST", QStringLiteral("/api/updateUserProfile"), [user](const RecordedRequest &request) {
        const QUrlQuery form(QString::fromUtf8(request.body));
        // A key the record lacks is added, and each value is stored as text: a form with id=7
        // turns the number 1 into the text "7".
        for (const auto &[key, value] : form.queryItems(QUrl::FullyDecoded)) {
            if (key != QLatin1String("password"))
                (*user)[key.toStdString()] = Json::fromQString(value);
        }
        return accountAnswer("Profile updated", *user);
    });
    // Stores the "image" part under "deliveries/" and its safe base name, then serves it from storage.
    _server.route("POST", QStringLiteral("/api/upload-image"), [this](const RecordedRequest &request) {
        const MultipartPart *part = partNamed(request, "image");
        if (!part)
            return ScriptedAnswer::json(422, Json::Object{{"message", "The image field is required."}});
        const QString path = QStringLiteral("deliveries/") + safeBaseName(part->fileName);
        // Routes are not added while one of them is answering.
        QTimer::singleShot(0, &_server, [this, path, bytes = part->data] {
            // The route keeps its own copy of the bytes and does not depend on the upload request.
            // It exists only once the event loop has run the timer, shortly after the path was
            // answered.
            _server.route("GET", QStringLiteral("/storage/") + path, [bytes](const RecordedRequest &) {
                return ScriptedAnswer::text(200, bytes, "application/octet-stream");
            });
        });
        return ScriptedAnswer::json(200, Json::Object{{"imageUrl", Json::fromQString(path)}});
    });
}
