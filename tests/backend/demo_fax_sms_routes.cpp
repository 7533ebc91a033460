// The demo's fax routes: the conversation states, the sending and recipient
// numbers, document uploads, photo conversion, new conversations and further
// faxes in one. A listed conversation holds its faxes, newest first, and its owner.
// The SMS routes: the phone lists of a new conversation, its first message,
// replies in a conversation and marking one read, over six seeded conversations.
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

// The phone lists of a new SMS conversation, each phone to its label in the
// server's own order: the customers, leads and vendors are the demo's records.
constexpr std::pair<const char *, std::string_view> smsPhones[] = {
    {"getPhoneCustomers", R"({"+1 416 555 0142": "Grace Liu", "+1 905 555 0199": "Daniel Okafor",
                             "+1 647 555 0117": "Sofia Marchetti", "+1 416 555 0161": "Priya Raman",
                             "+1 905 555 0133": "Henrik Larsen"})"},
    {"getPhoneLeads", R"({"4165550188": "Lakeside Pharmacy", "9055550134": "Lakeshore Veterinary",
                         "6135550177": "Greenfield Bakery", "2125550102": "Hudson Dental Studio"})"},
    {"getPhoneVendors", R"({"4165550131": "Office Supply Depot", "4165550123": "Northern Paper Co."})"},
    {"getPhoneContacts", R"({"+1 647 555 0163": "Maria Santos, Harbor Dental Group",
                            "+1 416 555 0119": "Kevin Osei, Maple Leaf Logistics"})"},
    {"getOrgPhones", R"({"+1 416 555 0190": "Main line", "+1 416 555 0100": "Support", "+1 416 555 0155": "Sales"})"},
};

// Gives the JSON object a request carries, or an empty one when the body is missing, malformed or
// of another kind, so handlers can look up keys without checking the body first.
Json::Object requestBody(const RecordedRequest &request)
{
    if (auto body = request.json(); body && body->is_object())
        return body->get_object();
    return {};
}

// The base name of the uploaded part's file, never a path.
QString partFileName(const RecordedRequest &request)
{
    // The first part with a usable file name wins; form fields without one are passed over.
    for (const MultipartPart &part : request.parts) {
        // Cuts at both separators, since a name may come from either kind of system:
        // "C:\scans\a.pdf" has no slash and survives the first cut whole, then the second leaves
        // "a.pdf". A name ending in a separator becomes empty.
        const QString name = QString::fromUtf8(part.fileName).section(u'/', -1).section(u'\\', -1);
        // "." and ".." contain no separator and so pass the cuts unchanged, yet they are steps in
        // a path and not file names.
        if (!name.isEmpty() && name != u"." && name != u"..")
            return name;
    }
    // The callers build a path from the result, so they get a fixed name and never an empty one.
    return QStringLiteral("upload.bin");
}

// The next free id: one above the highest in use, or 1 for an empty list. Rows 2 and 3 give 4,
// where counting the rows and adding one would repeat 3. Every row must be an object. The id is
// free only until a row is added, so callers add theirs before asking again for the same list.
std::int64_t newId(const Json::Array &rows)
{
    std::int64_t id = 1;
    for (const Json::Value &row : rows)
        id = std::max<std::int64_t>(id, Json::integer(row.get_object(), "id") + 1);
    return id;
}

// Ids are compared as text throughout these routes, so an id sent as the string "7" finds the row
// that stores the number 7.
QString idText(const Json::Value &id)
{
    return QString::fromStdString(Json::mapText(id));
}

// The current time in UTC as ISO text with whole seconds and a closing "Z", such as
// "2025-03-03T09:12:00Z"; the seeded rows carry microseconds as well.
Json::Value now()
{
    return Json::fromQString(QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
}

// The label a recipient list gives the number: the known contact's name.
Json::Value clientOf(const Json::Object &options, const QString &remote)
{
    // Only these three lists map a number to a name; "org_phones" and "contact_phones" are plain
    // arrays, so a number found only there has no label. The lists are searched in this order, and
    // the first hit wins.
    for (const char *list : {"customer_phones", "lead_phones", "vendor_phones"}) {
        if (const Json::Object *numbers = Json::object(options, list)) {
            // The number must be written exactly as in the list: "+1 416 555 0143" gives "Harbor
            // Dental Group", while "4165550143" gives nothing.
            if (const Json::Value *name = numbers->if_contains(Json::toJsonString(remote)))
                return Json::Object{{"name", *name}};
        }
    }
    // A number without a label makes the client null, not an object with an empty name.
    return Json::Value();
}

// A document address the preview can open: the server's stored file for a path.
Json::Value previewOf(const Json::Object &body, const QUrl &server)
{
    // Without "fax_path" the path is empty, and the address ends at the storage folder.
    const QString path =
        body.contains("fax_path") ? QString::fromStdString(Json::mapText(body.at("fax_path"))) : QString();
    // A full web address is kept as it is; putting the server in front would nest one address in
    // another.
    if (path.startsWith(QLatin1String("https://")) || path.startsWith(QLatin1String("http://")))
        return Json::fromQString(path);
    // Nothing is put between the server address and "storage/", so the address has to end in a
    // slash. An uploaded "fax/uploads/a.pdf" becomes the server address followed by
    // "storage/fax/uploads/a.pdf".
    return Json::fromQString(server.toString() + QStringLiteral("storage/") + path);
}

// A fax the organisation sends: outgoing, handed to the fax line.
Json::Object outgoingMessage(std::int64_t id, std::int64_t group, const Json::Object &body, const QUrl &server)
{
    // The body supplies only the document; the ids come from the caller, and the other fields are
    // the same for every new fax apart from the time.
    return Json::Object{{"id", id},
                        {"faxgroups_id", group},
                        {"direction", 2},
                        {"sending_status", 5},
                        {"preview", previewOf(body, server)},
                        {"latest_note", ""},
                        {"created_at", now()}};
}

// The seeded SMS conversations: every status and one other code, with and
// without an owner, read and unread, one without a newest message; texts are
// Base64 of UTF-8, one in the URL-safe alphabet.
constexpr std::string_view smsConversations = R"([
  {"id":1,"client_name":"Grace Liu","client_phone":"+1 416 555 0142","org_phone":"+1 416 555 0100","status":0,
   "assigned_to":null,"employee":null,"unread_count":3,"created_at":"2025-03-03T09:12:00.000000Z",
   "chatmsgs":[
     {"id":101,"chatgroups_id":1,"by":1,"msg":"SXMgdGhlIHByaW50ZXIgZml4ZWQgeWV0Pw==","msg_status":0,"sender_name":"Grace Liu","created_at":"2025-03-03T09:12:00.000000Z"},
     {"id":102,"chatgroups_id":1,"by":1,"msg":"aMOpbGxv","msg_status":0,"sender_name":"Grace Liu","created_at":"2025-03-03T09:14:00.000000Z"}],
   "latest_chatmsg":{"id":102,"msg":"aMOpbGxv","msg_status":0,"sender_name":"Grace Liu","created_at":"2025-03-03T09:14:00.000000Z"},
   "last_message":{"id":102,"created_at":"2025-03-03T09:14:00.000000Z"}},
  {"id":2,"client_name":"Daniel Okafor","client_phone":"+1 905 555 0199","org_phone":"+1 416 555 0100","status":10,
   "assigned_to":12,"employee":{"id":12,"name":"Ann Keller"},"unread_count":0,"created_at":"2025-03-02T14:00:00.000000Z",
   "chatmsgs":[
     {"id":103,"chatgroups_id":2,"by":0,"msg":"WW91ciB0ZWNobmljaWFuIGFycml2ZXMgYXQgMTA6MDAu","msg_status":30,"sender_name":"Ann Keller","created_at":"2025-03-02T14:00:00.000000Z"},
     {"id":104,"chatgroups_id":2,"by":1,"msg":"SXMg4oKsNTAgZmluZT8_","msg_status":0,"sender_name":"Daniel Okafor","created_at":"2025-03-02T14:05:00.000000Z"},
     {"id":105,"chatgroups_id":2,"by":0,"msg":"R3JlYXQsIHRoYW5rIHlvdSE=","msg_status":10,"sender_name":"Ann Keller","created_at":"2025-03-02T14:07:00.000000Z"}],
   "latest_chatmsg":{"id":105,"msg":"R3JlYXQsIHRoYW5rIHlvdSE=","msg_status":10,"sender_name":"Ann Keller","created_at":"2025-03-02T14:07:00.000000Z"},
   "last_message":{"id":105,"created_at":"2025-03-02T14:07:00.000000Z"}},
  {"id":3,"client_name":null,"client_phone":"+1 647 555 0117","org_phone":"+1 416 555 0101","status":20,
   "assigned_to":14,"employee":{"id":14,"name":"Bob Tremblay"},"unread_count":0,"created_at":"2025-02-27T11:30:00.000000Z",
   "chatmsgs":[
     {"id":106,"chatgroups_id":3,"by":0,"msg":"VGhhbmtzISBUaWNrZXQgIzQ1MjEgaXMgY2xvc2VkLg==","msg_status":100,"sender_name":"Bob Tremblay","created_at":"2025-02-27T11:30:00.000000Z"}],
   "latest_chatmsg":{"id":106,"msg":"VGhhbmtzISBUaWNrZXQgIzQ1MjEgaXMgY2xvc2VkLg==","msg_status":100,"sender_name":"Bob Tremblay","created_at":"2025-02-27T11:30:00.000000Z"},
   "last_message":{"id":106,"created_at":"2025-02-27T11:30:00.000000Z"}},
  {"id":4,"client_name":"Unknown sender","client_phone":"+1 289 555 0190","org_phone":"+1 416 555 0101","status":30,
   "assigned_to":null,"employee":null,"unread_count":0,"created_at":"2025-02-25T08:00:00.000000Z",
   "chatmsgs":[
     {"id":107,"chatgroups_id":4,"by":1,"msg":"U1RPUA==","msg_status":20,"sender_name":"Unknown sender","created_at":"2025-02-25T08:00:00.000000Z"}],
   "latest_chatmsg":{"id":107,"msg":"U1RPUA==","msg_status":20,"sender_name":"Unknown sender","created_at":"2025-02-25T08:00:00.000000Z"},
   "last_message":{"id":107,"created_at":"2025-02-25T08:00:00.000000Z"}},
  {"id":5,"client_name":"Sofia Marchetti","client_phone":"+1 647 555 0118","org_phone":"+1 416 555 0100","status":40,
   "assigned_to":17,"employee":{"id":17},"unread_count":null,"created_at":"2025-02-20T16:45:00.000000Z",
   "chatmsgs":[],"latest_chatmsg":null,"last_message":null},
  {"id":6,"client_name":"Priya Raman","client_phone":"+1 416 555 0161","org_phone":"+1 416 555 0100","status":10,
   "assigned_to":21,"employee":{"id":21,"name":"Lina Sato"},"unread_count":3,"created_at":"2025-03-04T10:20:00.000000Z",
   "chatmsgs":[
     {"id":108,"chatgroups_id":6,"by":0,"msg":"SGksIHRoaXMgaXMgQW5uIGZyb20gT3J2YW5lIHN1cHBvcnQu","msg_status":30,"sender_name":"Lina Sato","created_at":"2025-03-04T10:20:00.000000Z"},
     {"id":109,"chatgroups_id":6,"by":1,"msg":"Q2FuIHdlIG1vdmUgaXQgdG8gM3BtPyBvaz8=","msg_status":5,"sender_name":"Priya Raman","created_at":"2025-03-04T10:31:00.000000Z"}],
   "latest_chatmsg":{"id":109,"msg":"Q2FuIHdlIG1vdmUgaXQgdG8gM3BtPyBvaz8=","msg_status":5,"sender_name":"Priya Raman","created_at":"2025-03-04T10:31:00.000000Z"},
   "last_message":{"id":109,"created_at":"2025-03-04T10:31:00.000000Z"}}
])";

} // namespace

// Registers the fax routes and then the SMS routes. The stored conversations and faxes are
// separate rows joined by "faxgroups_id"; the joined form is built only when a conversation is
// answered.
void DemoBackend::_installFaxSmsRoutes()
{
    rows(QStringLiteral("FaxMsg"));
    // Turns a stored conversation into its listed form. It works on a copy, so the stored row
    // never carries faxes or an owner that could go stale when a fax is added or the assignment
    // changes.
    const auto listed = [this](const Json::Object &row) {
        Json::Object group = row;
        const QString id = group.contains("id") ? idText(group.at("id")) : QString();
        Json::Array held;
        for (const Json::Value &message : rows(QStringLiteral("FaxMsg"))) {
            const Json::Object &fax = message.get_object();
            // A fax without "faxgroups_id" belongs to no conversation and is left out.
            if (fax.contains("faxgroups_id") && idText(fax.at("faxgroups_id")) == id)
                held.push_back(message);
        }
        // Newest first: ids grow with every fax.
        std::stable_sort(held.begin(), held.end(), [](const Json::Value &a, const Json::Value &b) {
            // Descending by id: faxes 3, 9 and 5 come out as 9, 5, 3, which puts the newest at the
            // front for "latest_message".
            return Json::integer(a.get_object(), "id") > Json::integer(b.get_object(), "id");
        });
        // Has to be read before the list is moved away on the next line. A conversation without
        // faxes gets null, since an empty list has no front.
        group["latest_message"] = held.empty() ? Json::Value() : held.front();
        group["messages"] = std::move(held);
        // The owner is looked up by the text of the assigned id. Nobody assigned, or an id with no
        // known employee, both end in a null owner.
        const Json::Value *owner = group.contains("assigned_to") && !group.at("assigned_to").is_null()
                                       ? employeeNames().if_contains(Json::mapText(group.at("assigned_to")))
                                       : nullptr;
        group["owner"] =
            owner ? Json::Value(Json::Object{{"id", group.at("assigned_to")}, {"name", *owner}}) : Json::Value();
        return group;
    };
    // The same function shapes the listed rows and the answer of "newFax", so a client sees a new
    // conversation in the form it will later find in the list.
    setListedRow(QStringLiteral("FaxGroup"), listed);
    // Text that fails to parse gives an empty object: no numbers are offered, and every new
    // conversation gets a null client.
    const Json::Object options = Json::parse(phones).value_or(Json::Object()).as_object();

    _server.route("GET", QStringLiteral("/api/getFaxState"), [](const RecordedRequest &) {
        return ScriptedAnswer::jsonText(200, R"({"data":{"10":"New","20":"Active","30":"Finished","40":"Spam"}})");
    });
    // The handler keeps its own copy of the numbers, because the local object is gone by the time
    // a request arrives.
    _server.route("GET", QStringLiteral("/api/getPhones"), [options](const RecordedRequest &) {
        return ScriptedAnswer::json(200, Json::Object{{"data", options}});
    });
    // The uploaded content is not kept. The answer is a path relative to the storage folder, which
    // the client can send back as "fax_path".
    _server.route("POST", QStringLiteral("/api/uploadFaxFile"), [](const RecordedRequest &request) {
        return ScriptedAnswer::json(
            200, Json::Object{{"path", Json::fromQString(QStringLiteral("fax/uploads/") + partFileName(request))}});
    });
    _server.route("POST", QStringLiteral("/api/convertImagesToPdf"), [this](const RecordedRequest &request) {
        // Cuts at the first dot, not the last: "scan.page1.jpg" becomes "scan.pdf", and the
        // fallback name "upload.bin" becomes "upload.pdf".
        const QString document = partFileName(request).section(u'.', 0, 0) + QStringLiteral(".pdf");
        // Answers with a full address, unlike the upload route, which gives a relative path.
        return ScriptedAnswer::json(
            200, Json::Object{{"imageUrl", Json::fromQString(_server.baseUrl().toString() +
                                                             QStringLiteral("storage/fax/") + document)}});
    });

    // A new conversation in the state "New", holding its first fax.
    _server.route("POST", QStringLiteral("/api/newFax"), [this, options, listed](const RecordedRequest &request) {
        const Json::Object body = requestBody(request);
        // Both are references into the store, so the rows pushed below are what later requests
        // see.
        Json::Array &groups = rows(QStringLiteral("FaxGroup"));
        Json::Array &messages = rows(QStringLiteral("FaxMsg"));
        // The conversation's id is settled first, because the fax has to name it before the
        // conversation itself is stored.
        const std::int64_t id = newId(groups);
        const Json::Object message = outgoingMessage(newId(messages), id, body, _server.baseUrl());
        // The fax must be stored before the answer is built: listed() collects the faxes from the
        // store and would otherwise return a conversation without its first one.
        messages.push_back(message);
        const QString remote = Json::text(body, "remote");
        // The stored row holds neither faxes nor an owner; listed() adds them. A missing "local"
        // becomes empty text, while a missing "remote_fax_source" becomes null.
        Json::Object group{
            {"id", id},
            {"local", body.contains("local") ? body.at("local") : Json::Value("")},
            {"remote", Json::fromQString(remote)},
            {"remote_fax_source", body.contains("remote_fax_source") ? body.at("remote_fax_source") : Json::Value()},
            {"status", 10},
            {"assigned_to", nullptr},
            {"client", clientOf(options, remote)},
            {"created_at", now()}};
        groups.push_back(group);
        // Recorded once both rows are in the store; the conversation and its fax are separate
        // models and are recorded separately.
        _recordChange(QStringLiteral("FaxGroup"), id, 10);
        _recordChange(QStringLiteral("FaxMsg"), message.at("id"), 10);
        // The answer is the listed form, with the new fax as "latest_message" and as the only
        // entry of "messages".
        return ScriptedAnswer::json(200, Json::Object{{"status", true}, {"data", listed(group)}});
    });

    // A further fax in its conversation.
    _server.route("POST", QStringLiteral("/api/newFaxMsg"), [this](const RecordedRequest &request) {
        const Json::Object body = requestBody(request);
        // A missing id becomes empty text, which matches no stored conversation and so leads to
        // the 422 at the end.
        const QString groupId = body.contains("faxgroups_id") ? idText(body.at("faxgroups_id")) : QString();
        for (const Json::Value &row : rows(QStringLiteral("FaxGroup"))) {
            const Json::Object &group = row.get_object();
            if (!group.contains("id") || idText(group.at("id")) != groupId)
                continue;
            Json::Array &messages = rows(QStringLiteral("FaxMsg"));
            // Fax ids run across all conversations, not within one, which is what lets listed()
            // order them by id alone. The conversation's id is taken from the stored row, so the
            // fax holds it as a number even if the body sent text.
            const Json::Object message =
                outgoingMessage(newId(messages), Json::integer(group, "id"), body, _server.baseUrl());
            messages.push_back(message);
            // The conversation's stored row is unchanged, but its listed form now has another fax,
            // so it is recorded as changed too.
            _recordChange(QStringLiteral("FaxGroup"), group.at("id"), 10);
            _recordChange(QStringLiteral("FaxMsg"), message.at("id"), 10);
            // Answers with the fax alone, where "newFax" answers with the whole conversation.
            return ScriptedAnswer::json(200, Json::Object{{"status", true}, {"data", message}});
        }
        return ScriptedAnswer::jsonText(422, R"({"message":"The selected faxgroups id is invalid."})");
    });

    _installSmsRoutes();
}

// Registers the phone lists, seeds the conversations and then registers the routes that change
// them. The labels must be complete before the sending route is registered, because that route
// takes a copy of them.
void DemoBackend::_installSmsRoutes()
{
    Json::Object labels; // every listed phone to its label
    for (const auto &[endpoint, text] : smsPhones) {
        // A list that fails to parse is served as an empty object.
        const Json::Object phones = Json::parse(text).value_or(Json::Object()).as_object();
        // The organisation's own numbers stay out of the labels, so that "Main line" or "Support"
        // is never used as a client's name.
        if (std::string_view(endpoint) != "getOrgPhones") {
            // Numbers keep the spelling of their list, "+1 416 555 0142" for a customer but
            // "4165550188" for a lead. Should a number be in two lists, the later list's label
            // replaces the earlier one.
            for (const auto &entry : phones)
                labels[entry.key()] = entry.value();
        }
        // Each handler holds its own copy of its list, as the local one ends with this turn of the
        // loop. The list is the whole answer, without the "data" wrapper that "getPhones" uses.
        _server.route("GET", QStringLiteral("/api/") + QLatin1String(endpoint),
                      [phones](const RecordedRequest &) { return ScriptedAnswer::json(200, phones); });
    }
    // A reference into the store, so the assignment below fills the model itself. Rows that are
    // already there are kept and the seeds skipped.
    Json::Array &seeded = rows(QStringLiteral("Chatgroup"));
    if (seeded.empty())
        seeded = Json::parse(smsConversations).value_or(Json::Array()).as_array();

    // Opening a conversation clears its unread count.
    _server.route("POST", QStringLiteral("/api/markAsRead"), [this](const RecordedRequest &request) {
        const Json::Object body = requestBody(request);
        // A body without the id gives empty text, which no seeded conversation matches, so the
        // request ends in the 422.
        const QString groupId = body.contains("chatgroups_id") ? idText(body.at("chatgroups_id")) : QString();
        for (Json::Value &row : rows(QStringLiteral("Chatgroup"))) {
            Json::Object &group = row.as_object();
            if (group.contains("id") && idText(group.at("id")) == groupId) {
                // Sets the count whatever it was: conversation 1 goes from 3 to 0 and conversation
                // 5 from null to 0. Marking a conversation that is already read succeeds as well.
                group["unread_count"] = 0;
                _recordChange(QStringLiteral("Chatgroup"), group.at("id"), 10);
                return ScriptedAnswer::jsonText(200, R"({"status":true})");
            }
        }
        return ScriptedAnswer::jsonText(422, R"({"message":"The selected chatgroups id is invalid."})");
    });

    // A first message opens a new conversation in the state "New"; one with
    // "chatgroups_id" is a reply in that conversation.
    _server.route("POST", QStringLiteral("/api/sendMessageFromApp"), [this, labels](const RecordedRequest &request) {
        const Json::Object body = requestBody(request);
        // Stored the way the seeded texts are, as Base64 of the UTF-8 bytes: "Hi" becomes "SGk=".
        // Base64 is plain ASCII, so reading it back as Latin-1 loses nothing.
        const Json::Value text = Json::fromQString(QString::fromLatin1(Json::text(body, "msg").toUtf8().toBase64()));
        // The presence of the key alone makes this a reply. An id that no conversation has is
        // refused with 422 and does not open a new conversation.
        if (body.contains("chatgroups_id")) {
            const QString groupId = idText(body.at("chatgroups_id"));
            for (Json::Value &row : rows(QStringLiteral("Chatgroup"))) {
                Json::Object &group = row.as_object();
                if (!group.contains("id") || idText(group.at("id")) != groupId)
                    continue;
                // The lookup adds a missing key as null, so a conversation whose messages are
                // missing or null gets an empty list here; as_array() below would throw on
                // anything else.
                if (!group["chatmsgs"].is_array())
                    group["chatmsgs"] = Json::Array();
                Json::Array &messages = group["chatmsgs"].as_array();
                // The id is built from the conversation and its message count before the push: a
                // reply to conversation 2, which holds three messages, gets 2 * 1000 + 3 + 1 =
                // 2004. This stays unique within a conversation as long as messages are only
                // added.
                const Json::Object message{
                    {"id", Json::integer(group, "id") * 1000 + std::int64_t(messages.size()) + 1},
                    {"chatgroups_id", group.at("id")},
                    {"by", 0},
                    {"msg", text},
                    {"msg_status", 30},
                    {"sender_name", "Ann Keller"},
                    {"created_at", now()}};
                // Pushed before the two assignments below: they may add keys to the conversation,
                // which can move its members and leave this reference dangling.
                messages.push_back(message);
                // Both summary fields repeat the new message, so that they agree with the end of
                // "chatmsgs". "last_message" gets the whole message here, while the seeded ones
                // hold only its id and time.
                group["latest_chatmsg"] = message;
                group["last_message"] = message;
                _recordChange(QStringLiteral("Chatgroup"), group.at("id"), 10);
                return ScriptedAnswer::json(200, Json::Object{{"status", true}, {"data", message}});
            }
            return ScriptedAnswer::jsonText(422, R"({"message":"The selected chatgroups id is invalid."})");
        }
        const QString from = Json::text(body, "from");
        const QString to = Json::text(body, "to");
        // Only the two numbers are required; a message with empty text still opens a conversation.
        if (from.isEmpty() || to.isEmpty())
            return ScriptedAnswer::jsonText(422, R"({"message":"The from and to fields are required."})");
        Json::Array &groups = rows(QStringLiteral("Chatgroup"));
        const std::int64_t id = newId(groups);
        // The first message takes the id of its conversation. In conversation 7 it is 7, and the
        // first reply is then 7 * 1000 + 1 + 1 = 7002.
        const Json::Object message{{"id", id},           {"chatgroups_id", id}, {"by", 0},
                                   {"msg", text},        {"msg_status", 30},    {"sender_name", "Ann Keller"},
                                   {"created_at", now()}};
        // Found only when spelled as in its list: "4165550188" gives "Lakeside Pharmacy", "+1 416
        // 555 0188" gives no label and therefore a null client name.
        const Json::Value *label = labels.if_contains(Json::toJsonString(from));
        // Starts with the message as its only entry and repeated in both summary fields, the same
        // state a reply leaves behind. Nothing is unread, as the message was sent from the app.
        Json::Object group{{"id", id},
                           {"client_name", label ? *label : Json::Value()},
                           {"client_phone", Json::fromQString(from)},
                           {"org_phone", Json::fromQString(to)},
                           {"status", 0},
                           {"assigned_to", nullptr},
                           {"employee", nullptr},
                           {"unread_count", 0},
                           {"chatmsgs", Json::Array{message}},
                           {"latest_chatmsg", message},
                           {"last_message", message},
                           {"created_at", now()}};
        // Stores a copy, so the same object can still be used for the answer.
        groups.push_back(group);
        _recordChange(QStringLiteral("Chatgroup"), id, 10);
        // Answers with the whole conversation, whereas a reply is answered with its message only.
        return ScriptedAnswer::json(200, Json::Object{{"status", true}, {"data", group}});
    });
}
