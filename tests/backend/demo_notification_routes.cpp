// The demo user's notifications and the calls that read and delete them.
#include "demo_backend.h"
#include "modules/notification/notification_list.h"

namespace {

// One key for the seeding and for the handlers below, so they all read and change the same list
// through rows(model).
const QString model = QStringLiteral("Notification");

// Times are counted back from now, so the rows keep their age whenever the demo runs. For 60 * 26
// minutes the row was created 26 hours ago and read ten minutes after that. A read row younger
// than ten minutes would get a "read_at" in the future.
Json::Object notification(int id, const char *title, const char *body, qint64 minutesAgo, bool read)
{
    const QDateTime created = QDateTime::currentDateTime().addSecs(-minutesAgo * 60);
    Json::Object row{
        {"id", id}, {"title", title}, {"body", body}, {"created_at", created.toString(Qt::ISODate).toStdString()}};
    row["read_at"] =
        read ? Json::Value(created.addSecs(600).toString(Qt::ISODate).toStdString()) : Json::Value(nullptr);
    return row;
}

Json::Array seededNotifications()
{
    return {
        notification(9001, "New ticket assigned to you",
                     "<p>Ticket <a href=\"https://northwind.example/admin/tickets/1201\">#1201 Printer on 3rd floor "
                     "offline</a> was assigned to you by <b>Maria</b>.</p>",
                     4, false),
        notification(9002, "Task due tomorrow",
                     "<p>The task <i>Replace lobby badge reader</i> is due tomorrow at 10:00.</p>", 95, false),
        notification(9003, "Invoice paid",
                     "<p>Harbor Dental Group paid invoice INV-2041. Questions: "
                     "<a href=\"mailto:billing@northwind.example\">billing@northwind.example</a></p>",
                     60 * 26, true),
        notification(9004, "Maintenance window",
                     "<p>The server will be updated on Sunday night. Expect a short outage.</p>", 60 * 24 * 40, true),
    };
}

} // namespace

void DemoBackend::_installNotificationRoutes()
{
    // This has to come before the loop further down, which makes one pair of routes for each row
    // it finds in the store.
    _models.insert(model, seededNotifications());
    // The list as the drawer and the home screen read it.
    _server.route("GET", QStringLiteral("/api/notifications"), [this](const RecordedRequest &) {
        return ScriptedAnswer::json(200, Json::Object{{"data", rows(model)}});
    });
    _server.route("GET", QStringLiteral("/api/getNotificationCount"), [this](const RecordedRequest &) {
        qint64 unread = 0;
        // Counted anew on each request with the client's own unread rule, so marking or deleting a
        // row shows in the next answer.
        for (const Json::Value &row : rows(model))
            unread += row.is_object() && NotificationList::isUnread(row.get_object()) ? 1 : 0;
        return ScriptedAnswer::json(200, Json::Object{{"count", unread}});
    });
    for (const Json::Value &row : rows(model)) {
        // The id is copied into both handlers, because the row itself may be gone by the time a
        // request comes. The loop runs once, so a row added later gets no routes of its own.
        const qint64 id = Json::integer(row.get_object(), "id");
        const QString path = QStringLiteral("/api/notifications/") + QString::number(id);
        _server.route("POST", path + QStringLiteral("/read"), [this, id](const RecordedRequest &) {
            for (Json::Value &entry : rows(model)) {
                // Reading a row a second time replaces its "read_at" with the current time.
                if (Json::integer(entry.get_object(), "id") == id)
                    entry.get_object()["read_at"] = QDateTime::currentDateTime().toString(Qt::ISODate).toStdString();
            }
            return ScriptedAnswer::jsonText(200, R"({"message":"Notification marked as read"})");
        });
        _server.route("DELETE", path, [this, id](const RecordedRequest &) {
            Json::Array &list = rows(model);
            const auto found = std::find_if(list.begin(), list.end(), [id](const Json::Value &entry) {
                return Json::integer(entry.get_object(), "id") == id;
            });
            // The route outlives its row, so a second delete of the same id ends here.
            if (found == list.end())
                return ScriptedAnswer::jsonText(404, R"({"message":"Notification not found"})");
            list.erase(found);
            return ScriptedAnswer::jsonText(200, R"({"message":"Notification deleted"})");
        });
    }
}
