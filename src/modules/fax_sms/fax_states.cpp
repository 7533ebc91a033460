/*
 * Reads a code from a value that may be a number or a text, and gives a conversation's state code
 * its fixed name. A value that holds no whole number has no code.
 */
#include "modules/fax_sms/fax_states.h"

#include <cmath>
#include <limits>

namespace FaxStates {

std::optional<qint64> code(const Json::Value &status)
{
    if (status.is_int64())
        return status.get_int64();
    if (status.is_uint64() && status.get_uint64() <= std::uint64_t(std::numeric_limits<qint64>::max()))
        return qint64(status.get_uint64());
    if (status.is_double()) {
        const double value = status.get_double();
        // 20.0 gives 20 and 20.5 gives none. The bound keeps the cast within qint64 and also turns
        // infinity away; NaN fails the first comparison.
        if (std::trunc(value) == value && std::abs(value) < 9e18)
            return qint64(value);
        return std::nullopt;
    }
    if (status.is_string()) {
        bool isNumber = false;
        // Spaces around the digits are fine, so " 20 " gives 20, but "20.0" gives none.
        const qint64 value = Json::toQString(status.get_string()).trimmed().toLongLong(&isNumber);
        if (isNumber)
            return value;
    }
    return std::nullopt;
}

QString name(const Json::Value &status)
{
    // No code becomes 0, which has no case of its own and so shares the default.
    switch (code(status).value_or(0)) {
    case 10: return QStringLiteral("New");
    case 20: return QStringLiteral("Active");
    case 30: return QStringLiteral("Finished");
    case 40: return QStringLiteral("Spam");
    default: return QStringLiteral("All");
    }
}

} // namespace FaxStates
