#pragma once

#include "shared/utilities/json.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>

// How the lead screens read the members of a lead map.
namespace LeadRecord {

// The server model of leads.
inline const QString model = QStringLiteral("Leads");

// A value as text: a text as it is, another value in its text form; none
// when absent or null.
std::optional<QString> textOf(const Json::Object &lead, std::string_view key);
// The value as text, else the empty text.
QString textOrEmpty(const Json::Object &lead, std::string_view key);
// Every element of the list as text; empty when the member is no list.
QStringList idTexts(const Json::Object &lead, std::string_view key);

} // namespace LeadRecord
