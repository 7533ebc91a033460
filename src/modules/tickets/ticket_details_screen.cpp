#include "modules/tickets/ticket_details_screen.h"

TicketDetailsScreen::TicketDetailsScreen(Json::Object ticket, QWidget *parent)
    : TitledPage(Json::text(ticket, "subject"), parent), _ticket(std::move(ticket))
{
    body()->addStretch();
}
