/*
 * Asks for the ticket screens' look-up lists and interprets their outcomes. The five requests go
 * through one helper and differ only in endpoint and flags; failures come back inside the outcome,
 * whose kind decides what may be read from it.
 */
#include "modules/tickets/ticket_lookups.h"

namespace {

// The endpoint is taken by value because a coroutine's frame keeps its own copy of such a
// parameter, whereas a reference to the caller's temporary could dangle once the coroutine is
// suspended.
QCoro::Task<TicketLookups::Outcome> ask(QString endpoint, bool inData = false, bool takesList = false)
{
    GetListApi::LookupRequest request;
    request.endpoint = std::move(endpoint);
    request.inData = inData;
    request.takesList = takesList;
    co_return co_await GetListApi::lookup(std::move(request));
}

} // namespace

QCoro::Task<TicketLookups::Outcome> TicketLookups::priorities()
{
    return ask(QStringLiteral("getTicketPriority"));
}

QCoro::Task<TicketLookups::Outcome> TicketLookups::statuses()
{
    return ask(QStringLiteral("getTicketStatus"), true);
}

QCoro::Task<TicketLookups::Outcome> TicketLookups::types()
{
    return ask(QStringLiteral("getTicketTypes"), true);
}

QCoro::Task<TicketLookups::Outcome> TicketLookups::teamNames()
{
    return ask(QStringLiteral("getTeamNames"), false, true);
}

QCoro::Task<TicketLookups::Outcome> TicketLookups::employees()
{
    return ask(QStringLiteral("getEmployees"));
}

QString TicketLookups::whyNotRead(const Outcome &outcome)
{
    using Kind = Outcome::Kind;
    switch (outcome.kind) {
    case Kind::Refused:
    case Kind::RateLimited: return QStringLiteral("status %1").arg(outcome.status);
    case Kind::WrongShape: return QStringLiteral("an answer of another shape");
    case Kind::Failed: return outcome.error;
    case Kind::Read: break;
    }
    return {};
}

Json::Object TicketLookups::priorityMap(const Outcome &outcome)
{
    Json::Object map;
    if (outcome.kind != Outcome::Kind::Read)
        return map;
    for (const Json::Value &element : outcome.items) {
        const Json::Object &item = element.get_object();
        // {"id": "2", "name": "High"} becomes the entry "2": "High". A repeated id keeps the name
        // that came last.
        map[item.at("id").get_string()] = item.at("name");
    }
    return map;
}
