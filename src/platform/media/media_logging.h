#pragma once

#include <QLoggingCategory>

// The call audio engine's console lines.
Q_DECLARE_LOGGING_CATEGORY(lcMedia)
