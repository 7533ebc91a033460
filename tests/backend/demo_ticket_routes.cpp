// The demo's tickets: the seed's rows, their times moved so that they fall
// on the last few days whenever the demo runs. The list itself is the
// generic "fetchData" of the model "Ticket"; a created ticket gets its
// number, creator, times and owners as the server gives them, and an
// edited one keeps the size and type of each file it still lists.
#include "demo_backend.h"
#include "shared/utilities/date_text.h"

#include <QMimeDatabase>
#include <QTimer>

namespace {

// The day the seed's ticket times were written for.
const QDate seedToday(2026, 12, 16);

QString isoNow()
{
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'000Z'"));
}

// The name of the demo user a request's token belongs to ("demo-<username>-<id>").
QString creatorOf(const RecordedRequest &request)
{
    const QList<QByteArray> parts = request.header("Authorization").mid(int(qstrlen("Bearer "))).split('-');
    const QByteArray user = parts.size() >= 2 ? parts.at(1) : QByteArray();
    if (user == "dana")
        return QStringLiteral("Dana Whitfield");
    if (user == "omar")
        return QStringLiteral("Omar Haddad");
    if (user == "harbor")
        return QStringLiteral("Grace Liu");
    return QStringLiteral("Demo user");
}

// The owner object that the first stored ticket with this id under idKey carries under ownerKey.
Json::Value ownerOf(const Json::Array &tickets, const char *idKey, const char *ownerKey, const Json::Value *id)
{
    if (!id || Json::mapText(*id).empty())
        return nullptr;
    for (const Json::Value &row : tickets) {
        const Json::Object *ticket = row.if_object();
        const Json::Value *rowId = ticket ? ticket->if_contains(idKey) : nullptr;
        const Json::Value *owner = ticket ? ticket->if_contains(ownerKey) : nullptr;
        if (rowId && owner && owner->is_object() && Json::mapText(*rowId) == Json::mapText(*id))
            return *owner;
    }
    return nullptr;
}

// A kept file sent back as {"file"} alone gets the size and type it had before the edit.
void keepFileDetails(Json::Object &ticket, const Json::Object &before)
{
    Json::Value *files = ticket.if_contains("files");
    const Json::Array *previous = Json::array(before, "files");
    if (!files || !files->is_array() || !previous)
        return;
    for (Json::Value &element : files->get_array()) {
        Json::Object *file = element.if_object();
        if (!file)
            continue;
        const QString path = Json::text(*file, "file");
        for (const Json::Value &old : *previous) {
            const Json::Object *was = old.if_object();
            if (!was || Json::text(*was, "file") != path)
                continue;
            for (const char *key : {"size", "mime_type"}) {
                if (!file->contains(key) && was->contains(key))
                    (*file)[key] = was->at(key);
            }
            break;
        }
    }
}

} // namespace

void DemoBackend::_installTicketRoutes()
{
    const qint64 shift = seedToday.daysTo(QDateTime::currentDateTimeUtc().date());
    for (Json::Value &row : rows(QStringLiteral("Ticket"))) {
        Json::Object *ticket = row.if_object();
        if (!ticket)
            continue;
        for (const char *key : {"created_at", "updated_at"}) {
            std::optional<DateTimeValue> at = DateText::parse(Json::text(*ticket, key));
            if (!at)
                continue;
            at->dateTime = at->dateTime.addDays(shift);
            (*ticket)[key] = Json::fromQString(DateText::format(*at, u"yyyy-MM-dd'T'HH:mm:ss.SSSSSS'Z'"));
        }
    }

    const WriteHook fill = [this](Json::Object &ticket, const Write &write) {
        if (!write.created) {
            keepFileDetails(ticket, write.before);
            return;
        }
        const QString now = isoNow();
        ticket["ticket_number"] =
            Json::fromQString(QStringLiteral("TK-") + QString::number(Json::integer(ticket, "id")));
        ticket["creator_name"] = Json::fromQString(creatorOf(write.request));
        ticket["created_at"] = Json::fromQString(now);
        ticket["updated_at"] = Json::fromQString(now);
        const Json::Array tickets = _models.value(QStringLiteral("Ticket"));
        ticket["employee"] = ownerOf(tickets, "employee_id", "employee", ticket.if_contains("employee_id"));
        ticket["team"] = ownerOf(tickets, "team_id", "team", ticket.if_contains("team_id"));
    };
    _onWrite(QStringLiteral("Ticket"), fill);
    _onWrite(QStringLiteral("CustomerTicket"), fill);

    // A video goes under "tickets/videos/" by its base name and is served from storage.
    _server.route("POST", QStringLiteral("/api/upload-video"), [this](const RecordedRequest &request) {
        const MultipartPart *part = partNamed(request, "file");
        if (!part)
            return ScriptedAnswer::jsonText(422, R"({"message":"The file field is required."})");
        const QString path = QStringLiteral("tickets/videos/") + safeBaseName(part->fileName);
        const QByteArray type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().toUtf8();
        // Routes are not added while one of them is answering.
        QTimer::singleShot(0, &_server, [this, path, type, data = part->data] {
            _server.route("GET", QStringLiteral("/storage/") + path,
                          [data, type](const RecordedRequest &) { return ScriptedAnswer::text(200, data, type); });
        });
        return ScriptedAnswer::json(200, Json::fromQString(path));
    });

    // A document of an edited ticket goes under "tickets/files/" by its base name and is served from storage.
    _server.route("POST", QStringLiteral("/api/upload-ticket-file"), [this](const RecordedRequest &request) {
        const MultipartPart *part = partNamed(request, "file");
        if (!part)
            return ScriptedAnswer::jsonText(422, R"({"message":"The file field is required."})");
        const QString path = QStringLiteral("tickets/files/") + safeBaseName(part->fileName);
        const QString type = QMimeDatabase().mimeTypeForFileNameAndData(path, part->data).name();
        const Json::Object answer{{"file", Json::fromQString(path)},
                                  {"size", std::int64_t(part->data.size())},
                                  {"mime_type", Json::fromQString(type)}};
        QTimer::singleShot(0, &_server, [this, path, type, data = part->data] {
            _server.route("GET", QStringLiteral("/storage/") + path, [data, type](const RecordedRequest &) {
                return ScriptedAnswer::text(200, data, type.toUtf8());
            });
        });
        return ScriptedAnswer::json(200, answer);
    });
}
