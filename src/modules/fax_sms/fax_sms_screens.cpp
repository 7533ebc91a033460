/*
 * Passes a title and a screen name to PlainScreen, adding nothing.
 */
#include "modules/fax_sms/fax_sms_screens.h"

SmschatViewScreen::SmschatViewScreen(QWidget *parent)
    : PlainScreen(QStringLiteral("SMS"), QStringLiteral("SmschatViewScreen"), parent)
{
}
