/*
 * Loads the demo's data from a JSON resource and installs the routes that serve it. The
 * constructor first fills _seed and _models, then lets each area add its routes, which reach both
 * through the same object. The frame routes at the end answer the connectivity probe and the list
 * of candidate servers.
 */
#include "demo_backend.h"

#include <QFile>

DemoBackend::DemoBackend(StandInBackend &server) : _server(server)
{
    QFile file(QStringLiteral(":/demo/seed.json"));
    if (file.open(QIODevice::ReadOnly)) {
        // A missing, malformed or non-object seed leaves _seed empty, and then no model gets rows
        // here.
        if (auto parsed = Json::parse(file.readAll()); parsed && parsed->is_object())
            _seed = std::move(parsed->get_object());
    }
    if (const Json::Object *models = Json::object(_seed, "models")) {
        for (const auto &entry : *models) {
            if (entry.value().is_array())
                _models.insert(QString::fromUtf8(entry.key().data(), qsizetype(entry.key().size())),
                               entry.value().get_array());
        }
    }
    // The seed must be loaded by now: an installer may read it at once, as the account routes do
    // for the organization's name.
    _installFrameRoutes();
    _installTranslationRoutes();
    _installDataRoutes();
    _installAccountRoutes();
    _installFilterRoutes();
    _installLookupRoutes();
    _installLoginRoutes();
    _installStorageRoutes();
    _installUploadRoutes();
    _installFaqRoutes();
    _installHomeRoutes();
    _installHomeBarRoutes();
    _installNotificationRoutes();
    _installPhoneRoutes();
    _installChatRoutes();
    _installFaxSmsRoutes();
    _installQuoteRoutes();
    _installTaskRoutes();
    _installCustomerRoutes();
    _installCustomerFormRoutes();
    _installCustomerDetailRoutes();
    _installPortalRoutes();
    _installServiceRoutes();
    _installTicketRoutes();
    _installTicketDetailRoutes();
    _installLeadRoutes();
    _installEmployeeRoutes();
    _installVendorRoutes();
    _installWorkforceRoutes();
    _installTeamRoutes();
    _installTimeOffRoutes();
    _installMarketplaceRoutes();
}

Json::Array &DemoBackend::rows(const QString &model)
{
    // An unknown model gets an empty array stored under its name, so the reference is valid for it
    // too. Adding another model may move the arrays, so a caller should not keep the reference for
    // long.
    return _models[model];
}

void DemoBackend::_installFrameRoutes()
{
    // Connectivity probe: any 200 means online.
    _server.route("GET", QStringLiteral("/probe"),
                  [](const RecordedRequest &) { return ScriptedAnswer::text(200, "ok"); });
    // Candidate server list: this server is the one candidate.
    _server.route("GET", QStringLiteral("/domains.txt"), [this](const RecordedRequest &) {
        return ScriptedAnswer::text(200, _server.baseUrl().toString().toUtf8() + "\n");
    });
}
