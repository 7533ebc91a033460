#include "modules/chatV2/chat_logging.h"

Q_LOGGING_CATEGORY(lcChat, "orvane.chat")
