#pragma once

#include "shared/utilities/json.h"

#include <QString>

#include <optional>

// The fixed names of a fax conversation's state, not translated.
namespace FaxStates {

// The state code a record's "status" holds: an integer, or a text holding one.
std::optional<qint64> code(const Json::Value &status);

// "New" (10), "Active" (20), "Finished" (30), "Spam" (40); "All" for any
// other value and for none.
QString name(const Json::Value &status);

} // namespace FaxStates
