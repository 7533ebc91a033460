/*
 * Works out which pages the user's permission codes open and stores them as the "listModules"
 * registry, replacing what was there.
 */
#include "modules/home/home_modules.h"

#include "modules/home/home_logging.h"
#include "shared/local/hive_service.h"

#include <QHash>
#include <QString>

#include <utility>

namespace HomeModules {

Json::Array getModulesByPermissions(const QList<qint64> &permissions)
{
    // The order here is the order of the registry. One code may open several entries: 32010 yields
    // both FaxGroupF0P1 and ChatgroupF0P1.
    static const std::pair<const char *, qint64> table[] = {
        {"FaxGroupF0P1", 32010},       {"ChatgroupF0P1", 32010},  {"CustomerF0P1", 1010},
        {"ServiceF0P1", 3010},         {"LeadsF0P1", 21010},      {"QuoteF0P1", 22010},
        {"EmployeeF0P1", 2010},        {"TeamF0P1", 6010},        {"EmployeeAvailabilityFormF0P1", 35010},
        {"ActualTimeSheetF0P1", 5010}, {"VendorFormF0P1", 10010}, {"ServicesContactsF0P1", 4010},
        {"TaskF0P1", 28010},           {"TicketF0P1", 8010},
    };
    Json::Array entries;
    for (const auto &[key, code] : table) {
        if (permissions.contains(code))
            entries.push_back(Json::Object{{"dataKey", key}, {"lastUpdated", nullptr}});
    }
    return entries;
}

// For keys A, B, A the result is A, B, with A in first place holding the third entry's value. The
// hash maps a key's text to its index in the result.
Json::Array keyedByDataKey(const Json::Array &entries)
{
    Json::Array keyed;
    QHash<QString, std::size_t> places;
    for (const Json::Value &entry : entries) {
        const Json::Value *key = entry.is_object() ? entry.get_object().if_contains("dataKey") : nullptr;
        if (!key || key->is_null())
            continue;
        const QString text =
            key->is_string() ? Json::toQString(key->get_string()) : QString::fromStdString(Json::write(*key));
        if (const auto place = places.constFind(text); place != places.cend()) {
            keyed[*place] = entry;
            continue;
        }
        // The size before the append is the index the entry is about to get.
        places.insert(text, keyed.size());
        keyed.push_back(entry);
    }
    return keyed;
}

QCoro::Task<Json::Array> prepareModules(Json::Array entries)
{
    Json::Array keyed = keyedByDataKey(entries);
    // A copy goes to the store, since the keyed list is still needed as the result.
    Json::Value list(keyed);
    co_await HiveService::writeData(QStringLiteral("listModules"), std::move(list));
    co_return keyed;
}

} // namespace HomeModules
