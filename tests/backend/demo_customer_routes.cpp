// The demo's customer payments: the organisation's payment accounts and
// payments that become the customer's last transaction.
#include "demo_backend.h"

#include <cmath>

namespace {

// Returns the request's JSON object, or an empty one when the body doesn't parse or is something
// else, such as an array. Handlers then see missing fields and answer with their usual refusals.
Json::Object bodyOf(const RecordedRequest &request)
{
    if (auto body = request.json(); body && body->is_object())
        return body->get_object();
    return {};
}

ScriptedAnswer refusal(const char *message)
{
    return ScriptedAnswer::json(422, Json::Object{{"message", message}});
}

// The organisation's ledger accounts, by organisation id.
Json::Object accountsOf(const QString &organization)
{
    if (organization == QLatin1String("1"))
        return Json::Object{{"101", "Front desk cash"}, {"102", "Business chequing"}, {"103", "Card terminal"}};
    // Another or missing organisation has no accounts, so its list is empty and each payment for
    // it is refused as having an invalid account.
    return {};
}

QString textOf(const Json::Object &object, std::string_view key)
{
    const Json::Value *value = object.if_contains(key);
    return value && !value->is_null() ? QString::fromStdString(Json::mapText(*value)) : QString();
}

// A customer owes while the last transaction is a charge of more than nothing.
bool owes(const Json::Object &customer)
{
    const Json::Object *last = Json::object(customer, "last_transaction");
    if (!last || Json::text(*last, "type") == QLatin1String("Payment"))
        return false;
    // The amount is in cents and must be a JSON number; a text amount does not count as owing.
    const Json::Value *cents = last->if_contains("amount");
    return cents && cents->is_number() && cents->to_number<double>() > 0;
}

} // namespace

void DemoBackend::_installCustomerRoutes()
{
    _server.route("POST", QStringLiteral("/api/getListOfPaymentAccounts"), [](const RecordedRequest &request) {
        return ScriptedAnswer::json(200, accountsOf(textOf(bodyOf(request), "organization_id")));
    });

    _server.route("POST", QStringLiteral("/api/addCustomerPayment"), [this](const RecordedRequest &request) {
        // Keeps the parsed body alive for the whole handler, because amount points into it.
        const Json::Object payment = bodyOf(request);
        const QString account = textOf(payment, "account");
        const Json::Value *amount = payment.if_contains("amount");
        if (!accountsOf(textOf(payment, "organization_id")).contains(Json::toJsonString(account)))
            return refusal("The selected account is invalid.");
        // An amount sent as text, such as "50", is refused here too. Account and amount are
        // checked before the customer is looked up, so a bad account gets 422 even for an unknown
        // customer.
        if (!amount || !amount->is_number() || amount->to_number<double>() <= 0)
            return refusal("The amount must be greater than 0.");
        const QString id = textOf(payment, "customer_id");
        for (Json::Value &row : rows(QStringLiteral("Customer"))) {
            Json::Object &customer = row.get_object();
            if (textOf(customer, "id") != id)
                continue;
            if (!owes(customer))
                return refusal("Customer has no outstanding balance");
            // The request gives whole currency units and the row keeps cents. Rounding matters:
            // 19.99 * 100 falls just below 1999 in a double, and cutting it off would store 1998.
            // With a Payment as last transaction, owes() is now false, so a second payment is
            // refused until a new charge replaces it.
            customer["last_transaction"] =
                Json::Object{{"amount", std::llround(amount->to_number<double>() * 100)}, {"type", "Payment"}};
            customer["updated_at"] =
                Json::fromQString(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")));
            // Only an accepted payment gets this far; the refusals return before the row is
            // touched.
            _recordChange(QStringLiteral("Customer"), customer.at("id"), 10);
            return ScriptedAnswer::json(201, Json::Object{{"message", "Payment recorded"}, {"amount", *amount}});
        }
        return ScriptedAnswer::json(404, Json::Object{{"message", "Customer not found"}});
    });
}
