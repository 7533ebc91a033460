// The demo's frequently asked questions and the first-page list call that serves them.
#include "demo_backend.h"

namespace {

// "to_whom" 2: shown to customers too.
constexpr std::string_view faqs = R"([
  {"id": 1, "organization_id": 1, "to_whom": 2, "question": "<p>How do I open a support ticket?</p>",
   "answer": "<p>Choose <b>Tickets</b> in the side menu, then <b>New ticket</b>. Describe the problem and attach screenshots if you have them.</p>",
   "file": []},
  {"id": 2, "organization_id": 1, "to_whom": 2, "question": "<p>Where can I see my invoices?</p>",
   "answer": "<p>Open <b>Invoices</b> from the side menu. Paid and open invoices are listed with their due dates; each can be downloaded as a PDF.</p>",
   "file": null},
  {"id": 3, "organization_id": 1, "to_whom": 1, "question": "<p>How do I log my hours for a task?</p>",
   "answer": "<p>Open the task, choose <i>Add time</i> and enter the start and end. Hours appear on your timesheet the same day.</p>"},
  {"id": 4, "organization_id": 1, "to_whom": 1, "question": "<p>Who approves time-off requests?</p>",
   "answer": "<p>Your team lead approves them. You get a notification as soon as a request is approved or declined.</p>",
   "file": []},
  {"id": 5, "organization_id": 1, "to_whom": 2, "question": null,
   "answer": "<p>Call <a href=\"tel:+18005550123\">1-800-555-0123</a> or write to <a href=\"mailto:help@northwind.example\">help@northwind.example</a>.</p>"}
])";

// Gives the model a request names, or empty text when the parameter is missing.
QString modelOf(const RecordedRequest &request)
{
    return request.query.queryItemValue(QStringLiteral("model"));
}

} // namespace

// Stores the questions under the model name that the list route looks up.
void DemoBackend::_installFaqRoutes()
{
    // Text that fails to parse, or is no array, stores nothing; a request for "FAQ" then gets the
    // 422 below unless rows were stored elsewhere.
    if (auto rows = Json::parse(faqs); rows && rows->is_array())
        _models.insert(QStringLiteral("FAQ"), rows->get_array());
    _server.route("GET", QStringLiteral("/api/index"), [this](const RecordedRequest &request) {
        const QString model = modelOf(request);
        // Checked before any page is built, so an unknown or missing model name is refused instead
        // of being passed to page().
        if (!_models.contains(model))
            return ScriptedAnswer::jsonText(422, R"({"message":"Unknown model"})");
        Json::Object query;
        // Only the page number is handed on; other parameters of the request have no effect here.
        // "page=2" gives 2, while a missing or non-numeric value gives 0.
        query["page"] = request.query.queryItemValue(QStringLiteral("page")).toLongLong();
        return ScriptedAnswer::json(200, Json::Object{{"data", page(model, query)}});
    });
}
