/*
 * Sets up a PlainScreen with the title "Leads" and name "LeadsViewScreen".
 */
#include "modules/leads/leads_screens.h"

LeadsViewScreen::LeadsViewScreen(QWidget *parent)
    : PlainScreen(QStringLiteral("Leads"), QStringLiteral("LeadsViewScreen"), parent)
{
}
