// Screens of this area that are not built yet: each shows its name only.
#pragma once

#include "platform/plain_screen.h"
#include "shared/utilities/json.h"

#include <QCoroTask>

#include <functional>

// The edit form of one ticket; it awaits onSaved before it closes.
class TicketEditScreen : public PlainScreen {
    Q_OBJECT
public:
    TicketEditScreen(Json::Object ticket, std::function<QCoro::Task<>()> onSaved, QWidget *parent = nullptr);

    const Json::Object &ticket() const { return _ticket; }
    const std::function<QCoro::Task<>()> &onSaved() const { return _onSaved; }

private:
    Json::Object _ticket;
    std::function<QCoro::Task<>()> _onSaved;
};
