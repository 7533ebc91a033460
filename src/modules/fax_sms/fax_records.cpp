/*
 * Turns the loosely typed records of a conversation and its messages into the texts, codes and
 * icons the fax screens show. Nearly all of it goes through text(), which accepts any kind of
 * value, so a missing or odd member leads to a fallback rather than an error. State and delivery
 * codes are read by FaxStates. The functions keep no state.
 */
#include "modules/fax_sms/fax_records.h"

#include "modules/fax_sms/fax_states.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/date_text.h"

namespace FaxRecords {

namespace {

// The client map, or none when "client" is absent or null; a client of another kind counts as one without a name.
std::optional<Json::Object> clientOf(const Json::Object &conversation)
{
    const Json::Value *client = conversation.if_contains("client");
    if (!client || client->is_null())
        return std::nullopt;
    const Json::Object *map = client->if_object();
    return map ? *map : Json::Object();
}

// An empty name still leaves the separator: "" and "555" give " : 555".
QString joined(const QString &name, const QString &remote)
{
    return name + QStringLiteral(" : ") + remote;
}

} // namespace

QString text(const Json::Object &record, std::string_view key)
{
    const Json::Value *value = record.if_contains(key);
    if (!value || value->is_null())
        return {};
    if (value->is_string())
        return Json::toQString(value->get_string());
    return QString::fromStdString(Json::mapText(*value));
}

// An empty name counts as none, so that callers can put their own fallback in with value_or.
std::optional<QString> nameIn(const Json::Object &record, std::string_view key)
{
    const Json::Object *holder = Json::object(record, key);
    if (!holder)
        return std::nullopt;
    const QString name = text(*holder, "name");
    return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
}

QString contactLine(const Json::Object &conversation)
{
    const QString remote = text(conversation, "remote");
    const std::optional<Json::Object> client = clientOf(conversation);
    return client ? joined(text(*client, "name"), remote) : remote;
}

// Cuts at the first space: "Anna Maria Berg" with "555" gives "Anna : 555". A name that starts
// with a space gives an empty first word.
QString cardTitle(const Json::Object &conversation)
{
    const QString remote = text(conversation, "remote");
    const std::optional<Json::Object> client = clientOf(conversation);
    return client ? joined(text(*client, "name").section(u' ', 0, 0), remote) : remote;
}

// Unlike contactLine, a client without a name falls back to the number here, with no separator in
// front.
QString contactName(const Json::Object &conversation)
{
    return nameIn(conversation, "client").value_or(text(conversation, "remote"));
}

QString stateName(const Json::Object &conversation)
{
    const Json::Value *status = conversation.if_contains("status");
    // A missing status is passed on as a null value, which FaxStates names "All".
    return FaxStates::name(status ? *status : Json::Value());
}

QString ownerName(const Json::Object &conversation)
{
    return nameIn(conversation, "owner").value_or(QStringLiteral("N/A"));
}

Json::Array messages(const Json::Object &conversation)
{
    const Json::Array *held = Json::array(conversation, "messages");
    return held ? *held : Json::Array();
}

QString latestPreview(const Json::Object &conversation)
{
    const Json::Object *latest = Json::object(conversation, "latest_message");
    return latest ? text(*latest, "preview") : QString();
}

bool isIncoming(const Json::Object &message)
{
    const Json::Value *direction = message.if_contains("direction");
    // The kind is checked before the conversion, so a text never reaches to_number. Both 1 and 1.0
    // match.
    return direction && direction->is_number() && direction->to_number<double>() == 1.0;
}

qint64 deliveryCode(const Json::Object &message)
{
    const Json::Value *status = message.if_contains("sending_status");
    // 789 matches no case in deliveryIcon and so ends in its default icon. A text such as "20" is
    // still read as 20.
    return status ? FaxStates::code(*status).value_or(789) : 789;
}

DeliveryIcon deliveryIcon(qint64 code)
{
    // The tints go through fromRgba because QColor's constructor from a plain number drops the
    // alpha, which the default icon's 0x61 needs.
    const auto icon = [](const char *name, const QColor &tint) {
        return DeliveryIcon{QStringLiteral("assets/icons/fax/") + QLatin1String(name), tint};
    };
    switch (code) {
    case 0: return icon("notification-2.png", ColorManager::mainColor);
    case 5: return icon("send.png", QColor::fromRgba(0xFF607D8B));
    case 10: return icon("in_progress.png", QColor::fromRgba(0xFFFF9800));
    case 20: return icon("success.png", QColor::fromRgba(0xFF4CAF50));
    case 100: return icon("fail.png", QColor::fromRgba(0xFFF44336));
    default: return icon("fax.png", QColor::fromRgba(0x61000000));
    }
}

QString formatFaxDate(const QString &text)
{
    const std::optional<DateTimeValue> value = DateText::parse(text);
    if (!value)
        return {};
    // A parsed time that is not local carried a zone and is shown in UTC: 14:30 at +02:00 becomes
    // 12:30. Without a zone, 14:30 stays as written and shows as 02:30 with its half of the day.
    const bool zoned = value->dateTime.timeSpec() != Qt::LocalTime;
    return DateText::format(*value, u"yyyy-MM-dd hh:mm a", zoned ? DateZone::Utc : DateZone::AsWritten);
}

} // namespace FaxRecords
