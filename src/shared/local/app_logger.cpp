/*
 * Writes the application's log into dated, numbered text files and reads or clears them again.
 * log(), readLogs(), clearLogs() and getLogFile() first await _ready(), which runs init() if
 * needed and then writes out the queued lines. init() finds the folder, loads the limits from
 * HiveService, picks the current file and, if set so, removes old files; callers arriving
 * meanwhile are parked and resumed at its end. post() fills a queue under a mutex from any thread,
 * while file access happens in the writer's own calls. _write() moves to another file through
 * _setCurrentLogFile() once the size limit is reached.
 */
#include "shared/local/app_logger.h"

#include "shared/local/hive_service.h"
#include "shared/utilities/json.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <limits>
#include <optional>

Q_LOGGING_CATEGORY(lcLogger, "orvane.logger")

namespace {

using std::chrono::system_clock;

constexpr qint64 bytesPerMegabyte = 1024 * 1024;
constexpr qint64 millisecondsPerDay = 24 * 60 * 60 * 1000;
// File names are both built and parsed with this pattern, so a change to it must go together with
// the expression in parseFileName().
const QString datePattern = QStringLiteral("yyyy-MM-dd");
const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Gives the slot itself by reference, so that instance() can fill it and setInstance() can swap
// it.
std::unique_ptr<AppLogger> &current()
{
    static std::unique_ptr<AppLogger> logger;
    return logger;
}

qint64 milliseconds(system_clock::time_point time)
{
    // floor rounds towards the earlier time even before 1970, which keeps the rest computed in
    // isoTime() between 0 and 999.
    return std::chrono::floor<std::chrono::milliseconds>(time).time_since_epoch().count();
}

QDateTime localTime(system_clock::time_point time)
{
    return QDateTime::fromMSecsSinceEpoch(milliseconds(time), Qt::LocalTime);
}

// Local ISO-8601 time without a zone: milliseconds, and microseconds when not zero.
QString isoTime(system_clock::time_point time)
{
    QString text = localTime(time).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    const qint64 micros = std::chrono::floor<std::chrono::microseconds>(time).time_since_epoch().count();
    // A time ending in .123456 s has the rest 456 and gives ".123456"; a rest of 7 is padded to
    // "007", and a rest of 0 adds nothing.
    if (const qint64 rest = micros - milliseconds(time) * 1000)
        text += QStringLiteral("%1").arg(rest, 3, 10, QLatin1Char('0'));
    return text;
}

// Integers that fit in qint64 pass; a double such as 5.0, a string or null gives nothing, so the
// caller's default stays.
std::optional<qint64> integerOf(const Json::Value &value)
{
    if (value.is_int64())
        return value.get_int64();
    if (value.is_uint64() && value.get_uint64() <= std::uint64_t(std::numeric_limits<qint64>::max()))
        return qint64(value.get_uint64());
    return std::nullopt;
}

} // namespace

AppLogger &AppLogger::instance()
{
    std::unique_ptr<AppLogger> &logger = current();
    if (!logger)
        logger = std::make_unique<AppLogger>();
    return *logger;
}

void AppLogger::setInstance(std::unique_ptr<AppLogger> logger)
{
    std::unique_ptr<AppLogger> previous = std::exchange(current(), std::move(logger));
    // A writer whose start is still waiting for the box goes once it is done:
    // its waiting callers hold on to it until then.
    if (previous && previous->_initRunning) {
        // Ownership leaves the unique_ptr here, otherwise the end of this scope would delete the
        // writer under its running init().
        AppLogger *retired = previous.release();
        connect(retired, &AppLogger::initFinished, retired, &QObject::deleteLater);
    }
}

AppLogger::AppLogger(QString folder, Clock clock)
    : _folder(std::move(folder)), _clock(clock ? std::move(clock) : Clock(&system_clock::now))
{
}

QCoro::Task<> AppLogger::init()
{
    if (_initialised)
        co_return;
    if (_initRunning) {
        co_await InitWait{*this};
        co_return;
    }
    // Set before the first suspension below, so a caller that arrives during the loading waits
    // instead of starting a second run.
    _initRunning = true;
    if (_folder.isEmpty()) {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (!documents.isEmpty())
            _folder = documents + QStringLiteral("/logs");
    }
    if (_folder.isEmpty() || !QDir().mkpath(_folder))
        qCWarning(lcLogger) << "cannot create the log folder" << _folder;
    // The settings come before the file is chosen, because _setCurrentLogFile() compares sizes
    // with the loaded limit.
    co_await _loadSettings();
    // A failure here does not stop the start: the path stays empty, and _write() tries again with
    // the next line.
    if (const Status status = _setCurrentLogFile(); !status)
        qCWarning(lcLogger).noquote() << status.error();
    _initialised = true;
    _initRunning = false;
    if (_autoClean)
        _cleanOldLogs();
    emit initFinished();
    // The list is moved out first, so nothing a resumed caller does can change the vector being
    // walked.
    for (const std::coroutine_handle<> waiter : std::exchange(_initWaiters, {}))
        waiter.resume();
}

AppLogger::Settings AppLogger::settingsFrom(const Json::Value &maxFileSizeMB, const Json::Value &retentionDays,
                                            const Json::Value &autoClean)
{
    Settings settings;
    // A limit below 1 MB would start a new file for every line; one that does
    // not fit in bytes cannot be a limit at all. Both keep the default.
    if (const std::optional<qint64> megabytes = integerOf(maxFileSizeMB);
        megabytes && *megabytes >= 1 && *megabytes <= std::numeric_limits<qint64>::max() / bytesPerMegabyte)
        settings.maxFileSizeMB = *megabytes;
    // The range is checked before narrowing to int: 3000000000 would not fit, so the default of 3
    // days stays.
    if (const std::optional<qint64> days = integerOf(retentionDays);
        days && *days >= std::numeric_limits<int>::min() && *days <= std::numeric_limits<int>::max())
        settings.retentionDays = int(*days);
    // A stored true switches cleaning on; null, a number or the text "true" leaves it off.
    settings.autoClean = autoClean.is_bool() && autoClean.get_bool();
    return settings;
}

std::optional<AppLogger::FileName> AppLogger::parseFileName(const QString &name)
{
    // At most nine digits without a leading zero, so toInt() cannot overflow: the largest number
    // is 999999999.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})_([1-9]\\d{0,8})\\.txt$"));
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    // The expression checks digits alone; a name such as "2026-02-30_1.txt" is turned away here.
    const QDate date = QDate::fromString(match.captured(1), datePattern);
    if (!date.isValid())
        return std::nullopt;
    return FileName{date, match.captured(2).toInt()};
}

QCoro::Task<> AppLogger::_loadSettings()
{
    const Json::Value size = co_await HiveService::readData(QStringLiteral("maxFileSizeMB"));
    const Json::Value retention = co_await HiveService::readData(QStringLiteral("retentionDays"));
    const Json::Value clean = co_await HiveService::readData(QStringLiteral("autoClean"));
    const Settings settings = settingsFrom(size, retention, clean);
    // Cannot overflow, since settingsFrom() bounds the megabytes; 5 gives 5242880 bytes.
    _sizeLimit = settings.maxFileSizeMB * bytesPerMegabyte;
    _retentionDays = settings.retentionDays;
    _autoClean = settings.autoClean;
}

QDate AppLogger::_today() const
{
    return localTime(_clock()).date();
}

// The first file of today whose number is free or whose size is below the limit.
Status AppLogger::_setCurrentLogFile()
{
    if (_folder.isEmpty())
        return Error{QStringLiteral("no log folder")};
    // With file 1 at the limit and no file 2, the second pass creates file 2. A directory bearing
    // such a name is passed over like a full file.
    for (int n = 1;; ++n) {
        const QString path = _folder + QLatin1Char('/') + _today().toString(datePattern) + QLatin1Char('_') +
                             QString::number(n) + QStringLiteral(".txt");
        const QFileInfo info(path);
        if (!info.exists()) {
            QFile file(path);
            // NewOnly makes the open fail if the file has appeared since the check, and the
            // owner-only permissions apply from its creation.
            if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly))
                return Error{QStringLiteral("cannot create the log file %1: %2").arg(path, file.errorString())};
            _currentFile = path;
            return {};
        }
        if (info.isFile() && info.size() < _sizeLimit) {
            _currentFile = path;
            return {};
        }
    }
}

void AppLogger::_cleanOldLogs()
{
    if (_folder.isEmpty())
        return;
    const qint64 now = milliseconds(_clock());
    const QFileInfoList files = QDir(_folder).entryInfoList(QDir::Files);
    for (const QFileInfo &file : files) {
        if (!file.filePath().endsWith(QStringLiteral(".txt")))
            continue;
        const QDate date = QDate::fromString(file.fileName().section(QLatin1Char('_'), 0, 0), datePattern);
        if (!date.isValid())
            continue;
        // Whole days since the file date's local midnight, rounded down. With 3 days kept, at noon
        // on 5 March a file of 2 March counts 3 and stays, while one of 1 March counts 4 and goes.
        const qint64 days = (now - QDateTime(date, QTime(0, 0)).toMSecsSinceEpoch()) / millisecondsPerDay;
        if (days > _retentionDays)
            QFile::remove(file.filePath());
    }
}

Status AppLogger::_write(const QString &message, const QString &level)
{
    // The time is taken at writing, so a posted line carries the moment it is written, not that of
    // post().
    const QString line =
        isoTime(_clock()) + QStringLiteral(": [") + level + QStringLiteral("] ") + message + QLatin1Char('\n');
    // The size is read before the append, so the line that crosses the limit still goes whole into
    // the old file.
    if (_currentFile.isEmpty() || QFileInfo(_currentFile).size() >= _sizeLimit) {
        if (const Status status = _setCurrentLogFile(); !status)
            return status;
    }
    QFile file(_currentFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append, ownerOnly))
        return Error{QStringLiteral("cannot open the log file %1: %2").arg(_currentFile, file.errorString())};
    const QByteArray bytes = line.toUtf8();
    if (file.write(bytes) != bytes.size())
        return Error{QStringLiteral("cannot write the log file %1: %2").arg(_currentFile, file.errorString())};
    return {};
}

void AppLogger::_writePending()
{
    std::vector<Pending> lines;
    {
        const QMutexLocker lock(&_pendingLock);
        // Swapping keeps the lock short: posting threads do not wait for file access. A line whose
        // write fails is dropped with a warning, and the next ones are still tried.
        lines.swap(_pending);
    }
    for (const Pending &line : lines) {
        if (const Status status = _write(line.message, line.level); !status)
            qCWarning(lcLogger).noquote() << status.error();
    }
}

QCoro::Task<> AppLogger::_ready()
{
    if (!_initialised)
        co_await init();
    _writePending();
}

void AppLogger::post(QString message, QString level)
{
    {
        const QMutexLocker lock(&_pendingLock);
        _pending.push_back({std::move(message), std::move(level)});
        // The first line schedules a turn; those posted before that turn begins just join the
        // queue.
        if (std::exchange(_flushScheduled, true))
            return;
    }
    QMetaObject::invokeMethod(
        this,
        [this] {
            {
                const QMutexLocker lock(&_pendingLock);
                // Cleared before the queue is taken, so a line posted from now on schedules its
                // own turn. Clearing it afterwards could strand a line in the queue.
                _flushScheduled = false;
            }
            // The task is not awaited; QCoro starts it at the call and lets it finish on its own.
            _ready();
        },
        Qt::QueuedConnection);
}

QCoro::Task<Status> AppLogger::log(QString message, QString level)
{
    co_await _ready();
    co_return _write(message, level);
}

QCoro::Task<QString> AppLogger::readLogs()
{
    co_await _ready();
    if (_folder.isEmpty())
        co_return QString();
    const QString today = _today().toString(datePattern);
    QStringList names;
    for (const QString &name : QDir(_folder).entryList(QDir::Files)) {
        if (name.contains(today))
            names.append(name);
    }
    std::sort(names.begin(), names.end());
    QByteArray text;
    for (const QString &name : names) {
        QFile file(_folder + QLatin1Char('/') + name);
        if (file.open(QIODevice::ReadOnly))
            text += file.readAll();
        text += '\n';
    }
    co_return QString::fromUtf8(text);
}

QCoro::Task<Status> AppLogger::clearLogs()
{
    co_await _ready();
    if (_folder.isEmpty())
        co_return Error{QStringLiteral("no log folder")};
    Status status;
    const QFileInfoList files = QDir(_folder).entryInfoList(QDir::Files);
    for (const QFileInfo &file : files) {
        // Files not named in the writer's own form stay.
        if (!parseFileName(file.fileName()))
            continue;
        // A failed deletion is remembered and the loop goes on, so the caller gets the last error
        // after every file was tried.
        if (!QFile::remove(file.filePath()))
            status = Error{QStringLiteral("cannot delete the log file %1").arg(file.filePath())};
    }
    // Emptied first, so that if no new file can be made, _write() looks for one again instead of
    // using the old path.
    _currentFile.clear();
    if (const Status created = _setCurrentLogFile(); !created)
        status = created;
    co_return status;
}

QCoro::Task<QString> AppLogger::getLogFile()
{
    co_await _ready();
    // A copy: co_return would move the member out.
    QString current = _currentFile;
    co_return current;
}
