/*
 * Two screen constructors that each hand a fixed title, a name string and the parent to
 * PlainScreen, adding nothing themselves.
 */
#include "modules/customer_portal/customer_portal_screens.h"

CustomerInvoiceViewScreen::CustomerInvoiceViewScreen(QWidget *parent)
    : PlainScreen(QStringLiteral("Invoices"), QStringLiteral("CustomerInvoiceViewScreen"), parent)
{
}

CustomerDeliveryViewScreen::CustomerDeliveryViewScreen(QWidget *parent)
    : PlainScreen(QStringLiteral("My deliveries"), QStringLiteral("CustomerDeliveryViewScreen"), parent)
{
}
