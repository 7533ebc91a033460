#pragma once

#include <QLoggingCategory>

// The SIP agent's console lines, message traces included.
Q_DECLARE_LOGGING_CATEGORY(lcSip)
