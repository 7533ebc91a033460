/*
 * Reads the fields of an SMS conversation record and sends the changes made to one conversation. A
 * code that is missing or of another type becomes none in integerOf(), and each caller picks its
 * own default for that. The calls are coroutines that share jsonHeaders() and take an HTTP status
 * of 200 alone as success; failures are logged and, apart from markAsRead(), also reported in the
 * result.
 */
#include "modules/fax_sms/sms_chat_records.h"

#include "Api/api_client.h"
#include "shared/local/cache_helper.h"
#include "shared/utilities/base64.h"
#include "shared/utilities/date_text.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSmsChat, "orvane.sms.chat")

namespace {

const QColor green = QColor::fromRgba(0xFF4CAF50);
const QColor blue = QColor::fromRgba(0xFF2196F3);
const QColor red = QColor::fromRgba(0xFFF44336);
const QColor grey = QColor::fromRgba(0xFF9E9E9E);

// Takes whole numbers and texts of one, so 20 and "20" both give 20, while "abc", a boolean, a
// double or a null pointer gives none.
std::optional<qint64> integerOf(const Json::Value *value)
{
    if (!value)
        return std::nullopt;
    if (value->is_int64())
        return value->get_int64();
    if (value->is_uint64())
        return qint64(value->get_uint64());
    if (value->is_string()) {
        bool ok = false;
        const qint64 number = Json::toQString(value->get_string()).toLongLong(&ok);
        if (ok)
            return number;
    }
    return std::nullopt;
}

HttpHeaders jsonHeaders()
{
    const Json::Value token = CacheHelper::getData(QStringLiteral("token"));
    return {ApiHeaders::authorization(token.is_string() ? Json::toQString(token.get_string()) : QString()),
            ApiHeaders::json};
}

} // namespace

namespace SmsChat {

StatusLook statusLook(const Json::Value *code)
{
    switch (integerOf(code).value_or(0)) {
    case 10: return {QStringLiteral("Active"), blue};
    case 20: return {QStringLiteral("Finished"), red};
    case 30: return {QStringLiteral("Spam"), grey};
    default: return {QStringLiteral("New"), green};
    }
}

// Unlike statusLook(), which shows a record without a status as "New", this keeps the missing code
// apart as none.
std::optional<qint64> statusCode(const Json::Object &record)
{
    return integerOf(record.if_contains("status"));
}

QString textOf(const Json::Object &record, std::string_view key)
{
    const Json::Value *value = record.if_contains(key);
    if (!value)
        return {};
    if (value->is_string())
        return Json::toQString(value->get_string());
    if (value->is_int64())
        return QString::number(value->get_int64());
    if (value->is_uint64())
        return QString::number(value->get_uint64());
    return {};
}

// Just a missing or null value moves on to the next key, so an empty name is returned as it is. A
// value that is no text is written out by Json::mapText().
QString title(const Json::Object &record)
{
    for (const char *key : {"client_name", "client_phone"}) {
        const Json::Value *value = record.if_contains(key);
        if (value && !value->is_null())
            return value->is_string() ? Json::toQString(value->get_string())
                                      : QString::fromStdString(Json::mapText(*value));
    }
    return QStringLiteral("NA");
}

// Gives a copy, so the result may be kept after the record is gone.
Json::Object latestMessage(const Json::Object &record)
{
    const Json::Object *message = Json::object(record, "latest_chatmsg");
    return message ? *message : Json::Object();
}

std::optional<QString> ownerName(const Json::Object &record)
{
    const Json::Object *owner = Json::object(record, "employee");
    const Json::Value *name = owner ? owner->if_contains("name") : nullptr;
    if (!name || !name->is_string())
        return std::nullopt;
    return Json::toQString(name->get_string());
}

// A double is handled here because integerOf() gives none for it: 3.0 counts as 3, and a fraction
// is cut off.
qint64 unreadCount(const Json::Object &record)
{
    const Json::Value *count = record.if_contains("unread_count");
    if (count && count->is_double())
        return qint64(count->get_double());
    return integerOf(count).value_or(0);
}

QString messageText(const Json::Object &message)
{
    return stringToBase64Url::decodeOrAsIs(Json::text(message, "msg"));
}

QString dateText(const Json::Object &message)
{
    const std::optional<DateTimeValue> value = DateText::parse(Json::text(message, "created_at"));
    if (!value)
        return {};
    // A time whose spec is not local came with a zone or offset of its own and is shown in UTC;
    // one without is not shifted.
    const bool zoned = value->dateTime.timeSpec() != Qt::LocalTime;
    return DateText::format(*value, datePattern, zoned ? DateZone::Utc : DateZone::AsWritten);
}

QString messageStatusKey(const Json::Object &message)
{
    // The fallback is -1 and not 0, since 0 means received and a missing code has to read as
    // unknown.
    switch (integerOf(message.if_contains("msg_status")).value_or(-1)) {
    case 0: return QStringLiteral("Resources.Selects.received");
    case 10: return QStringLiteral("Resources.Selects.not_sent");
    case 20: return QStringLiteral("Resources.Selects.canceled");
    case 30: return QStringLiteral("Resources.Selects.sent");
    case 100: return QStringLiteral("Resources.Selects.failed");
    default: return QStringLiteral("Resources.Selects.unknown");
    }
}

// The id is taken by value, as are the parameters of the calls below, so the coroutine holds its
// own copies while it waits for the answer. The result carries no failure, so a caller cannot
// react to one.
QCoro::Task<> markAsRead(QString id)
{
    const Json::Value body = Json::Object{{"chatgroups_id", Json::fromQString(id)}};
    const ApiResponse response =
        co_await ApiClient::postJson(ApiClient::endpoint(QStringLiteral("markAsRead")), jsonHeaders(), body);
    if (!response.answered())
        qCDebug(lcSmsChat).noquote() << response.error;
    else if (response.status != 200)
        qCDebug(lcSmsChat).noquote() << response.bodyText();
}

QCoro::Task<bool> sendReply(QString id, QString from, QString to, QString message)
{
    const Json::Value body = Json::Object{{"chatgroups_id", Json::fromQString(id)},
                                          {"from", Json::fromQString(from)},
                                          {"to", Json::fromQString(to)},
                                          {"msg", Json::fromQString(message)}};
    const ApiResponse response =
        co_await ApiClient::postJson(ApiClient::endpoint(QStringLiteral("sendMessageFromApp")), jsonHeaders(), body);
    if (!response.answered()) {
        qCDebug(lcSmsChat).noquote() << QStringLiteral("Error : ") + response.error;
        co_return false;
    }
    if (response.status != 200)
        qCDebug(lcSmsChat).noquote() << response.bodyText();
    co_return response.status == 200;
}

// A value that is not given leaves its key out of the request, while an empty text is still sent.
// No answer gives Failed; an answer other than 200, such as 422, gives Refused.
QCoro::Task<EditOutcome> edit(QString id, std::optional<QString> assignTo, std::optional<QString> status)
{
    Json::Object body{{"id", Json::fromQString(id)}, {"model", Json::fromQString(model)}};
    if (assignTo)
        body["assign_to"] = Json::fromQString(*assignTo);
    if (status)
        body["status"] = Json::fromQString(*status);
    // The object is moved away here, so further keys have to be added above.
    const Json::Value sent = std::move(body);
    const ApiResponse response =
        co_await ApiClient::postJson(ApiClient::endpoint(QStringLiteral("edit")), jsonHeaders(), sent);
    if (!response.answered()) {
        qCDebug(lcSmsChat).noquote() << QStringLiteral("Error saving Sms Chat: ") + response.error;
        co_return EditOutcome::Failed;
    }
    if (response.status != 200) {
        qCDebug(lcSmsChat).noquote() << QStringLiteral("Failed to save Assign: ") + response.bodyText();
        co_return EditOutcome::Refused;
    }
    co_return EditOutcome::Saved;
}

} // namespace SmsChat
