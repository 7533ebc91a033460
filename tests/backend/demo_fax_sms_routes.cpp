// The demo's fax routes: the sending and recipient numbers, document uploads,
// photo conversion, new conversations and further faxes in one.
#include "demo_backend.h"

#include <QDateTime>

namespace {

// The numbers "getPhones" offers: recipients are keyed by their fax number.
constexpr std::string_view phones = R"({
  "org_phones": ["+1 416 555 0100", "+1 416 555 0101"],
  "customer_phones": {"+1 416 555 0143": "Harbor Dental Group", "+1 905 555 0198": "Maple Leaf Logistics",
                      "+1 647 555 0118": "Greenway Property Management"},
  "lead_phones": {"+1 416 555 0188": "Lakeside Pharmacy", "+1 905 555 0124": "Bayview Veterinary Clinic"},
  "vendor_phones": {"+1 647 555 0170": "Office Supply Depot", "+1 289 555 0133": "Northline Toner & Parts"},
  "contact_phones": ["+1 416 555 0111", "+1 416 555 0176"]
})";

Json::Object requestBody(const RecordedRequest &request)
{
    if (auto body = request.json(); body && body->is_object())
        return body->get_object();
    return {};
}

// The base name of the uploaded part's file, never a path.
QString partFileName(const RecordedRequest &request)
{
    for (const MultipartPart &part : request.parts) {
        const QString name = QString::fromUtf8(part.fileName).section(u'/', -1).section(u'\\', -1);
        if (!name.isEmpty() && name != u"." && name != u"..")
            return name;
    }
    return QStringLiteral("upload.bin");
}

std::int64_t newId(const Json::Array &rows)
{
    std::int64_t id = 1;
    for (const Json::Value &row : rows)
        id = std::max<std::int64_t>(id, Json::integer(row.get_object(), "id") + 1);
    return id;
}

QString idText(const Json::Value &id)
{
    return QString::fromStdString(Json::mapText(id));
}

Json::Value now()
{
    return Json::fromQString(QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
}

// The label a recipient list gives the number: the known contact's name.
Json::Value clientOf(const Json::Object &options, const QString &remote)
{
    for (const char *list : {"customer_phones", "lead_phones", "vendor_phones"}) {
        if (const Json::Object *numbers = Json::object(options, list)) {
            if (const Json::Value *name = numbers->if_contains(Json::toJsonString(remote)))
                return Json::Object{{"name", *name}};
        }
    }
    return Json::Value();
}

// A fax the organisation sends: outgoing, handed to the fax line, the document as its preview.
Json::Object outgoingMessage(std::int64_t id, std::int64_t group, const Json::Object &body)
{
    return Json::Object{{"id", id},
                        {"faxgroups_id", group},
                        {"direction", 2},
                        {"sending_status", 5},
                        {"preview", body.contains("fax_path") ? body.at("fax_path") : Json::Value("")},
                        {"latest_note", ""},
                        {"created_at", now()}};
}

} // namespace

void DemoBackend::_installFaxSmsRoutes()
{
    // Both models exist before a handler takes references into them.
    rows(QStringLiteral("FaxMsg"));
    Json::Array &seededGroups = rows(QStringLiteral("FaxGroup"));
    Json::Array &seededMessages = rows(QStringLiteral("FaxMsg"));
    // The seeded conversations hold their faxes, newest first; each is also a "FaxMsg" row.
    for (Json::Value &row : seededGroups) {
        Json::Object &group = row.get_object();
        const Json::Array *held = Json::array(group, "messages");
        if (!held || held->empty())
            continue;
        const Json::Array messages = *held;
        group["latest_message"] = messages.front();
        for (const Json::Value &message : messages)
            seededMessages.push_back(message);
    }
    const Json::Object options = Json::parse(phones).value_or(Json::Object()).as_object();

    _server.route("GET", QStringLiteral("/api/getPhones"), [options](const RecordedRequest &) {
        return ScriptedAnswer::json(200, Json::Object{{"data", options}});
    });
    _server.route("POST", QStringLiteral("/api/uploadFaxFile"), [](const RecordedRequest &request) {
        return ScriptedAnswer::json(
            200, Json::Object{{"path", Json::fromQString(QStringLiteral("fax/uploads/") + partFileName(request))}});
    });
    _server.route("POST", QStringLiteral("/api/convertImagesToPdf"), [this](const RecordedRequest &request) {
        const QString document = partFileName(request).section(u'.', 0, 0) + QStringLiteral(".pdf");
        return ScriptedAnswer::json(
            200, Json::Object{{"imageUrl", Json::fromQString(_server.baseUrl().toString() +
                                                             QStringLiteral("storage/fax/") + document)}});
    });

    // A new conversation in the state "New", holding its first fax.
    _server.route("POST", QStringLiteral("/api/newFax"), [this, options](const RecordedRequest &request) {
        const Json::Object body = requestBody(request);
        Json::Array &groups = rows(QStringLiteral("FaxGroup"));
        Json::Array &messages = rows(QStringLiteral("FaxMsg"));
        const std::int64_t id = newId(groups);
        const Json::Object message = outgoingMessage(newId(messages), id, body);
        messages.push_back(message);
        const QString remote = Json::text(body, "remote");
        Json::Object group{
            {"id", id},
            {"local", body.contains("local") ? body.at("local") : Json::Value("")},
            {"remote", Json::fromQString(remote)},
            {"remote_fax_source", body.contains("remote_fax_source") ? body.at("remote_fax_source") : Json::Value()},
            {"status", 10},
            {"assigned_to", nullptr},
            {"owner", nullptr},
            {"client", clientOf(options, remote)},
            {"messages", Json::Array{message}},
            {"latest_message", message},
            {"created_at", now()}};
        groups.push_back(group);
        _recordChange(QStringLiteral("FaxGroup"), id, 10);
        _recordChange(QStringLiteral("FaxMsg"), message.at("id"), 10);
        return ScriptedAnswer::json(200, Json::Object{{"status", true}, {"data", group}});
    });

    // A further fax, at the head of its conversation's faxes.
    _server.route("POST", QStringLiteral("/api/newFaxMsg"), [this](const RecordedRequest &request) {
        const Json::Object body = requestBody(request);
        const QString groupId = body.contains("faxgroups_id") ? idText(body.at("faxgroups_id")) : QString();
        Json::Array &groups = rows(QStringLiteral("FaxGroup"));
        Json::Array &messages = rows(QStringLiteral("FaxMsg"));
        for (Json::Value &row : groups) {
            Json::Object &group = row.get_object();
            if (!group.contains("id") || idText(group.at("id")) != groupId)
                continue;
            const Json::Object message = outgoingMessage(newId(messages), Json::integer(group, "id"), body);
            messages.push_back(message);
            Json::Array held;
            held.push_back(message);
            if (const Json::Array *earlier = Json::array(group, "messages"))
                held.insert(held.end(), earlier->begin(), earlier->end());
            group["messages"] = std::move(held);
            group["latest_message"] = message;
            _recordChange(QStringLiteral("FaxGroup"), group.at("id"), 10);
            _recordChange(QStringLiteral("FaxMsg"), message.at("id"), 10);
            return ScriptedAnswer::json(200, Json::Object{{"status", true}, {"data", message}});
        }
        return ScriptedAnswer::jsonText(422, R"({"message":"The selected faxgroups id is invalid."})");
    });
}
