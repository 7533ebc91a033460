/*
 * Turns application failures into log lines and passes them to the log writer. report() looks up
 * the tag and message of a failure and goes through logWarning(), which puts the tag in front; the
 * returned task carries the writer's result.
 */
#include "shared/utilities/error_handler.h"

#include "shared/local/app_logger.h"

namespace {

// Both members point to string literals, so copies stay valid for the whole run.
struct Tagged {
    const char *tag;
    const char *message;
};

Tagged tagged(ErrorHandler::Failure failure)
{
    switch (failure) {
    case ErrorHandler::Failure::TraySetup: return {"TraySetup", "Error setting up tray manager: "};
    case ErrorHandler::Failure::NotificationNavigation:
        return {"NotificationNavigation", "Error handling notification navigation: "};
    case ErrorHandler::Failure::AppExit: return {"AppExit", "Error exiting application: "};
    case ErrorHandler::Failure::TrayMenu: return {"TrayMenu", "Error showing tray menu: "};
    case ErrorHandler::Failure::WindowManager: return {"WindowManager", "Error showing window: "};
    case ErrorHandler::Failure::TrayNotification: return {"TrayNotification", "Error updating tray tooltip: "};
    }
    // The cases above return for each Failure value. A new value needs its own case, since
    // reaching this line is undefined behaviour.
    Q_UNREACHABLE();
}

} // namespace

ErrorHandler &ErrorHandler::instance()
{
    static ErrorHandler reporter;
    return reporter;
}

ErrorHandler::ErrorHandler(AppLogger *logger) : _writer(logger) {}

AppLogger &ErrorHandler::_logger()
{
    // Looked up at each call, so the shared writer is not needed until something is logged.
    return _writer ? *_writer : AppLogger::instance();
}

QCoro::Task<Status> ErrorHandler::logWarning(const QString &message, const QString &tag)
{
    return _logger().log(tag + QStringLiteral(": ") + message, QStringLiteral("WARN"));
}

QCoro::Task<Status> ErrorHandler::logInfo()
{
    return _logger().log(QStringLiteral("AppInit: User token exists, loading home screen"), QStringLiteral("INFO"));
}

QCoro::Task<Status> ErrorHandler::report(Failure failure, const QString &error)
{
    const Tagged which = tagged(failure);
    // AppExit with the error "x" is logged as "AppExit: Error exiting application: x".
    return logWarning(QString::fromLatin1(which.message) + error, QString::fromLatin1(which.tag));
}
