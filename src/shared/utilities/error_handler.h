#pragma once

#include "shared/utilities/result.h"

#include <QCoroTask>
#include <QString>

class AppLogger;

// The application-wide warning reporter over the log writer.
class ErrorHandler {
public:
    // The failures of the window, the tray and the notification handling, each
    // reported under its own tag with its own message before the error.
    enum class Failure {
        TraySetup,
        NotificationNavigation,
        AppExit,
        TrayMenu,
        WindowManager,
        TrayNotification,
    };

    // The reporter of the whole run, created on first use.
    static ErrorHandler &instance();

    // logger: the writer to report to; null means the writer of the run.
    explicit ErrorHandler(AppLogger *logger = nullptr);

    // Writes tag + ": " + message at level "WARN".
    QCoro::Task<Status> logWarning(const QString &message, const QString &tag);
    QCoro::Task<Status> logInfo();
    // logWarning with the failure's tag and its message followed by the error.
    QCoro::Task<Status> report(Failure failure, const QString &error);

private:
    AppLogger &_logger();

    AppLogger *_writer;
};
