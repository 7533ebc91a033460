/*
 * Fetches the provinces of a country at most once at a time and keeps the answer in memory. A
 * caller tries cached first, then calls request and waits for answered, after which cached has the
 * list.
 */
#include "widgets/address/province_lookup.h"

#include "Api/get_list_api.h"

#include <QPointer>

namespace {

QString valueOf(const Json::Object &record, std::string_view key)
{
    const Json::Value *value = record.if_contains(key);
    return value && !value->is_null() ? QString::fromStdString(Json::mapText(*value)) : QString();
}

} // namespace

QString ProvinceLookup::provinceName(const Json::Object &address, const Json::Array &provinces)
{
    if (!address.contains("prov"))
        return {};
    const QString prov = valueOf(address, "prov");
    // Items that are not objects are skipped, and an empty list falls through to the raw value.
    for (const Json::Value &item : provinces) {
        if (item.is_object() && valueOf(item.get_object(), "id") == prov)
            return valueOf(item.get_object(), "name");
    }
    return prov;
}

std::optional<Json::Array> ProvinceLookup::cached(const QString &country) const
{
    const auto found = _answers.constFind(country);
    if (found == _answers.constEnd())
        return std::nullopt;
    return *found;
}

void ProvinceLookup::request(const QString &country)
{
    // An empty list counts as an answer too, so such a country is not asked for again.
    if (_answers.contains(country) || _pending.contains(country))
        return;
    _pending.insert(country);
    _fetch(country);
}

// The country is taken by value because the coroutine goes on after the caller's reference may be
// gone.
QCoro::Task<> ProvinceLookup::_fetch(QString country)
{
    // This object may be destroyed during the wait, so no member is touched until the pointer has
    // been checked.
    QPointer<ProvinceLookup> self(this);
    Json::Array provinces = co_await GetListApi::fetchProvinces(nullptr, country);
    if (!self)
        co_return;
    _pending.remove(country);
    // Stored before the signal, so that a slot can read it through cached.
    _answers.insert(country, std::move(provinces));
    emit answered(country);
}
