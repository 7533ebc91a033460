// The demo's saved filters: a few per model, one of them named "All", kept as
// rows of the model "Filter".
#include "demo_backend.h"

namespace {

// Serves both as the key of the stored rows and as the model name a delete request has to give.
const QString filterModel = QStringLiteral("Filter");

// Each model's saved filters; some keep their criteria as JSON text, as the server may.
constexpr std::string_view seededFilters = R"([
  {"id":1,"name":"All","active":1,"filter_model":"App\\Models\\Ticket","user_id":1,
   "filter":{"period":null,"search":null,"filters":[],"sorting":null}},
  {"id":2,"name":"High priority","active":0,"count":4,"filter_model":"App\\Models\\Ticket","user_id":1,
   "filter":{"period":null,"search":[{"type":"like","value":"","attribute":"subject"}],
             "filters":[{"value":["high"],"attribute":"priority"}],
             "sorting":[{"attribute":"ticket_number","direction":"asc"}]}},
  {"id":3,"name":"Open","active":0,"filter_model":"App\\Models\\Ticket","user_id":1,
   "filter":"{\"period\":null,\"search\":null,\"filters\":[{\"value\":[\"open\"],\"attribute\":\"list_status\"}],\"sorting\":null}"},
  {"id":4,"name":"All","active":1,"filter_model":"App\\Models\\Task","user_id":1,
   "filter":{"period":null,"search":null,"filters":[],"sorting":null}},
  {"id":5,"name":"Open tasks","active":0,"count":6,"filter_model":"App\\Models\\Task","user_id":1,
   "filter":{"period":null,"search":null,"filters":[{"value":["open"],"attribute":"state"}],"sorting":null}},
  {"id":6,"name":"All","active":1,"filter_model":"App\\Models\\Leads","user_id":1,
   "filter":{"period":null,"search":null,"filters":[],"sorting":null}},
  {"id":7,"name":"New leads","active":0,"filter_model":"App\\Models\\Leads","user_id":1,
   "filter":"{\"period\":null,\"search\":null,\"filters\":[{\"value\":[\"new\"],\"attribute\":\"status\"}],\"sorting\":null}"},
  {"id":8,"name":"All","active":1,"filter_model":"App\\Models\\Chatgroup","user_id":1,
   "filter":{"period":null,"search":null,"filters":[],"sorting":null}},
  {"id":9,"name":"Open conversations","active":0,"filter_model":"App\\Models\\Chatgroup","user_id":1,
   "filter":{"period":null,"search":null,"filters":[{"value":["0","10"],"attribute":"status"}],"sorting":null}}
])";

// Gives the value as text, so that the stored number 2 can be compared with the "2" of a query; a
// missing key gives empty text.
QString textOf(const Json::Object &object, std::string_view key)
{
    const Json::Value *value = object.if_contains(key);
    return value ? QString::fromStdString(Json::mapText(*value)) : QString();
}

// The "filter_model" a request names, from its JSON body.
QString requestedClass(const RecordedRequest &request)
{
    const std::optional<Json::Value> body = request.json();
    // A body that is missing or no object gives an empty class name, which matches none of the
    // seeded filters.
    return body && body->is_object() ? Json::text(body->get_object(), "filter_model") : QString();
}

// The shared answer for a filter that cannot be activated or deleted.
ScriptedAnswer notFound()
{
    return ScriptedAnswer::jsonText(404, R"({"status":false,"message":"Filter not found"})");
}

} // namespace

// Registers the choice lists, seeds the filters and then registers the routes that read and change
// them. Every handler fetches the rows anew, so each sees the changes made by the others.
void DemoBackend::_installFilterRoutes()
{
    // The choice lists of the filter editors, keys deliberately out of order.
    _server.route("GET", QStringLiteral("/api/getTicketTypes"), [](const RecordedRequest &) {
        return ScriptedAnswer::jsonText(
            200,
            R"({"data":{"software":"Software","hardware":"Hardware","network":"Network","account_access":"Account access"}})");
    });
    _server.route("GET", QStringLiteral("/api/getTicketStatus"), [](const RecordedRequest &) {
        return ScriptedAnswer::jsonText(
            200,
            R"({"data":{"open":"Open","in_progress":"In progress","waiting":"Waiting on customer","closed":"Closed"}})");
    });
    // This list and the lead statuses are bare objects, while the ticket types and statuses are
    // wrapped in "data"; a client has to accept both forms.
    _server.route("GET", QStringLiteral("/api/getTicketPriority"), [](const RecordedRequest &) {
        return ScriptedAnswer::jsonText(200, R"({"urgent":"Urgent","high":"High","medium":"Medium","low":"Low"})");
    });
    _server.route("GET", QStringLiteral("/api/getLeadsStatus"), [](const RecordedRequest &) {
        return ScriptedAnswer::jsonText(
            200,
            R"({"new":"New","contacted":"Contacted","qualified":"Qualified","proposal":"Proposal sent","lost":"Lost"})");
    });

    Json::Array &filters = rows(filterModel);
    // Seeds only an empty model, so rows that are already stored survive. If the text does not
    // parse, the model simply stays empty.
    if (filters.empty()) {
        if (std::optional<Json::Value> seeded = Json::parse(seededFilters); seeded && seeded->is_array())
            filters = std::move(seeded->get_array());
    }

    _server.route("POST", QStringLiteral("/api/getFilter"), [this](const RecordedRequest &request) {
        const QString className = requestedClass(request);
        Json::Array matching;
        // Compares the full class name and keeps the stored order: "App\Models\Ticket" gives
        // filters 1, 2 and 3. The criteria go out as they are stored, either an object or JSON
        // text.
        for (const Json::Value &filter : rows(filterModel)) {
            if (filter.is_object() && textOf(filter.get_object(), "filter_model") == className)
                matching.push_back(filter);
        }
        return ScriptedAnswer::json(200, Json::Object{{"status", true}, {"data", std::move(matching)}});
    });

    _server.route("POST", QStringLiteral("/api/getActiveFilterV2"), [this](const RecordedRequest &request) {
        const QString className = requestedClass(request);
        // Stays null when the model has no active filter; the answer is still a 200 with a true
        // status, so the client has to look at "data".
        Json::Value active = nullptr;
        for (const Json::Value &filter : rows(filterModel)) {
            const Json::Object *record = filter.if_object();
            // The first active filter in stored order is taken, and the search ends there.
            if (record && textOf(*record, "filter_model") == className && Json::integer(*record, "active") == 1) {
                active = filter;
                break;
            }
        }
        return ScriptedAnswer::json(200, Json::Object{{"status", true}, {"data", std::move(active)}});
    });

    // Makes one filter of the model active and every other one of it inactive.
    _server.route("GET", QStringLiteral("/api/setActiveFilter"), [this](const RecordedRequest &request) {
        // This route gets the short model name and completes it, so "Task" becomes
        // "App\Models\Task"; the two routes above expect the full name.
        const QString className =
            QStringLiteral("App\\Models\\") + request.query.queryItemValue(QStringLiteral("filter_model"));
        const QString id = request.query.queryItemValue(QStringLiteral("filter_id"));
        Json::Array &stored = rows(filterModel);
        const auto ofModel = [&className](const Json::Value &filter) {
            return filter.is_object() && textOf(filter.get_object(), "filter_model") == className;
        };
        // Checked before anything is changed, so a wrong id cannot leave the model without an
        // active filter. Id 5 with the model "Ticket" is refused, because filter 5 belongs to
        // "Task".
        const bool known = std::any_of(stored.begin(), stored.end(), [&](const Json::Value &filter) {
            return ofModel(filter) && textOf(filter.get_object(), "id") == id;
        });
        if (!known)
            return notFound();
        // One pass sets the chosen filter and clears its siblings, which keeps at most one active
        // per model. Choosing 3 for "Ticket" turns 1 and 2 off, while filter 4 of "Task" stays
        // active.
        for (Json::Value &filter : stored) {
            if (ofModel(filter))
                filter.get_object()["active"] = textOf(filter.get_object(), "id") == id ? 1 : 0;
        }
        return ScriptedAnswer::jsonText(200, R"({"status":true,"message":"Filter is updated"})");
    });

    _server.route("POST", QStringLiteral("/api/deleteFilter"), [this](const RecordedRequest &request) {
        // The id and the model are read from the query, although this is a POST.
        const QString id = request.query.queryItemValue(QStringLiteral("id"));
        Json::Array &stored = rows(filterModel);
        const auto found = std::find_if(stored.begin(), stored.end(), [&id](const Json::Value &filter) {
            return filter.is_object() && textOf(filter.get_object(), "id") == id;
        });
        // The model has to be "Filter" itself, not the class the filter belongs to. The end check
        // must come before the erase, which needs an existing row.
        if (request.query.queryItemValue(QStringLiteral("model")) != filterModel || found == stored.end())
            return notFound();
        // Deleting the active filter promotes no other one; "getActiveFilterV2" then answers null
        // for that model until another is chosen.
        stored.erase(found);
        return ScriptedAnswer::jsonText(200, R"({"status":true,"message":"Filter deleted"})");
    });
}
