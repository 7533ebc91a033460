#include "widgets/address/province_lookup.h"

#include "Api/get_list_api.h"

#include <QPointer>

std::optional<Json::Array> ProvinceLookup::cached(const QString &country) const
{
    const auto found = _answers.constFind(country);
    if (found == _answers.constEnd())
        return std::nullopt;
    return *found;
}

void ProvinceLookup::request(const QString &country)
{
    if (_answers.contains(country) || _pending.contains(country))
        return;
    _pending.insert(country);
    _fetch(country);
}

QCoro::Task<> ProvinceLookup::_fetch(QString country)
{
    QPointer<ProvinceLookup> self(this);
    Json::Array provinces = co_await GetListApi::fetchProvinces(nullptr, country);
    if (!self)
        co_return;
    _pending.remove(country);
    _answers.insert(country, std::move(provinces));
    emit answered(country);
}
