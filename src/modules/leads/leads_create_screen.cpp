/*
 * Sets up the shared lead form for a new lead and marks its request as a create; saving itself
 * runs in the base class.
 */
#include "modules/leads/leads_create_screen.h"

#include "modules/leads/lead_record.h"

LeadsCreateScreen::LeadsCreateScreen(std::function<void()> onCreated, QWidget *parent)
    : LeadFormFrame(Differences{QStringLiteral("New Leads"), QStringLiteral("Create"), false}, parent),
      _onCreated(std::move(onCreated))
{
    setObjectName(QStringLiteral("LeadsCreateScreen"));
    // These coroutines run without being awaited, so the constructor returns at once and the lists
    // fill in any order.
    fetchTeamNames();
    fetchEmployees();
    fetchCountries();
    fetchStatus();
}

QCoro::Task<> LeadsCreateScreen::createLeads()
{
    return _save();
}

QueueRequest LeadsCreateScreen::_request(Json::Object body) const
{
    QueueRequest request;
    request.model = LeadRecord::model;
    request.body = std::move(body);
    request.isCreate = true;
    return request;
}

void LeadsCreateScreen::_queued()
{
    const std::function<void()> onCreated = _onCreated;
    if (onCreated)
        onCreated();
    _close();
}
