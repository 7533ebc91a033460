/*
 * Sets up the two customer service screens on top of PlainScreen, with titles looked up from the
 * translations once, at construction. Both take their arguments by value and move them into
 * constant members, so the customer id, the callback and the service stay fixed for a screen's
 * lifetime.
 */
#include "modules/customers/customer_service_screens.h"
#include "core/translations/app_translations.h"

CustomerServiceCreateScreen::CustomerServiceCreateScreen(QString customerId, std::function<QCoro::Task<>()> callback,
                                                         QWidget *parent)
    : PlainScreen(AppTranslations::tr(QStringLiteral("Resources.Actions.add_service")),
                  QStringLiteral("CustomerServiceCreateScreen"), parent),
      _customerId(std::move(customerId)), _callback(std::move(callback))
{
    setObjectName(QStringLiteral("CustomerServiceCreateScreen"));
}

CustomerServiceEditScreen::CustomerServiceEditScreen(QString customerId, Json::Object service, QWidget *parent)
    : PlainScreen(AppTranslations::tr(QStringLiteral("Resources.Actions.edit")),
                  QStringLiteral("CustomerServiceEditScreen"), parent),
      _customerId(std::move(customerId)), _service(std::move(service))
{
    setObjectName(QStringLiteral("CustomerServiceEditScreen"));
}
