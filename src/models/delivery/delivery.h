#pragma once

#include "shared/utilities/json.h"
#include "shared/utilities/result.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// One delivery row of the "Delivery" and "DeliveryControl" models: a delivery
// to one receiver, possibly one occurrence of a recurring plan.
struct Delivery {
    QString id;
    QString receiverName;
    QString receiverPhone;
    QString receiverAddress;
    QString stateDelivery;
    QString typeDelivery;
    QDateTime deliveredDate; // local time
    bool isRecurring = false;
    std::optional<QString> parentDeliveryId; // none for a master delivery
    QString deliveryCode;
    qint64 recurringState = 0; // 10 while the plan runs, 0 when stopped
    std::optional<Json::Object> repeatInfo;
    std::optional<QStringList> images;

    // Fails when "delivered_date" is not a date and time, "recurring_state" is
    // not an integer or "images" is not a list of texts.
    static Result<Delivery> fromJson(const Json::Object &row);

    // A map as it is, a JSON text decoded to a map, else none.
    static std::optional<Json::Object> parseRepeatInfo(const Json::Value &value);

    // Every field but "recurring_state" and "images".
    Json::Object toJson() const;
};
