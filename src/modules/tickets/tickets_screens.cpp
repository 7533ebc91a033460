#include "modules/tickets/tickets_screens.h"

TicketCreateScreen::TicketCreateScreen(std::function<void()> onTicketCreated, QWidget *parent)
    : PlainScreen(QStringLiteral("New ticket"), QStringLiteral("TicketCreateScreen"), parent),
      _onTicketCreated(std::move(onTicketCreated))
{
}

TicketEditScreen::TicketEditScreen(Json::Object ticket, std::function<QCoro::Task<>()> onSaved, QWidget *parent)
    : PlainScreen(QStringLiteral("Edit ticket"), QStringLiteral("TicketEditScreen"), parent),
      _ticket(std::move(ticket)), _onSaved(std::move(onSaved))
{
}
