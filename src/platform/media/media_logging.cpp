#include "platform/media/media_logging.h"

Q_LOGGING_CATEGORY(lcMedia, "orvane.media")
