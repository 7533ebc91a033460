#pragma once

#include "shared/utilities/json.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

// The look-up lists of the SMS screens, each fetched from its endpoint and
// kept under its key of "myBox" in the cached-page shape, and the first
// message of a conversation.
namespace SmsPhoneLists {

// The phone lists of the new-SMS screen, and the employees a conversation is assigned to.
enum class List { Customers, Leads, Vendors, Contacts, Organisation, Employees };

struct Source {
    QString endpoint;
    QString key;
    QString model; // a data update of this model refetches the list; empty: none does
};

// The new-SMS screen's lists.
inline constexpr List all[] = {List::Customers, List::Leads, List::Organisation, List::Vendors, List::Contacts};

const Source &source(List list);
// The new-SMS list a data-update event refetches: the one of its "model", if any.
std::optional<List> refetchedBy(const Json::Object &event);

// The option records of a stored value of the cached-page shape; none for another value.
std::optional<QList<Json::Object>> storedRows(const Json::Value &stored);
// The stored rows of the list; none when absent or of another shape.
QCoro::Task<std::optional<QList<Json::Object>>> readStored(List list);
// GETs the list: the answer's entries as {"id": key, "name": value}, in the
// answer's order; none on any failure, which goes to the debug console.
QCoro::Task<std::optional<QList<Json::Object>>> fetch(List list);
// Stores the rows under the list's key in the cached-page shape.
QCoro::Task<> store(List list, QList<Json::Object> rows);

// POSTs "sendMessageFromApp" {"from", "to", "msg"}; true when the server answered 200.
QCoro::Task<bool> sendFirstMessage(QString from, QString to, QString message);

// Orders the answers of the reads and fetches of one list: each start takes
// a ticket, and an answer is taken only when no answer of a later start is
// shown yet.
class NewestAnswer {
public:
    int start() { return ++_started; }
    bool take(int ticket)
    {
        if (ticket < _shown)
            return false;
        _shown = ticket;
        return true;
    }

private:
    int _started = 0;
    int _shown = 0;
};

} // namespace SmsPhoneLists
