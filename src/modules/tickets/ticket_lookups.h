#pragma once

#include "Api/get_list_api.h"

#include <QCoroTask>

// The look-up lists the ticket screens ask for themselves each time they
// open: GETs with "Authorization" and "Accept", nothing stored and no stored
// copy used. Each gives the look-up's outcome, which the screen maps as it
// needs; a read one holds {"id", "name"} items in the answer's order, ids and
// names as texts.
class TicketLookups {
public:
    using Outcome = GetListApi::LookupOutcome;

    // "getTicketPriority": the answer object is the priority map.
    static QCoro::Task<Outcome> priorities();
    // "getTicketStatus" and "getTicketTypes": the entries of the answer's "data".
    static QCoro::Task<Outcome> statuses();
    static QCoro::Task<Outcome> types();
    // "getTeamNames": the entries of the answer object, or a list of {"id", "name"} maps.
    static QCoro::Task<Outcome> teamNames();
    // "getEmployees": the entries of the answer object.
    static QCoro::Task<Outcome> employees();

    // Why a look-up was not read, for the console: the status, "an answer
    // of another shape" or the transport's error; empty when it was read.
    static QString whyNotRead(const Outcome &outcome);

    // The priority id as text to the priority's name as text, in the answer's
    // order; empty unless the look-up was read.
    static Json::Object priorityMap(const Outcome &outcome);
};
