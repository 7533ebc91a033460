// The customer services of the demo and the two routes of their forms: the
// catalogue as the forms offer it, and the edit of one customer service.
#include "demo_backend.h"

namespace {

QString textOf(const Json::Object &object, std::string_view key)
{
    const Json::Value *value = object.if_contains(key);
    return value && !value->is_null() ? QString::fromStdString(Json::mapText(*value)) : QString();
}

QString day(int offset)
{
    return QDate::currentDate().addDays(offset).toString(Qt::ISODate);
}

// Customer 57 has one service of every repeat code, with override flags set
// and not; customer 58 has one.
Json::Array customerServiceRows()
{
    Json::Array rows;
    const struct {
        int id, customer, service, quantity, repeat;
        const char *amount, *total, *tax;
        int overrideAmount, overrideTax, startDaysAgo;
    } seeds[] = {
        {301, 57, 12, 3, 3, "350", "45.5", "13", 1, 0, 100}, {302, 57, 21, 5, 4, "640.5", "83.27", "13", 0, 1, 60},
        {303, 58, 33, 12, 0, "4200", "546", "13", 0, 0, 30}, {304, 57, 14, 1, 0, "800", "0", "0", 1, 1, 90},
        {305, 57, 37, 8, 1, "100", "5", "5", 0, 0, 45},      {306, 57, 60, 2, 2, "36", "4.68", "13", 0, 0, 20}};
    for (const auto &seed : seeds) {
        rows.push_back(Json::Object{{"id", seed.id},
                                    {"Customer_id", seed.customer},
                                    {"customer_id", Json::fromQString(QString::number(seed.customer))},
                                    {"service_id", seed.service},
                                    {"quantity", seed.quantity},
                                    {"repeat", Json::fromQString(QString::number(seed.repeat))},
                                    {"amount", seed.amount},
                                    {"total", seed.total},
                                    {"tax", seed.tax},
                                    {"override_amount", seed.overrideAmount},
                                    {"override_tax", seed.overrideTax},
                                    {"start_date", Json::fromQString(day(-seed.startDaysAgo))},
                                    {"end_date", Json::fromQString(day(365 - seed.startDaysAgo))}});
    }
    return rows;
}

} // namespace

void DemoBackend::_installServiceRoutes()
{
    const QString model = QStringLiteral("CustomerService");
    _models.insert(model, customerServiceRows());
    // A written service lists under its customer, as the details' tab reads it.
    _onWrite(model, [](Json::Object &service, const Write &) {
        bool whole = false;
        const qint64 customer = textOf(service, "customer_id").toLongLong(&whole);
        if (whole)
            service["Customer_id"] = customer;
    });

    // The catalogue by id, its amounts as the server keeps them.
    _server.route("GET", QStringLiteral("/api/getCustomerService"), [this](const RecordedRequest &) {
        Json::Object services;
        for (const Json::Value &row : rows(QStringLiteral("Service"))) {
            const Json::Object *service = row.if_object();
            if (!service)
                continue;
            const Json::Value *price = service->if_contains("amount");
            services[Json::toJsonString(textOf(*service, "id"))] =
                Json::Object{{"fullname", Json::fromQString(textOf(*service, "name"))},
                             {"amount", price ? *price : Json::Value(nullptr)}};
        }
        return ScriptedAnswer::json(200, Json::Object{{"data", std::move(services)}});
    });

    // The edit form's save: every sent key but the model replaces the row's.
    _noteEdits.insert(model, [this, model](const RecordedRequest &request) {
        const QString id = request.query.queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded);
        const std::optional<Json::Value> sent = request.json();
        if (!sent || !sent->is_object())
            return ScriptedAnswer::jsonText(422, R"({"message":"The body is not a customer service"})");
        for (Json::Value &row : rows(model)) {
            Json::Object &service = row.get_object();
            if (textOf(service, "id") != id)
                continue;
            for (const auto &field : sent->get_object()) {
                if (field.key() != "model")
                    service[field.key()] = field.value();
            }
            if (const WriteHook hook = _writeHooks.value(model))
                hook(service, Write{sent->get_object(), request, false, Json::Object()});
            _recordChange(model, service.at("id"), 10);
            return ScriptedAnswer::jsonText(200, R"({"message":"Customer Service updated successfully"})");
        }
        return ScriptedAnswer::jsonText(422, R"({"message":"No customer service with this id"})");
    });
}
