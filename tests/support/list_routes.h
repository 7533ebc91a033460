// The calls a list screen's loader makes as it starts, answered for a user
// without saved filters and a server with no changes to report.
#pragma once

#include "stand_in_backend.h"

inline void scriptListStart(StandInBackend &server)
{
    server.script("POST", QStringLiteral("/api/getFilter"), ScriptedAnswer::jsonText(200, R"({"data":[]})"));
    server.script("POST", QStringLiteral("/api/getActiveFilterV2"), ScriptedAnswer::jsonText(200, R"({"data":null})"));
    server.script("POST", QStringLiteral("/api/checkUpdatesSince"),
                  ScriptedAnswer::jsonText(200, R"({"has_changes":false})"));
}
