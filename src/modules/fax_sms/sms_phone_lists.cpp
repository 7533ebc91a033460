/*
 * Moves the phone and employee look-up lists between the server, the local store and the SMS
 * screens, and posts the first message of a conversation. The list functions take their endpoint,
 * store key and model name from one table, source. A screen reads the stored rows, fetches fresh
 * ones and hands those back to store, which wraps them in the nesting that storedRows unwraps. No
 * state is kept here between calls, so the order in which answers arrive is for the caller to
 * settle with NewestAnswer.
 */
#include "modules/fax_sms/sms_phone_lists.h"

#include "Api/api_client.h"
#include "Api/get_list_api.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "shared/utilities/cache_format.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSmsLists, "orvane.sms.create")

namespace SmsPhoneLists {

// The sources are function statics, built on the first call and kept until the program ends, so
// the returned reference stays valid. A new List value needs its own case; without one it ends at
// the organisation's source.
const Source &source(List list)
{
    static const Source customers{QStringLiteral("getPhoneCustomers"), QStringLiteral("SmsChatPhoneCustomers"),
                                  QStringLiteral("Customer")};
    static const Source leads{QStringLiteral("getPhoneLeads"), QStringLiteral("SmsChatPhoneLeads"),
                              QStringLiteral("Lead")};
    static const Source vendors{QStringLiteral("getPhoneVendors"), QStringLiteral("SmsChatPhoneVendors"),
                                QStringLiteral("Vendor")};
    static const Source contacts{QStringLiteral("getPhoneContacts"), QStringLiteral("SmsChatPhoneContacts"),
                                 QStringLiteral("Contact")};
    static const Source organisation{QStringLiteral("getOrgPhones"), QStringLiteral("SmsChatOrgPhones"), QString()};
    static const Source employees{QStringLiteral("getEmployees"), QStringLiteral("SmsChatEmployees"),
                                  QStringLiteral("Employee")};
    switch (list) {
    case List::Customers: return customers;
    case List::Leads: return leads;
    case List::Vendors: return vendors;
    case List::Contacts: return contacts;
    case List::Organisation: return organisation;
    case List::Employees: return employees;
    }
    return organisation;
}

std::optional<List> refetchedBy(const Json::Object &event)
{
    const Json::Value *model = event.if_contains("model");
    if (!model || !model->is_string())
        return std::nullopt;
    const QString name = Json::toQString(model->get_string());
    // Searches all, which leaves out Employees, so an employee update gives nullopt here. A source
    // with an empty model is passed over; otherwise an event with an empty model name would match
    // it.
    for (List list : all) {
        if (!source(list).model.isEmpty() && source(list).model == name)
            return list;
    }
    return std::nullopt;
}

std::optional<QList<Json::Object>> storedRows(const Json::Value &stored)
{
    // The rows sit two levels down, as in {"data": {"data": [...]}}. A missing level gives
    // nullopt, while an empty array gives an empty list, which callers take as a real answer.
    const Json::Object *entry = stored.if_object();
    const Json::Object *page = entry ? Json::object(*entry, "data") : nullptr;
    const Json::Array *rows = page ? Json::array(*page, "data") : nullptr;
    if (!rows)
        return std::nullopt;
    QList<Json::Object> records;
    // Entries that are not objects are dropped, so the result can be shorter than the stored
    // array.
    for (const Json::Value &row : *rows) {
        if (const Json::Object *record = row.if_object())
            records.append(*record);
    }
    return records;
}

QCoro::Task<std::optional<QList<Json::Object>>> readStored(List list)
{
    const Json::Value stored = co_await HiveService::readData(source(list).key);
    co_return storedRows(stored);
}

QCoro::Task<std::optional<QList<Json::Object>>> fetch(List list)
{
    GetListApi::LookupRequest request;
    request.endpoint = source(list).endpoint;
    request.timeout = ApiClient::noTimeout;
    const GetListApi::LookupOutcome outcome = co_await GetListApi::lookup(std::move(request));
    // A failure returns nullopt rather than an empty list, so that callers keep the rows they
    // already show.
    if (outcome.kind != GetListApi::LookupOutcome::Kind::Read) {
        const QString why = outcome.error.isEmpty() ? QStringLiteral("status %1").arg(outcome.status) : outcome.error;
        qCWarning(lcSmsLists).noquote() << QStringLiteral("Error fetching %1: %2").arg(source(list).endpoint, why);
        co_return std::nullopt;
    }
    QList<Json::Object> rows;
    rows.reserve(int(outcome.items.size()));
    for (const Json::Value &item : outcome.items)
        rows.append(item.get_object());
    co_return rows;
}

QCoro::Task<> store(List list, QList<Json::Object> rows)
{
    Json::Array records;
    for (Json::Object &row : rows)
        records.push_back(std::move(row));
    Result<Json::Object> page = CacheFormat::normalize(std::move(records));
    // When normalize fails nothing is written, and the earlier stored copy stays.
    if (page)
        co_await HiveService::writeData(source(list).key, std::move(page.value()));
}

// The strings are taken by value because the coroutine is suspended during the post and must not
// depend on the caller's variables.
QCoro::Task<bool> sendFirstMessage(QString from, QString to, QString message)
{
    const Json::Value token = CacheHelper::getData(QStringLiteral("token"));
    const HttpHeaders headers{
        ApiHeaders::authorization(token.is_string() ? Json::toQString(token.get_string()) : QString()),
        ApiHeaders::json};
    const Json::Value body = Json::Object{
        {"from", Json::fromQString(from)}, {"to", Json::fromQString(to)}, {"msg", Json::fromQString(message)}};
    const ApiResponse response =
        co_await ApiClient::postJson(ApiClient::endpoint(QStringLiteral("sendMessageFromApp")), headers, body);
    if (!response.answered()) {
        qCWarning(lcSmsLists).noquote() << QStringLiteral("Error sending the SMS: ") + response.error;
        co_return false;
    }
    qCDebug(lcSmsLists).noquote()
        << QStringLiteral("Send SMS answer %1: %2").arg(response.status).arg(response.bodyText());
    // Exactly 200 counts as sent: an answer of 201 would be reported as a failure.
    co_return response.status == 200;
}

} // namespace SmsPhoneLists
