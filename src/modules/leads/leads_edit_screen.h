#pragma once

#include "modules/leads/lead_form_frame.h"

// The form of an existing lead. As it opens it loads the teams, employees,
// countries and statuses one after the other behind a progress indicator,
// then fills every field from the lead; Save uploads the documents picked
// now, queues an edit of "Leads" with the id's text and the lead as loaded,
// and closes. The lead itself is never changed.
class LeadsEditScreen : public LeadFormFrame {
    Q_OBJECT
public:
    explicit LeadsEditScreen(Json::Object lead, QWidget *parent = nullptr);

    QCoro::Task<> initializeFunctions();
    void initializeFields();
    QCoro::Task<> editLeads();

    const Json::Object &lead() const { return _lead; }
    bool isInitializing() const { return _isInitializing; }

protected:
    QueueRequest _request(Json::Object body) const override;
    void _queued() override;

private:
    Json::Object _lead;
    bool _isInitializing = true;
    QWidget *_initializing;
};
