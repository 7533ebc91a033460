#pragma once

#include "shared/utilities/json.h"

#include <QColor>
#include <QString>

#include <optional>
#include <string_view>

// What the fax screens read of a conversation ("FaxGroup") and of its fax
// messages ("FaxMsg"), as the server sends them.
namespace FaxRecords {

// A member as text: a text as it is, another value in its text form; empty
// when absent or null.
QString text(const Json::Object &record, std::string_view key);
// The "name" of a map member such as "owner"; none when the map or its name is missing or empty.
std::optional<QString> nameIn(const Json::Object &record, std::string_view key);

// The remote number alone without a client; otherwise the client's name
// (empty when it has none), " : " and the number.
QString contactLine(const Json::Object &conversation);
// As the contact line, with only the first word of the client's name.
QString cardTitle(const Json::Object &conversation);
// The client's name when it has one, else the remote number.
QString contactName(const Json::Object &conversation);
// The name of the conversation's state ("All" without one).
QString stateName(const Json::Object &conversation);
// The owner's name; "N/A" without one.
QString ownerName(const Json::Object &conversation);
// "messages" in their order; none when it is missing or null.
Json::Array messages(const Json::Object &conversation);
// The document address of "latest_message"; empty without one.
QString latestPreview(const Json::Object &conversation);

// Received faxes carry the number 1 as "direction"; any other value (the text "1" too) is a sent one.
bool isIncoming(const Json::Object &message);
// "sending_status"; 789, a code of no delivery state, when absent or unreadable.
qint64 deliveryCode(const Json::Object &message);

struct DeliveryIcon {
    QString asset; // under "assets/icons/fax/"
    QColor tint;
};
DeliveryIcon deliveryIcon(qint64 code);

// "yyyy-MM-dd hh:mm a": a time with a zone designator in UTC, one without as
// written, a date alone at midnight; empty when the text is no date.
QString formatFaxDate(const QString &text);

} // namespace FaxRecords
