#include "platform/sip/sip_logging.h"

Q_LOGGING_CATEGORY(lcSip, "orvane.sip")
