#pragma once

#include "shared/utilities/json.h"
#include "shared/utilities/result.h"

#include <QString>

#include <QCoroTask>

// The two server calls of a customer payment. The account look-up waits for
// its answer however long it takes; a payment gives up after a minute.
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
// status fails with the answer's "message", else "Failed to add payment".
// Without an answer (the minute passed, the connection dropped) nobody knows
// whether it was recorded: that fails with unknownText.
QCoro::Task<Result<Json::Object>> addCustomerPayment(QString account, QString customerId, QString organizationId,
                                                     QString date, double amount, QString token);
// True from the start of a customer's payment until its call has ended,
// whichever sheet sent it.
bool isPaying(const QString &customerId);

inline const QString failedText = QStringLiteral("Failed to add payment");
inline const QString unknownText = QStringLiteral("The payment may not have been recorded; check the balance");

// What the sheet does with a payment's end.
struct Outcome {
    enum class Kind {
        Recorded,  // the sheet closes; the bars, if any, follow
        NoBalance, // an orange bar whose "View Balance" closes the sheet
        Processed, // the sheet closes: "Payment processed successfully!"
        Refused,   // a red bar; the sheet stays
        Unknown,   // no answer: an orange bar, the sheet closes and the balance is read again
    };
    Kind kind = Kind::Refused;
    QString text;       // the message or the failure's text; empty when the answer had none
    QString amountText; // Recorded with a message: what follows "$" on the blue bar
};
// amountEntered: the amount field's text, shown when the answer names no amount.
Outcome outcomeOf(const Result<Json::Object> &answer, const QString &amountEntered);

} // namespace CustomerPaymentApi
