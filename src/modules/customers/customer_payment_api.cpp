/*
 * Looks up payment accounts, sends a payment and sorts its result into the cases the payment sheet
 * handles. addCustomerPayment marks the customer in a shared set, sends what paymentBody builds
 * and returns either the answer's map or an error text. outcomeOf then tells the failures apart by
 * that text alone, so the wording of the messages is part of the contract between the two.
 */
#include "modules/customers/customer_payment_api.h"

#include "Api/api_client.h"
#include "Api/get_list_api.h"
#include "models/user/auth_user.h"
#include "shared/local/hive_service.h"

#include <QLoggingCategory>
#include <QSet>

Q_LOGGING_CATEGORY(lcPayments, "orvane.customers.payments")

namespace CustomerPaymentApi {

QCoro::Task<Json::Array> getListOfPaymentAccounts()
{
    const QString key = QString::fromLatin1(AuthUser::boxKey.data(), qsizetype(AuthUser::boxKey.size()));
    const Json::Value record = co_await HiveService::readData(key);
    // A stored record that is not an object counts as having no organisation, and no request is
    // sent.
    const std::optional<Json::Value> organization =
        record.is_object() ? AuthUser::firstOrganizationId(record.get_object()) : std::nullopt;
    if (!organization || organization->is_null()) {
        qCDebug(lcPayments) << "Organization is null";
        co_return Json::Array();
    }
    GetListApi::LookupRequest request;
    request.endpoint = QStringLiteral("getListOfPaymentAccounts");
    request.body = Json::Object{{"organization_id", *organization}};
    request.sendsContentType = true;
    request.timeout = ApiClient::noTimeout;
    GetListApi::LookupOutcome answer = co_await GetListApi::lookup(std::move(request));
    if (answer.kind != GetListApi::LookupOutcome::Kind::Read) {
        // When the failure carries no text, the status number is logged in its place.
        qCWarning(lcPayments).noquote() << "Error fetching accounts:"
                                        << (answer.error.isEmpty() ? QString::number(answer.status) : answer.error);
        co_return Json::Array();
    }
    co_return std::move(answer.items);
}

Json::Object paymentBody(const QString &account, const QString &customerId, const QString &organizationId,
                         double amount, const QString &date)
{
    return Json::Object{{"customer_id", Json::fromQString(customerId)},
                        {"organization_id", Json::fromQString(organizationId)},
                        {"account", Json::fromQString(account)},
                        {"amount", amount},
                        {"date_entry", Json::fromQString(date)}};
}

namespace {

// The one set behind isPaying, created on first use and kept until the program ends. It has no
// lock, so payments and checks must stay on one thread.
QSet<QString> &customersPaying()
{
    static QSet<QString> paying;
    return paying;
}

// Marks the customer as paying for as long as it lives.
class PaymentUnderWay {
public:
    // The set keeps no count: if two payments of one customer overlapped, the first to end would
    // clear the mark for both. Check isPaying before starting another.
    explicit PaymentUnderWay(QString customerId) : _customerId(std::move(customerId))
    {
        customersPaying().insert(_customerId);
    }
    ~PaymentUnderWay() { customersPaying().remove(_customerId); }
    // A copy would clear the mark when it was destroyed, while the payment was still running.
    PaymentUnderWay(const PaymentUnderWay &) = delete;
    PaymentUnderWay &operator=(const PaymentUnderWay &) = delete;

private:
    QString _customerId;
};

} // namespace

bool isPaying(const QString &customerId)
{
    return customersPaying().contains(customerId);
}

QCoro::Task<Result<Json::Object>> addCustomerPayment(QString account, QString customerId, QString organizationId,
                                                     QString date, double amount, QString token)
{
    // Lives in the coroutine's frame, so the mark lasts across the wait and goes at whichever
    // co_return ends the call.
    const PaymentUnderWay underWay(customerId);
    const Json::Value body = paymentBody(account, customerId, organizationId, amount, date);
    const HttpHeaders headers{ApiHeaders::authorization(token), ApiHeaders::json};
    const QUrl url = ApiClient::endpoint(QStringLiteral("addCustomerPayment"));
    const ApiResponse response = co_await ApiClient::postJson(url, headers, body, ApiClient::defaultTimeout);
    // The request may have reached the server before the answer was lost, so these two must not
    // read as a plain failure. Other failures without an answer pass on their own error text.
    if (response.failure == ApiResponse::Failure::TimedOut ||
        response.failure == ApiResponse::Failure::ConnectionLost) {
        qCWarning(lcPayments).noquote() << "addCustomerPayment has no answer:" << response.error;
        co_return Error{unknownText};
    }
    if (!response.answered())
        co_return Error{response.error};
    qCDebug(lcPayments).noquote() << "addCustomerPayment" << response.status << response.bodyText();
    const std::optional<Json::Value> decoded = response.json();
    const Json::Object *answer = decoded ? decoded->if_object() : nullptr;
    // Only 201 counts as recorded. A 200 whose message contains "Payment added successfully"
    // leaves as an error, and outcomeOf sorts it as Processed.
    if (response.status == 201)
        co_return answer ? *answer : Json::Object();
    const std::optional<QString> message =
        answer && answer->contains("message") && !answer->at("message").is_null()
            ? std::optional(QString::fromStdString(Json::mapText(answer->at("message"))))
            : std::nullopt;
    co_return Error{message.value_or(failedText)};
}

Outcome outcomeOf(const Result<Json::Object> &answer, const QString &amountEntered)
{
    Outcome outcome;
    // Without a message both texts stay empty, even if the answer names an amount.
    if (answer) {
        outcome.kind = Outcome::Kind::Recorded;
        const Json::Object &map = answer.value();
        if (const Json::Value *message = map.if_contains("message"); message && !message->is_null()) {
            outcome.text = QString::fromStdString(Json::mapText(*message));
            const Json::Value *amount = map.if_contains("amount");
            outcome.amountText =
                amount && !amount->is_null() ? QString::fromStdString(Json::mapText(*amount)) : amountEntered;
        }
        return outcome;
    }
    QString text = answer.error();
    // The prefix is 11 characters long with its colon and space. It goes first, so that the exact
    // comparison with unknownText below sees the bare message.
    if (text.startsWith(QLatin1String("Exception: ")))
        text.remove(0, 11);
    outcome.text = text;
    // The first match decides, and the comparisons are case-sensitive; text that matches none is
    // Refused.
    if (text == unknownText)
        outcome.kind = Outcome::Kind::Unknown;
    else if (text.contains(QLatin1String("no outstanding balance")))
        outcome.kind = Outcome::Kind::NoBalance;
    else if (text.contains(QLatin1String("Payment added successfully")))
        outcome.kind = Outcome::Kind::Processed;
    else
        outcome.kind = Outcome::Kind::Refused;
    return outcome;
}

} // namespace CustomerPaymentApi
