#pragma once

#include "shared/utilities/json.h"
#include "shared/utilities/result.h"

// The one shape in which list answers are stored:
// {"data": {"data": rows, "last_page", "per_page", "current_page", "total"}, "lastUpdated"?}
class CacheFormat {
public:
    // Builds a new cached page entry from any server answer or earlier entry.
    // Fails only when "data" is neither a list, a map nor null. Hand over a
    // value you no longer need (std::move) and its rows are moved, not copied.
    static Result<Json::Object> normalize(Json::Value raw, const Json::Value &lastUpdated = nullptr);
};
