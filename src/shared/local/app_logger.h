#pragma once

#include "shared/utilities/json.h"
#include "shared/utilities/result.h"

#include <QCoroTask>
#include <QDate>
#include <QMutex>
#include <QObject>
#include <QString>

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The application's log: plain-text files in a "logs" folder, named by the
// local date on which each was opened and a sequence number, with a size limit
// per file and an optional cleaning of old files at start.
class AppLogger : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    static constexpr qint64 defaultSizeLimit = 5 * 1024 * 1024;
    static constexpr int defaultRetentionDays = 3;

    // The three values of "myBox" that govern the log, as the writer applies them.
    struct Settings {
        qint64 maxFileSizeMB = defaultSizeLimit / (1024 * 1024);
        int retentionDays = defaultRetentionDays;
        bool autoClean = false;
    };
    // The stored "maxFileSizeMB", "retentionDays" and "autoClean" (null when
    // absent), each unusable one replaced by its default.
    static Settings settingsFrom(const Json::Value &maxFileSizeMB, const Json::Value &retentionDays,
                                 const Json::Value &autoClean);

    // The date and sequence number of a name the writer gives its files
    // ("2026-03-05_3.txt"); nothing for any other name.
    struct FileName {
        QDate date;
        int number = 0;
    };
    static std::optional<FileName> parseFileName(const QString &name);

    // The writer of the whole run, created on first use.
    static AppLogger &instance();
    // Tests: replaces the writer of the run; null creates a default one on next
    // use. The previous writer goes now, or when its start has finished.
    static void setInstance(std::unique_ptr<AppLogger> logger);

    // folder: the log folder; empty means the documents folder + "/logs",
    // found at init. clock: the time source; empty means the system clock.
    explicit AppLogger(QString folder = {}, Clock clock = {});

    // Prepares the folder, the settings and the current file once; callers
    // that arrive while it runs wait for the same run.
    QCoro::Task<> init();
    // Appends one line; a failed file access comes back as the result.
    QCoro::Task<Status> log(QString message, QString level = QStringLiteral("INFO"));
    // Queues one line and returns at once, from any thread; queued lines are
    // written in order on a later turn of the writer's event loop, before any
    // later log() and before the files are read or cleared.
    void post(QString message, QString level = QStringLiteral("INFO"));
    // Today's files in name order, each followed by a line feed.
    QCoro::Task<QString> readLogs();
    // Deletes the writer's own files of the log folder (other files stay) and
    // starts a new file 1 of today.
    QCoro::Task<Status> clearLogs();
    // The path of the current file.
    QCoro::Task<QString> getLogFile();

    QString folder() const { return _folder; }
    qint64 sizeLimit() const { return _sizeLimit; }
    int retentionDays() const { return _retentionDays; }
    bool autoClean() const { return _autoClean; }

signals:
    void initFinished();

private:
    struct Pending {
        QString message;
        QString level;
    };

    // Callers that arrive while init runs wait here for the same run.
    struct InitWait {
        AppLogger &logger;
        bool await_ready() const noexcept { return logger._initialised; }
        void await_suspend(std::coroutine_handle<> caller) { logger._initWaiters.push_back(caller); }
        void await_resume() const noexcept {}
    };

    QCoro::Task<> _loadSettings();
    Status _setCurrentLogFile();
    void _cleanOldLogs();
    // init when needed, then the queued lines.
    QCoro::Task<> _ready();
    void _writePending();
    Status _write(const QString &message, const QString &level);
    QDate _today() const;

    QString _folder;
    Clock _clock;
    QString _currentFile;
    bool _initialised = false;
    bool _initRunning = false;
    std::vector<std::coroutine_handle<>> _initWaiters;
    qint64 _sizeLimit = defaultSizeLimit;
    int _retentionDays = defaultRetentionDays;
    bool _autoClean = false;
    QMutex _pendingLock;
    std::vector<Pending> _pending;
    bool _flushScheduled = false;
};
