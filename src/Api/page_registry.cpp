/*
 * Keeps one stored list of page entries and extends it under a shared lock. appendIfMissing reads
 * the list, searches it and writes it back; read and write take no lock themselves, so a caller
 * combining them must hold mutex() throughout. removeRepeatedKeys works on a list in memory and
 * stores nothing.
 */
#include "Api/page_registry.h"

#include "shared/local/hive_service.h"

#include <set>

namespace {
const QString registryKey = QStringLiteral("listModules");
}

Json::Object PageRegistry::entry(const QString &dataKey)
{
    return Json::Object{{"dataKey", Json::fromQString(dataKey)}, {"lastUpdated", nullptr}};
}

AsyncMutex &PageRegistry::mutex()
{
    static AsyncMutex lock;
    return lock;
}

QCoro::Task<Json::Array> PageRegistry::read()
{
    Json::Value stored = co_await HiveService::readData(registryKey);
    if (Json::Array *list = stored.if_array())
        co_return std::move(*list);
    co_return Json::Array();
}

QCoro::Task<> PageRegistry::write(Json::Array registry)
{
    co_await HiveService::writeData(registryKey, std::move(registry));
}

QCoro::Task<> PageRegistry::appendIfMissing(QString dataKey)
{
    if (dataKey.isEmpty())
        co_return;
    // Held across the read and the write until the coroutine ends, the early return for a known
    // key included.
    const auto guard = co_await mutex().lock();
    Json::Array registry = co_await read();
    const boost::json::string key = Json::toJsonString(dataKey);
    for (const Json::Value &item : registry) {
        const Json::Object *object = item.if_object();
        const Json::Value *registered = object ? object->if_contains("dataKey") : nullptr;
        if (registered && registered->is_string() && registered->get_string() == key)
            co_return;
    }
    registry.push_back(entry(dataKey));
    co_await write(std::move(registry));
}

void PageRegistry::removeRepeatedKeys(Json::Array &registry)
{
    std::set<std::string, std::less<>> seen;
    Json::Array unique;
    unique.reserve(registry.size());
    for (Json::Value &item : registry) {
        const Json::Object *object = item.if_object();
        const Json::Value *key = object ? object->if_contains("dataKey") : nullptr;
        if (key && key->is_string()) {
            // emplace reports false for a key already seen, so A, B, A leaves A, B. Entries
            // without a text key are not compared and stay.
            if (!seen.emplace(key->get_string()).second)
                continue;
        }
        unique.push_back(std::move(item));
    }
    registry = std::move(unique);
}
