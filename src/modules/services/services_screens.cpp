#include "modules/services/services_screens.h"

ServiceContactViewScreen::ServiceContactViewScreen(QWidget *parent)
    : PlainScreen(QStringLiteral("Service contacts"), QStringLiteral("ServiceContactViewScreen"), parent)
{
}
