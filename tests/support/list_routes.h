// The calls a list screen's loader makes as it starts, answered for a user
// without saved filters and a server with no changes to report.
#pragma once

#include "stand_in_backend.h"

#include <QHash>

inline void scriptListStart(StandInBackend &server)
{
    server.script("POST", QStringLiteral("/api/getFilter"), ScriptedAnswer::jsonText(200, R"({"data":[]})"));
    server.script("POST", QStringLiteral("/api/getActiveFilterV2"), ScriptedAnswer::jsonText(200, R"({"data":null})"));
    server.script("POST", QStringLiteral("/api/checkUpdatesSince"),
                  ScriptedAnswer::jsonText(200, R"({"has_changes":false})"));
}

// Answers every list page with the rows given for its model, as one page.
inline void serveModelRows(StandInBackend &server, QHash<QString, Json::Array> rows)
{
    server.route("POST", QStringLiteral("/api/fetchData"), [rows = std::move(rows)](const RecordedRequest &request) {
        const Json::Object body = request.json().value_or(Json::Object()).as_object();
        const Json::Array page = rows.value(Json::text(body, "model"));
        return ScriptedAnswer::json(
            200,
            Json::Object{{"data", page}, {"current_page", 1}, {"last_page", 1}, {"total", std::int64_t(page.size())}});
    });
}
