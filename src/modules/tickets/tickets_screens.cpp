/*
 * Passes two fixed names to PlainScreen and takes over the ticket and the callback.
 */
#include "modules/tickets/tickets_screens.h"

TicketEditScreen::TicketEditScreen(Json::Object ticket, std::function<QCoro::Task<>()> onSaved, QWidget *parent)
    : PlainScreen(QStringLiteral("Edit ticket"), QStringLiteral("TicketEditScreen"), parent),
      _ticket(std::move(ticket)), _onSaved(std::move(onSaved))
{
}
