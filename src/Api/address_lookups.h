#pragma once

#include "Api/get_list_api.h"

// The country and province look-ups that the customer and vendor forms ask
// themselves: "Authorization" and "Content-Type", no stored copy, no bar;
// the items are the answer object's entries in its order.
namespace AddressLookups {

// GET "getCountries".
QCoro::Task<GetListApi::LookupOutcome> countries();
// POST "getProvinces" with {"countryCode": the code}.
QCoro::Task<GetListApi::LookupOutcome> provinces(QString countryCode);

} // namespace AddressLookups
