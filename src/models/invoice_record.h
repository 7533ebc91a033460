#pragma once

#include "shared/utilities/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

// What the invoice screens read of a customer invoice row.
namespace InvoiceRecord {

enum class Due {
    Overdue, // the due moment lies before now
    Soon,    // at most 7 whole days ahead
    Active,  // more than 7 whole days ahead
};

// From "invoice_due_date", a date (its local midnight) or a date-time; nothing
// when the text is no date.
std::optional<Due> dueState(const Json::Object &invoice, const QDateTime &now);
// "$" and "invoice_total_summary"."total_due_this_invoice" read as a number,
// with two decimals; $0.00 when there is no such number.
QString amountDue(const Json::Object &invoice);

} // namespace InvoiceRecord
