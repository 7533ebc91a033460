#pragma once

#include "shared/utilities/json.h"
#include "shared/utilities/result.h"

#include <QString>

#include <QCoroTask>

// The two server calls of a customer payment. Neither has a time-out: each
// waits for its answer.
namespace CustomerPaymentApi {

// The organisation's payment accounts as {"id", "name"} items in the
// server's order, asked for the first organisation of the stored user
// record. Empty, with a console line, without an organisation and on any
// failure.
QCoro::Task<Json::Array> getListOfPaymentAccounts();

// {"customer_id", "organization_id", "account", "amount", "date_entry"}, in
// this order; the amount a JSON number in currency units.
Json::Object paymentBody(const QString &account, const QString &customerId, const QString &organizationId,
                         double amount, const QString &date);

// Records one payment. Status 201 gives the answer's map (an empty one when
// the answer is not a map: the payment stands all the same); any other
// status fails with the answer's "message", else "Failed to add payment";
// no answer fails with why.
QCoro::Task<Result<Json::Object>> addCustomerPayment(QString account, QString customerId, QString organizationId,
                                                     QString date, double amount, QString token);

inline const QString failedText = QStringLiteral("Failed to add payment");

// What the sheet does with a payment's end.
struct Outcome {
    enum class Kind {
        Recorded,  // the sheet closes; the bars, if any, follow
        NoBalance, // an orange bar whose "View Balance" closes the sheet
        Processed, // the sheet closes: "Payment processed successfully!"
        Refused,   // a red bar; the sheet stays
    };
    Kind kind = Kind::Refused;
    QString text;       // the message or the failure's text; empty when the answer had none
    QString amountText; // Recorded with a message: what follows "$" on the blue bar
};
// amountEntered: the amount field's text, shown when the answer names no amount.
Outcome outcomeOf(const Result<Json::Object> &answer, const QString &amountEntered);

} // namespace CustomerPaymentApi
