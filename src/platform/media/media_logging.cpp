#include "platform/media/media_logging.h"

// The call audio's steps: shown only when the logging rules ask for them.
Q_LOGGING_CATEGORY(lcMedia, "orvane.media", QtWarningMsg)
