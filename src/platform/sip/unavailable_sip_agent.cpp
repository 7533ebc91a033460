/*
 * Refuses every start with an error text and answers every call with false.
 */
#include "platform/sip/unavailable_sip_agent.h"

QCoro::Task<Status> UnavailableSipAgent::start(SipAgentSettings)
{
    co_return Error{QStringLiteral("SIP over WebSocket is not built yet")};
}

QCoro::Task<bool> UnavailableSipAgent::call(QString, SipCallOptions)
{
    co_return false;
}
