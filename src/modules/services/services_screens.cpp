#include "modules/services/services_screens.h"

ServiceViewScreen::ServiceViewScreen(QWidget *parent)
    : PlainScreen(QStringLiteral("Services"), QStringLiteral("ServiceViewScreen"), parent)
{
}

ServiceContactViewScreen::ServiceContactViewScreen(QWidget *parent)
    : PlainScreen(QStringLiteral("Service contacts"), QStringLiteral("ServiceContactViewScreen"), parent)
{
}
