#pragma once

#include "platform/titled_page.h"
#include "shared/utilities/json.h"

// One ticket's details screen, opened with the ticket's row. Only its frame
// exists so far: the title bar over an empty body.
class TicketDetailsScreen : public TitledPage {
    Q_OBJECT
public:
    explicit TicketDetailsScreen(Json::Object ticket, QWidget *parent = nullptr);

    const Json::Object &ticket() const { return _ticket; }

private:
    Json::Object _ticket;
};
