/*
 * Brings the forms a list answer can take (a bare list, rows under "data" or "items", or an entry
 * stored before) into one nested entry. The rows are moved into a page first, then missing
 * counters are taken from the outer object or worked out from the row count, and the time stamp
 * goes on last.
 */
#include "shared/utilities/cache_format.h"

namespace {

const char *kindName(boost::json::kind kind)
{
    switch (kind) {
    case boost::json::kind::string: return "text";
    case boost::json::kind::bool_: return "boolean";
    case boost::json::kind::object: return "map";
    default: return "number";
    }
}

bool isMissing(const Json::Object &object, std::string_view key)
{
    const Json::Value *value = object.if_contains(key);
    return !value || value->is_null();
}

} // namespace

Result<Json::Object> CacheFormat::normalize(Json::Value raw, const Json::Value &lastUpdated)
{
    Json::Object page{{"data", Json::Array()}};
    Json::Object *source = raw.if_object();

    // The rows are moved out of the source; its other top-level keys stay readable.
    if (source) {
        Json::Value *data = source->if_contains("data");
        if (data && data->is_object()) {
            // A map under "data" is taken as the whole page, so an entry normalized before keeps
            // its own counters.
            page = std::move(data->get_object());
        } else if (data) {
            page["data"] = std::move(*data);
        } else if (Json::Value *items = source->if_contains("items"); items && items->is_array()) {
            page["data"] = std::move(*items);
        }
    } else if (raw.is_array()) {
        page["data"] = std::move(raw);
    }

    if (isMissing(page, "data"))
        page["data"] = Json::Array();
    const Json::Value &rows = page["data"];
    if (!rows.is_array())
        return Error{QStringLiteral("Invalid page data: expected a list, got a %1").arg(kindName(rows.kind()))};
    // Counted before the counters are added: new keys can make the page move its values, and
    // `rows` would then dangle.
    const auto rowCount = std::int64_t(rows.get_array().size());

    static constexpr std::string_view counters[] = {"last_page", "per_page", "current_page", "total"};
    for (const std::string_view key : counters) {
        if (!isMissing(page, key))
            continue;
        const Json::Value *outer = source ? source->if_contains(key) : nullptr;
        page[key] = outer ? *outer : Json::Value(nullptr);
    }
    // In the order of `counters`: three rows without counters give last_page 1, per_page 3,
    // current_page 1, total 3.
    const std::int64_t defaults[] = {1, rowCount, 1, rowCount};
    for (std::size_t i = 0; i < std::size(counters); ++i) {
        if (page[counters[i]].is_null())
            page[counters[i]] = defaults[i];
    }

    Json::Object entry{{"data", std::move(page)}};
    // The caller's time stamp wins over the one in the source.
    if (!lastUpdated.is_null()) {
        entry["lastUpdated"] = lastUpdated;
    } else if (source && !isMissing(*source, "lastUpdated")) {
        entry["lastUpdated"] = std::move(source->at("lastUpdated"));
    }
    return entry;
}
