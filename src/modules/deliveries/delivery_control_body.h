#pragma once

#include "shared/utilities/json.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

// The body in which the delivery control form writes a delivery and its plan.
namespace DeliveryControlBody {

inline const QString model = QStringLiteral("DeliveryControl");

// A recurrence plan as the form edits it.
struct Recurrence {
    QString frequency = QStringLiteral("WEEKLY");
    int interval = 1;
    QStringList weekdays{QStringLiteral("MO"), QStringLiteral("TU"), QStringLiteral("WE"), QStringLiteral("TH"),
                         QStringLiteral("FR")};
    QString ends = QStringLiteral("never");
    std::optional<QDate> endDate;
    int count = 10;

    // "repeat_info": the keys in their order, "until" null without an end date.
    Json::Object toJson(bool recurring) const;
    // A stored "repeat_info", an object or its JSON text; none when it is
    // absent, empty or cannot be read.
    static std::optional<Recurrence> read(const Json::Value *stored);
};

// What the form holds when it saves.
struct Values {
    std::optional<QString> type;
    std::optional<QString> status;
    // Sent as it is; none: the key is left out.
    std::optional<QDateTime> deliveredAt;
    std::optional<QString> receiver; // the row id "<type>_<id>"
    QString name, phone, email, unit, city, address, postal;
    std::optional<QString> province;
    std::optional<QString> country;
    QStringList employees;
    QStringList teams;
    bool recurring = false;
    Recurrence recurrence;
};

// A member's text form; empty when it is absent or null.
QString textOf(const Json::Value *value);

// A whole number of at least 1 typed or stored, else the fallback.
int countOr(const QString &text, int fallback);

// The moment sent: the date at the time's hour and minute.
QDateTime scheduledAt(QDate date, QTime time);
// Keys in their order; absent values are left out, "repeat_info" always.
Json::Object build(const Values &values);

} // namespace DeliveryControlBody
