#pragma once

#include "shared/utilities/json.h"

#include <QLoggingCategory>
#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Reads a stored record into a form one member at a time. A member of a
// kind its field cannot take leaves that field empty, is named on the
// console, and is remembered so that the edit can keep it out.
class RecordFill {
public:
    RecordFill(const Json::Object &record, const QLoggingCategory &category) : _record(record), _category(category) {}

    // A text; nothing for null or a missing member; nothing, marked unread, for any other kind.
    std::optional<QString> text(std::string_view key);
    // A whole number as stored; null for null or a missing member; null, marked unread, for any other kind.
    Json::Value integer(std::string_view key);
    // Names a member whose stored form the field cannot take.
    void markUnread(std::string_view key, const char *expected);

    const std::vector<std::string> &unreadKeys() const { return _unread; }

private:
    const Json::Object &_record;
    const QLoggingCategory &_category;
    std::vector<std::string> _unread;
};

// The members a form could not read, and what its body held for them when
// the filling ended. While a member's value in the body is still that one,
// the person has not touched its field and the edit leaves it out.
class UnreadMembers {
public:
    void add(const std::vector<std::string> &keys);
    // Called once the form is filled, with the body it would send then.
    void filled(const Json::Object &body);
    // Removes the untouched unread members, keeping the others in order.
    void leaveOut(Json::Object &body) const;

private:
    std::vector<std::string> _keys;
    std::optional<Json::Object> _filled;
};
