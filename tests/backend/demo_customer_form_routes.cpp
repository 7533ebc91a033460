// What the customer forms ask the demo: the next free account number and the
// organisation's default language. Customers written through the generic
// create and edit get an account number when none was given, the time of the
// change, and a password kept only as its digest.
#include "demo_backend.h"

namespace {

std::int64_t nextAccountNumber(const Json::Array &customers)
{
    std::int64_t next = 4001;
    for (const Json::Value &row : customers) {
        if (const Json::Object *customer = row.if_object())
            next = std::max<std::int64_t>(next, Json::integer(*customer, "account_id") + 1);
    }
    return next;
}

} // namespace

void DemoBackend::_installCustomerFormRoutes()
{
    const QString model = QStringLiteral("Customer");
    _server.route("GET", QStringLiteral("/api/getFinalAccountId"), [this, model](const RecordedRequest &) {
        return ScriptedAnswer::json(200, Json::Object{{"data", nextAccountNumber(rows(model))}});
    });
    _server.route("GET", QStringLiteral("/api/getDefaultLanguage"), [](const RecordedRequest &) {
        return ScriptedAnswer::jsonText(200, R"({"data":{"code":"en","name":"English"}})");
    });

    _onWrite(model, [this, model](Json::Object &customer, const Write &write) {
        const Json::Object &written = write.members;
        const Json::Value *account = customer.if_contains("account_id");
        if (!account || account->is_null())
            customer["account_id"] = nextAccountNumber(rows(model));
        keepPasswordDigest(customer, written);
        customer["updated_at"] =
            Json::fromQString(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")));
    });
}
