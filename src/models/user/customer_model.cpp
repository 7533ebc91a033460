/*
 * Turns a JSON object into a CustomerData by passing ten optional texts through one RecordReader;
 * the reads themselves are not checked, so a failed one shows only in the Result that finish
 * returns at the end.
 */
#include "models/user/customer_model.h"

#include "models/record_reader.h"

Result<CustomerData> CustomerData::fromJson(const Json::Object &json)
{
    RecordReader read(json);
    CustomerData customer;
    customer.organizationName = read.optionalText("organization_name");
    customer.phone = read.optionalText("phone");
    customer.unit = read.optionalText("unit");
    customer.address = read.optionalText("address");
    customer.city = read.optionalText("city");
    customer.country = read.optionalText("country");
    customer.prov = read.optionalText("prov");
    customer.postal = read.optionalText("postal");
    customer.fax = read.optionalText("fax");
    customer.ext = read.optionalText("ext");
    return read.finish(std::move(customer));
}
