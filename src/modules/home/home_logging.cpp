/*
 * Defines the logging category that the home module's messages go through.
 */
#include "modules/home/home_logging.h"

Q_LOGGING_CATEGORY(lcHome, "orvane.home")
