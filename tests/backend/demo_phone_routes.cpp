#include "demo_backend.h"
#include "demo_phone.h"
#include "stand_in_sip_server.h"

#include <QElapsedTimer>

namespace {

// Hands out a reference to the one static value, so the getter and the setter below work on the
// same port.
quint16 &sipPort()
{
    static quint16 port = 8767;
    return port;
}

const QString pbxToken = QStringLiteral("demo-pbx-token");

// The demo user a request's token belongs to ("demo-<username>-<id>").
QString userOf(const RecordedRequest &request)
{
    // With "Bearer demo-dana-1" the first seven characters are dropped, the rest splits into
    // "demo", "dana" and "1", and the result is "dana". A missing header leaves fewer than two
    // parts and gives an empty name, which the settings route answers with 401. A user name with a
    // hyphen would be cut at it.
    const QByteArray authorization = request.header("Authorization");
    const QList<QByteArray> parts = authorization.mid(int(qstrlen("Bearer "))).split('-');
    return parts.size() >= 2 && parts.at(0) == "demo" ? QString::fromUtf8(parts.at(1)) : QString();
}

// The part that both phone users share; the settings route then adds, changes or removes members
// for each of them. "api_base_url" leads to the status route below only when baseUrl ends with a
// slash, since "pbx" is appended as it is.
Json::Object account(const DemoSipAccount &sip, const QString &baseUrl)
{
    return Json::Object{
        {"enabled", 1},
        {"username", Json::fromQString(sip.username)},
        {"password", Json::fromQString(sip.password)},
        {"extension", Json::fromQString(sip.username)},
        {"caller_id", Json::fromQString(sip.displayName)},
        {"sip_server", Json::fromQString(QStringLiteral("ws://127.0.0.1:%1/ws").arg(demoSipPort()))},
        {"domain", "pbx.northwind.example"},
        {"sip_uri", nullptr},
        {"organization_phone_enabled", true},
        {"has_phone_settings", true},
        {"registration_line_id", Json::fromQString(QStringLiteral("line-") + sip.username)},
        {"api_base_url", Json::fromQString(baseUrl + QStringLiteral("pbx"))},
    };
}

Json::Object extension(const char *number, const char *name, const char *status)
{
    return Json::Object{{"ext_num", number}, {"employee_name", name}, {"status", status}};
}

// The three sections of the status answer have the same wrapping, a list with one organisation,
// and differ only in the key that holds the entries.
Json::Object organization(const char *key, Json::Array entries)
{
    return Json::Object{{"organizations", Json::Array{Json::Object{{"id", 1}, {key, std::move(entries)}}}}};
}

} // namespace

const QList<DemoSipAccount> &demoSipAccounts()
{
    // The order matters: the settings route takes entry 0 for dana and entry 1 for omar.
    static const QList<DemoSipAccount> accounts{
        {QStringLiteral("201"), QStringLiteral("northwind-sip-201"), QStringLiteral("Dana Whitfield")},
        {QStringLiteral("202"), QStringLiteral("northwind-sip-202"), QStringLiteral("Omar Haddad")},
    };
    return accounts;
}

quint16 demoSipPort()
{
    return sipPort();
}

void setDemoSipPort(quint16 port)
{
    // Only the number handed to clients changes here; a server that is already listening stays on
    // its port.
    sipPort() = port;
}

void configureDemoSipServer(StandInSipServer &server)
{
    // The same text as the "domain" that account() sends to the client; change the two together.
    server.setRealm("pbx.northwind.example");
    for (const DemoSipAccount &account : demoSipAccounts())
        server.addAccount(account.username.toUtf8(), account.password);
    // Nobody answers here; DemoFrontDesk answers 1002 where the audio engine is built.
    server.scriptAlways("INVITE", SipServerAnswer::respond(404, "Not Found"));
}

void DemoBackend::_installPhoneRoutes()
{
    // Dana has the whole setup; Omar's organisation lacks the PBX status
    // access; the customer portal has no phone.
    _server.route("GET", QStringLiteral("/api/getPhoneSettings"), [this](const RecordedRequest &request) {
        const QString user = userOf(request);
        const QString base = _server.baseUrl().toString();
        if (user == QLatin1String("dana")) {
            Json::Object data = account(demoSipAccounts().at(0), base);
            // Only this user gets the PBX token, the one the status route compares with.
            data["pbx_status_enabled"] = 1;
            data["has_pbx_configuration"] = true;
            data["pbx_api_token"] = Json::fromQString(pbxToken);
            data["pbx_missing_fields"] = Json::Array();
            return ScriptedAnswer::json(200, Json::Object{{"status", true}, {"data", std::move(data)}});
        }
        if (user == QLatin1String("omar")) {
            Json::Object data = account(demoSipAccounts().at(1), base);
            // The same setting as a text, where account() has the number 1, so a client has to
            // read both forms. The two missing fields named below match the data: the base URL is
            // erased and the token was never added.
            data["enabled"] = "1";
            data["pbx_status_enabled"] = 0;
            data["has_pbx_configuration"] = false;
            data.erase("api_base_url");
            data["pbx_missing_fields"] = Json::Array{"api_base_url", "pbx_api_token"};
            return ScriptedAnswer::json(200, Json::Object{{"status", true}, {"data", std::move(data)}});
        }
        // A success with null data means a known user without a phone, unlike the 401 for a token
        // that names no known user.
        if (user == QLatin1String("harbor"))
            return ScriptedAnswer::json(200, Json::Object{{"status", true}, {"data", nullptr}});
        return ScriptedAnswer::json(401, Json::Object{{"message", "Unauthenticated."}});
    });

    // The PBX's live view; the waits and the parked time grow with the clock.
    auto clock = std::make_shared<QElapsedTimer>();
    // Started when the routes are installed. The handler holds a share of the clock, which keeps
    // it alive after this function returns.
    clock->start();
    _server.route(
        "GET", QStringLiteral("/pbx/api/dev-orvane/organization-status"), [clock](const RecordedRequest &request) {
            if (request.header("Authorization") != "Bearer " + pbxToken.toUtf8())
                return ScriptedAnswer::json(401, Json::Object{{"message", "Unauthorized"}});
            // Whole seconds, rounded down. A minute after the start the first caller has waited 42
            // + 60 = 102 seconds and the parked call 95 + 60 = 155.
            const qint64 elapsed = clock->elapsed() / 1000;
            // The status texts mix upper and lower case, so a reader that compares them has to
            // allow for both.
            const Json::Array extensions{
                extension("201", "Dana Whitfield", "available"), extension("202", "Omar Haddad", "On Call"),
                extension("203", "Ann Keller", "ringing"),       extension("204", "Bob Tremblay", "Offline"),
                extension("205", "Boardroom", "unregistered"),
            };
            const Json::Array queues{
                Json::Object{{"ring_group_name", "Support"},
                             {"ring_number", "600"},
                             {"calls", Json::Array{Json::Object{{"caller_id_name", "Harbor Dental Group"},
                                                                {"caller_id_number", "+14165550142"},
                                                                {"wait_seconds", 42 + elapsed}},
                                                   Json::Object{{"caller_id_name", "Maple Leaf Logistics"},
                                                                {"caller_id_number", "+19055550199"},
                                                                {"wait_seconds", 17 + elapsed}}}}},
                Json::Object{{"ring_group_name", "Sales"}, {"ring_number", "601"}, {"calls", Json::Array()}},
            };
            const Json::Array parked{
                Json::Object{{"parking_slot", "701"},
                             {"caller_id_name", "Greenway Property Management"},
                             {"caller_id_number", "+16475550117"},
                             {"parked_by", "202"},
                             {"parked_for", 95 + elapsed}},
            };
            return ScriptedAnswer::json(200, Json::Object{
                                                 {"extensions_status", organization("extensions", extensions)},
                                                 {"fifo_calls", organization("queues", queues)},
                                                 {"parked_calls", organization("parked_calls", parked)},
                                             });
        });
}
