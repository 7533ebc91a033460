/*
 * Defines the logging category that the notification code writes its debug messages to.
 */
#include "modules/notification/services/notification_logging.h"

Q_LOGGING_CATEGORY(lcNotifications, "orvane.notifications")
