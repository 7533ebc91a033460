#pragma once

#include "modules/leads/lead_form_frame.h"

#include <functional>

// The form of a new lead. Its look-ups start together as it opens; Create
// uploads the picked documents, queues the lead as a create of "Leads",
// runs onCreated and closes.
class LeadsCreateScreen : public LeadFormFrame {
    Q_OBJECT
public:
    explicit LeadsCreateScreen(std::function<void()> onCreated, QWidget *parent = nullptr);

    QCoro::Task<> createLeads();

protected:
    QueueRequest _request(Json::Object body) const override;
    void _queued() override;

private:
    std::function<void()> _onCreated;
};
