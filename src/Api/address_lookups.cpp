/*
 * Runs the two address look-ups as coroutines that build their request with one shared helper and
 * return the outcome of GetListApi::lookup unchanged.
 */
#include "Api/address_lookups.h"

namespace AddressLookups {

namespace {

GetListApi::LookupRequest formLookup(QString endpoint, std::optional<Json::Object> body)
{
    GetListApi::LookupRequest request;
    request.endpoint = std::move(endpoint);
    // No body and an object stay distinct: countries passes nullopt, provinces an object.
    request.body = std::move(body);
    request.sendsContentType = true;
    return request;
}

} // namespace

QCoro::Task<GetListApi::LookupOutcome> countries()
{
    return GetListApi::lookup(formLookup(QStringLiteral("getCountries"), std::nullopt));
}

QCoro::Task<GetListApi::LookupOutcome> provinces(QString countryCode)
{
    return GetListApi::lookup(
        formLookup(QStringLiteral("getProvinces"), Json::Object{{"countryCode", Json::fromQString(countryCode)}}));
}

} // namespace AddressLookups
