/*
 * Converts delivery rows between JSON and the Delivery struct. fromJson is lenient with display
 * texts, which get a fallback when missing or null, but a bad date, recurring state or image list
 * fails the whole row. toJson writes under the same keys without the state and images, so reading
 * its output back gives state 0 and no images.
 */
#include "models/delivery/delivery.h"

#include "models/record_reader.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDelivery, "orvane.models.delivery")

namespace {

// The value's text form: 15 → "15", "x" → "x".
std::optional<QString> textForm(const Json::Value *value)
{
    // Missing and null are treated alike, so both lead to the caller's fallback. An empty string
    // is neither and does not take the fallback.
    if (!value || value->is_null())
        return std::nullopt;
    return QString::fromStdString(Json::mapText(*value));
}

// ISO-8601 with "T" or a space between date and time; a zone designator
// gives that moment, none gives local time. Result in local time.
std::optional<QDateTime> parseDateTime(QString text)
{
    // Index 10 is the first character after a ten-character yyyy-MM-dd date, the place where the
    // ISO form wants its "T". The size check keeps at(10) in range for a bare date.
    if (text.size() > 10 && text.at(10) == QLatin1Char(' '))
        text[10] = QLatin1Char('T');
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toLocalTime();
}

Json::Value optionalText(const std::optional<QString> &text)
{
    return text ? Json::fromQString(*text) : Json::Value(nullptr);
}

} // namespace

std::optional<Json::Object> Delivery::parseRepeatInfo(const Json::Value &value)
{
    if (const Json::Object *map = value.if_object())
        return *map;
    // A number, list, boolean or null ends here without a log entry; only a string that does not
    // decode to an object is logged below.
    if (!value.is_string())
        return std::nullopt;
    const boost::json::string &text = value.get_string();
    const std::optional<Json::Value> decoded = Json::parse(std::string_view(text.data(), text.size()));
    if (decoded && decoded->is_object())
        return decoded->get_object();
    qCDebug(lcDelivery).noquote() << "Error parsing repeat_info JSON string: "
                                  << (decoded ? QStringLiteral("not a JSON object") : QStringLiteral("not valid JSON"));
    return std::nullopt;
}

Result<Delivery> Delivery::fromJson(const Json::Object &row)
{
    const auto member = [&row](std::string_view key) { return row.if_contains(key); };
    const auto text = [&](std::string_view key, const QString &fallback) {
        return textForm(member(key)).value_or(fallback);
    };
    const QString dash = QStringLiteral("-");

    Delivery delivery;
    delivery.id = text("id", QString());
    delivery.receiverName = text("receiver_name", dash);
    delivery.receiverPhone = text("receiver_phone", dash);
    delivery.receiverAddress = text("receiver_address", dash);
    delivery.stateDelivery = text("state_delivery", QStringLiteral("Unknown"));
    delivery.typeDelivery = text("type_delivery", QStringLiteral("Standard"));

    // Without a date the row takes the current moment, so reading the same row twice gives two
    // different times. A date that is there but unreadable is an error instead.
    if (const std::optional<QString> date = textForm(member("delivered_date"))) {
        const std::optional<QDateTime> parsed = parseDateTime(*date);
        if (!parsed)
            return Error{QStringLiteral("delivered_date: not a date and time: %1").arg(*date)};
        delivery.deliveredDate = *parsed;
    } else {
        delivery.deliveredDate = QDateTime::currentDateTime();
    }

    delivery.isRecurring = Json::isOn(member("is_recurring"));
    delivery.parentDeliveryId = textForm(member("parent_delivery_id"));
    delivery.deliveryCode = text("delivery_code", dash);

    // Missing or null keeps the default 0. asInteger takes JSON integers only, so the text "10"
    // fails the row while the number 10 passes.
    if (const Json::Value *state = member("recurring_state"); state && !state->is_null()) {
        const std::optional<qint64> number = RecordReader::asInteger(*state);
        if (!number)
            return Error{QStringLiteral("recurring_state: expected an integer")};
        delivery.recurringState = *number;
    }

    // An unusable value leaves repeatInfo empty and does not fail the row, unlike the date, state
    // and images.
    if (const Json::Value *repeat = member("repeat_info"))
        delivery.repeatInfo = parseRepeatInfo(*repeat);

    // Missing or null leaves images unset, while an empty list gives a set but empty QStringList.
    // A single element that is not a string fails the row.
    if (const Json::Value *images = member("images"); images && !images->is_null()) {
        const Json::Array *list = images->if_array();
        if (!list)
            return Error{QStringLiteral("images: expected a list of texts")};
        QStringList texts;
        for (const Json::Value &image : *list) {
            if (!image.is_string())
                return Error{QStringLiteral("images: expected a list of texts")};
            texts.append(Json::toQString(image.get_string()));
        }
        delivery.images = texts;
    }
    return delivery;
}

Json::Object Delivery::toJson() const
{
    // The date is written in local time with milliseconds and no zone designator. parseDateTime
    // reads such text as local time again, so it names the same moment only where the same time
    // zone applies.
    return Json::Object{
        {"id", Json::fromQString(id)},
        {"receiver_name", Json::fromQString(receiverName)},
        {"receiver_phone", Json::fromQString(receiverPhone)},
        {"receiver_address", Json::fromQString(receiverAddress)},
        {"state_delivery", Json::fromQString(stateDelivery)},
        {"type_delivery", Json::fromQString(typeDelivery)},
        {"delivered_date",
         Json::fromQString(deliveredDate.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")))},
        {"is_recurring", isRecurring},
        {"parent_delivery_id", optionalText(parentDeliveryId)},
        {"delivery_code", Json::fromQString(deliveryCode)},
        {"repeat_info", repeatInfo ? Json::Value(*repeatInfo) : Json::Value(nullptr)},
    };
}
