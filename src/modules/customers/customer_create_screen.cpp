#include "modules/customers/customer_create_screen.h"

CustomerCreateScreen::CustomerCreateScreen(QWidget *parent)
    : PlainScreen(QStringLiteral("New customer"), QStringLiteral("CustomerCreateScreen"), parent)
{
}
