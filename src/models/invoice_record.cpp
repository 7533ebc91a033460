/*
 * Works out how close an invoice is to its due moment and formats its amount due. Both functions
 * read through textOf, which gives an empty string for a missing or null member and accepts
 * numbers as well as texts.
 */
#include "models/invoice_record.h"

#include "shared/utilities/date_text.h"

#include <cmath>

namespace InvoiceRecord {

namespace {

constexpr qint64 msecsPerDay = 24 * 60 * 60 * 1000;

QString textOf(const Json::Object &object, std::string_view key)
{
    const Json::Value *value = object.if_contains(key);
    return value && !value->is_null() ? QString::fromStdString(Json::mapText(*value)) : QString();
}

} // namespace

std::optional<Due> dueState(const Json::Object &invoice, const QDateTime &now)
{
    const std::optional<DateTimeValue> due = DateText::parse(textOf(invoice, "invoice_due_date"));
    if (!due)
        return std::nullopt;
    const qint64 ahead = now.msecsTo(due->dateTime);
    // The sign is tested before dividing because integer division truncates toward zero: one hour
    // overdue would give 0 days and pass as Soon.
    if (ahead < 0)
        return Due::Overdue;
    // Part days are dropped: 7 days 23 hours gives 7, still Soon, and 8 full days gives Active.
    return ahead / msecsPerDay > 7 ? Due::Active : Due::Soon;
}

QString amountDue(const Json::Object &invoice)
{
    double amount = 0;
    if (const Json::Object *summary = Json::object(invoice, "invoice_total_summary")) {
        bool read = false;
        const double value = textOf(*summary, "total_due_this_invoice").toDouble(&read);
        if (read && std::isfinite(value))
            amount = value;
    }
    return QStringLiteral("$") + QString::number(amount, 'f', 2);
}

} // namespace InvoiceRecord
