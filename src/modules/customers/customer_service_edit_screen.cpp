/*
 * Fills the shared service form from an existing row and posts the changed values to the server.
 * The dates are worked out before the base form is built; then the catalogue is asked for and the
 * row's values are put into the fields. A press on the button reaches _submitValid() once the
 * entries pass, and updateCustomerService() reports the outcome in a bar. Only status 200 closes
 * the form.
 */
#include "modules/customers/customer_service_edit_screen.h"

#include "Api/api_client.h"
#include "Api/sync_stream_manager.h"
#include "core/translations/app_translations.h"
#include "modules/customers/customer_details_screen.h"
#include "modules/customers/customer_details_views.h"
#include "platform/navigator.h"
#include "platform/text_editing_controller.h"
#include "shared/local/cache_helper.h"
#include "shared/utilities/messenger.h"

#include <QPointer>

using CustomerDetailsView::text;

namespace {

const QColor failedRed = QColor::fromRgba(0xFFF44336);
const QColor plainBar = QColor::fromRgba(0xFF323232);

SnackBar notUpdated()
{
    return SnackBar{QStringLiteral("Not updated"), failedRed};
}

// A stored value that is missing or not a string gives an empty token, and the request is sent all
// the same.
QString storedToken()
{
    const Json::Value token = CacheHelper::getData(QStringLiteral("token"));
    return token.is_string() ? Json::toQString(token.get_string()) : QString();
}

// The whole text has to fit the pattern: "2024-05-01" becomes that day at local midnight, while
// "", "2024-02-30" and "2024-05-01 10:00" give nothing and leave the choice to the caller.
std::optional<QDateTime> dayOf(const Json::Object &row, std::string_view key)
{
    const QDate day = QDate::fromString(text(row, key), QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        return std::nullopt;
    return QDateTime(day, QTime(0, 0), Qt::LocalTime);
}

QDateTime nowBy(const CustomerServiceForm::Clock &now)
{
    return now ? now() : QDateTime::currentDateTime();
}

} // namespace

QDateTime CustomerServiceEditScreen::ownStart(const Json::Object &service, const QDateTime &now)
{
    return dayOf(service, "start_date").value_or(now);
}

// The end is tied to the start and not to the clock: a row starting on 2024-05-01 without a
// readable end gets 24 hours later, normally 2024-05-02.
QDateTime CustomerServiceEditScreen::ownEnd(const Json::Object &service, const QDateTime &start)
{
    return dayOf(service, "end_date").value_or(start.addSecs(86400));
}

// service is copied, not moved, into the next constructor: ownStart() reads it in the same
// argument list, whose order of evaluation is not fixed. There the base is initialised before
// _service, so ownEnd() still reads the row before it is moved away.
CustomerServiceEditScreen::CustomerServiceEditScreen(QString customerId, Json::Object service, QWidget *parent,
                                                     Clock now)
    : CustomerServiceEditScreen(std::move(customerId), service, parent, ownStart(service, nowBy(now)))
{
}

// The clock is read once: the end falls back on the start it gave.
CustomerServiceEditScreen::CustomerServiceEditScreen(QString customerId, Json::Object service, QWidget *parent,
                                                     QDateTime start)
    : CustomerServiceForm(std::move(customerId),
                          {AppTranslations::tr(QStringLiteral("Resources.Actions.edit")),
                           AppTranslations::tr(QStringLiteral("Resources.Actions.save")), false, true},
                          start, ownEnd(service, start), parent),
      _service(std::move(service))
{
    setObjectName(QStringLiteral("CustomerServiceEditScreen"));
    // When the catalogue arrives, _showServices() selects by selectedServiceId, which
    // _fillFromRow() sets from the row.
    fetchCustomerService();
    _fillFromRow();
}

// Sets the members directly rather than through _chooseService(), which would replace the row's
// amount with the catalogue's and clear both override flags.
void CustomerServiceEditScreen::_fillFromRow()
{
    const QString serviceId = text(_service, "service_id");
    selectedServiceId = serviceId.isEmpty() ? std::nullopt : std::optional<QString>(serviceId);
    repeatCode = text(_service, "repeat");
    // The field shows the row's own text even when it is no readable date; startDate then holds
    // the fallback for the picker.
    startDateText->setText(text(_service, "start_date"));
    endDateText->setText(text(_service, "end_date"));
    quantity->setText(text(_service, "quantity"));
    amount->setText(text(_service, "amount"));
    total->setText(text(_service, "total"));
    tax->setText(text(_service, "tax"));
    overrideAmount = Json::isOn(_service, "override_amount");
    overrideTax = Json::isOn(_service, "override_tax");
    // The flags, the service and the repeat code reach their widgets only through this call.
    _redraw();
}

Json::Object CustomerServiceEditScreen::requestBody() const
{
    Json::Object body{{"model", Json::fromQString(model)}};
    for (const auto &entry : requestFields())
        body[entry.key()] = entry.value();
    return body;
}

void CustomerServiceEditScreen::_submitValid()
{
    updateCustomerService();
    SyncStreamManager::instance().triggerManualSync();
}

QCoro::Task<> CustomerServiceEditScreen::updateCustomerService()
{
    const QPointer<CustomerServiceEditScreen> self(this);
    // Built before the wait, so it holds the values as they were at the press and can still be
    // logged after the form is gone.
    const Json::Object body = requestBody();
    // The id of the changed row goes with the endpoint, as the body does not contain it.
    const QUrl url = ApiClient::endpoint(QStringLiteral("editNote"), {{QStringLiteral("id"), text(_service, "id")}});
    const HttpHeaders headers{ApiHeaders::authorization(storedToken()), ApiHeaders::json};
    const ApiResponse response = co_await ApiClient::post(url, headers, Json::writeBytes(body));
    if (!response.answered()) {
        qCDebug(lcCustomerService).noquote() << QStringLiteral("Error updating Customer Service: ") + response.error;
        // The change is kept in the form for another try.
        Messenger::show(nullptr, notUpdated());
        co_return;
    }
    qCDebug(lcCustomerService).noquote() << response.bodyText();
    if (response.status == 200) {
        Messenger::show(nullptr, SnackBar{QStringLiteral("Customer Service is saved successfully"), plainBar});
        // The bar above needs no form, so success is reported even if the user has left; only
        // closing needs the form to exist.
        if (!self)
            co_return;
        if (Navigator *navigator = Navigator::of(self))
            navigator->close(self);
        co_return;
    }
    Messenger::show(nullptr, notUpdated());
    // erase() would move the last key into the gap.
    Json::Object sent;
    // This copy is for the log only and leaves out two keys; the request has already gone out with
    // all of them.
    for (const auto &entry : body) {
        if (entry.key() != "model" && entry.key() != "customer_id")
            sent[entry.key()] = entry.value();
    }
    qCDebug(lcCustomerService).noquote() << QStringLiteral("Failed to update Customer Service: ") + response.bodyText();
    qCDebug(lcCustomerService).noquote() << QStringLiteral("error : ") + QString::fromStdString(Json::mapText(sent));
}
