#include "modules/tickets/tickets_screens.h"

TicketViewScreen::TicketViewScreen(QWidget *parent)
    : PlainScreen(QStringLiteral("Tickets"), QStringLiteral("TicketViewScreen"), parent)
{
}
