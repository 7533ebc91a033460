#include "modules/chatV2/chat_logging.h"

#ifdef QT_NO_DEBUG
// A line per frame and per event: off in release builds unless the logging rules ask for it.
Q_LOGGING_CATEGORY(lcChat, "orvane.chat", QtInfoMsg)
#else
Q_LOGGING_CATEGORY(lcChat, "orvane.chat")
#endif
