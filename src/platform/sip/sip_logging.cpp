#include "platform/sip/sip_logging.h"

// Whole SIP messages and the registration's steps: shown only when the logging rules ask for them.
Q_LOGGING_CATEGORY(lcSip, "orvane.sip", QtWarningMsg)
