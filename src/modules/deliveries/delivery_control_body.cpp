/*
 * Turns the delivery form's values into the JSON request body and reads a stored repeat plan back
 * into a Recurrence. build() assembles the body and calls Recurrence::toJson for the nested
 * "repeat_info", while Recurrence::read accepts that same shape, either as an object or as JSON
 * text. The functions share no state. Optional receiver details are left out when empty, whereas
 * the lists and the repeat data are always written.
 */
#include "modules/deliveries/delivery_control_body.h"

#include "shared/utilities/date_text.h"

namespace DeliveryControlBody {

namespace {

Json::Value text(const QString &value)
{
    return Json::fromQString(value);
}

Json::Array textList(const QStringList &values)
{
    Json::Array list;
    for (const QString &value : values)
        list.push_back(text(value));
    return list;
}

// A whole number of at least 1 in the text form of the member, else the fallback.
int countOf(const Json::Object &object, std::string_view key, int fallback)
{
    // A missing member and a JSON null are treated alike. Anything else goes through its text
    // form, so numbers and numeric strings take the same path.
    const Json::Value *value = object.if_contains(key);
    if (!value || value->is_null())
        return fallback;
    return countOr(textOf(value), fallback);
}

} // namespace

QString textOf(const Json::Value *value)
{
    if (!value || value->is_null())
        return {};
    return QString::fromStdString(Json::mapText(*value));
}

// Rejects whatever is not a whole number of at least 1: with fallback 10, "7" gives 7, while "0",
// "2.5" and the empty text give 10.
int countOr(const QString &text, int fallback)
{
    bool ok = false;
    const int read = text.toInt(&ok);
    return ok && read >= 1 ? read : fallback;
}

// Writes all seven keys even when recurring is false. The weekdays are joined into one text, so
// the list "a", "b" becomes "a,b", and a missing end date is sent as an explicit null.
Json::Object Recurrence::toJson(bool recurring) const
{
    Json::Object info;
    info["is_recurring"] = recurring;
    info["frequency"] = text(frequency);
    info["interval"] = interval;
    info["by_day"] = text(weekdays.join(QLatin1Char(',')));
    info["ends"] = text(ends);
    if (endDate)
        info["until"] = text(DateText::toIsoText(QDateTime(*endDate, QTime(0, 0), Qt::LocalTime)));
    else
        info["until"] = nullptr;
    info["count"] = count;
    return info;
}

// Gives no plan for a missing value, text that does not parse, a non-object or an empty object.
// Otherwise, absent members keep the Recurrence defaults, apart from interval and count, which
// fall back to 1 and 10. "is_recurring" is not read here.
std::optional<Recurrence> Recurrence::read(const Json::Value *stored)
{
    if (!stored)
        return std::nullopt;
    std::optional<Json::Value> decoded;
    if (stored->is_string())
        decoded = Json::parse(std::string_view(stored->get_string()));
    else
        decoded = *stored;
    // Points into decoded, which therefore has to stay alive and unchanged until the plan is
    // filled.
    const Json::Object *info = decoded ? decoded->if_object() : nullptr;
    if (!info || info->empty())
        return std::nullopt;
    Recurrence plan;
    if (const Json::Value *frequency = info->if_contains("frequency"); frequency && !frequency->is_null())
        plan.frequency = textOf(frequency);
    plan.interval = countOf(*info, "interval", 1);
    // Takes the joined text that toJson writes as well as an array. Empty parts are dropped, so
    // "a,,b" gives two days; a value of another type leaves the default days.
    if (const Json::Value *days = info->if_contains("by_day")) {
        if (days->is_string()) {
            plan.weekdays = Json::toQString(days->get_string()).split(QLatin1Char(','), Qt::SkipEmptyParts);
        } else if (const Json::Array *list = days->if_array()) {
            plan.weekdays.clear();
            for (const Json::Value &day : *list)
                plan.weekdays.append(textOf(&day));
        }
    }
    if (const Json::Value *ends = info->if_contains("ends"); ends && !ends->is_null())
        plan.ends = textOf(ends);
    if (const Json::Value *until = info->if_contains("until"); until && until->is_string()) {
        // Converted to local time before the date is taken, because toJson writes the end as local
        // midnight; the UTC date of that moment can be a different day. Unreadable text leaves
        // endDate as it was.
        if (const std::optional<DateTimeValue> read = DateText::parse(Json::toQString(until->get_string())))
            plan.endDate = read->dateTime.toLocalTime().date();
    }
    plan.count = countOf(*info, "count", 10);
    return plan;
}

QDateTime scheduledAt(QDate date, QTime time)
{
    // Seconds and milliseconds are dropped: 14:30:45 becomes 14:30:00 local time.
    return QDateTime(date, QTime(time.hour(), time.minute()), Qt::LocalTime);
}

Json::Object build(const Values &values)
{
    Json::Object body;
    // Skips both an unset choice and an empty one, so the key is absent rather than blank.
    const auto put = [&body](std::string_view key, const std::optional<QString> &value) {
        if (value && !value->isEmpty())
            body[key] = text(*value);
    };
    const auto typed = [&body](std::string_view key, const QString &value) {
        if (!value.isEmpty())
            body[key] = text(value);
    };
    // Type and status are tested only for being set; unlike the receiver fields below, an empty
    // text would still be sent.
    if (values.type)
        body["type_delivery"] = text(*values.type);
    if (values.status)
        body["state_delivery"] = text(*values.status);
    if (values.deliveredAt)
        body["delivered_date"] = text(DateText::toIsoText(*values.deliveredAt));
    if (values.receiver) {
        // The choice carries type and id in one text: "x_12" gives type "x" and id "12". Without
        // an underscore neither key is written.
        const QStringList parts = values.receiver->split(QLatin1Char('_'));
        if (parts.size() >= 2) {
            body["receiver_type"] = text(parts.at(0));
            body["receiver_id"] = text(parts.at(1));
        }
    }
    typed("receiver_name", values.name);
    typed("receiver_phone", values.phone);
    typed("receiver_email", values.email);
    typed("receiver_unit", values.unit);
    typed("receiver_city", values.city);
    typed("receiver_address", values.address);
    typed("receiver_postal_code", values.postal);
    put("receiver_prov", values.province);
    put("receiver_country", values.country);
    // Written even when empty or not recurring, so these keys are present in each body; the
    // recurring flag appears here and again inside "repeat_info".
    body["employees"] = textList(values.employees);
    body["teams"] = textList(values.teams);
    body["is_recurring"] = values.recurring;
    body["repeat_info"] = values.recurrence.toJson(values.recurring);
    return body;
}

} // namespace DeliveryControlBody
