/*
 * Constructs the customer screen as a PlainScreen with a literal title.
 */
#include "modules/customers/customers_screens.h"

CustomerViewScreen::CustomerViewScreen(QWidget *parent)
    : PlainScreen(QStringLiteral("Customers"), QStringLiteral("CustomerViewScreen"), parent)
{
}
