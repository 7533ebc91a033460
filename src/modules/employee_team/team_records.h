#pragma once

#include "shared/utilities/json.h"

#include <QString>
#include <QStringList>

#include <optional>

// Reading a team record ("Team") as the screens show it.
namespace TeamRecords {

// The member's text form; "N/A" when it is absent or null.
QString shown(const Json::Object &record, std::string_view key);
// The value's text form; none for an absent or null value.
std::optional<QString> textForm(const Json::Value *value);
// The "employees" entries that are maps; none when it is no list.
QList<Json::Object> members(const Json::Object &team);
// Each member's "name" ("N/A" when absent), in order.
QStringList memberNames(const Json::Object &team);
// A text read as an integer: digits with an optional sign and surrounding blanks.
std::optional<qint64> parsedInteger(const QString &text);

} // namespace TeamRecords
