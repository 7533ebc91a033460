/*
 * Opens one box of the shared database on first use and passes reads, writes, key queries and
 * clearing on to it as JSON. These calls first await openedBox, which runs initHive, so callers
 * need no separate opening step. The open box and any opening in progress live in one State, which
 * lets simultaneous first calls wait for the same result. Failures of the data calls are printed
 * here rather than returned as errors.
 */
#include "shared/local/hive_service.h"

#include "shared/local/box_await.h"
#include "shared/local/box_database.h"
#include "shared/local/box_files.h"
#include "shared/local/log_sink.h"

#include <QStandardPaths>

namespace {

const QString boxName = QStringLiteral("myBox");

struct State {
    std::optional<Box> box; // set once "myBox" is opened
    // Set only while an opening runs; its presence tells a second caller to wait instead of
    // opening again.
    std::optional<BoxAwait::Shared<Status>> opening;
    QString folder; // tests only
};

State &state()
{
    static State current;
    return current;
}

void print(const QString &what, const QString &error)
{
    // noquote keeps QDebug from putting quotes and escapes around the text.
    qCWarning(lcBox).noquote() << what + error;
}

// "myBox" once initHive has opened it.
QCoro::Task<Result<Box>> openedBox()
{
    const Status status = co_await HiveService::initHive();
    if (!status)
        co_return Error{status.error()};
    // The state can be reset while this coroutine waits, so a successful status alone does not
    // prove that the box is still there.
    if (!state().box)
        co_return Error{QStringLiteral("Box has already been closed.")};
    // A copy: QCoro moves from a returned lvalue of another type.
    co_return Result<Box>(*state().box);
}

} // namespace

QCoro::Task<Status> HiveService::initHive()
{
    State &current = state();
    if (current.box)
        co_return Status();
    if (current.opening) {
        // Copied because the first caller resets current.opening before it publishes the result;
        // the waiter needs a handle of its own.
        const BoxAwait::Shared<Status> opening = *current.opening;
        co_return co_await opening;
    }
    BoxAwait::Shared<Status> opening;
    // Recorded before the first co_await, so a call that arrives during the opening finds it.
    current.opening = opening;
    const Status status = co_await _openBox();
    // Cleared before the result is published: a waiter that resumes after a failure and calls
    // again then starts a new opening instead of joining the finished one.
    current.opening.reset();
    opening.set(status);
    co_return status;
}

QCoro::Task<Status> HiveService::_openBox()
{
    State &current = state();
    BoxDatabase &database = BoxDatabase::shared();
    const QString folder =
        current.folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) : current.folder;
    // If the platform names no documents folder, the database keeps the folder it already has.
    if (!folder.isEmpty())
        database.setFolder(folder);
    Result<Box> box = co_await database.openBox(boxName);
    if (!box)
        co_return Error{box.error()};
    // Set only on success, so after a failure initHive finds no box and tries again.
    current.box = box.value();
    LogSink::write(QStringLiteral("Database initialised, box \"%1\" opened").arg(boxName), QStringLiteral("IMPORTANT"));
    co_return Status();
}

// The key is a reference used after a co_await, so the caller must keep it alive until the task
// ends; writeData and isKeyFound need the same.
QCoro::Task<Json::Value> HiveService::readData(const QString &key)
{
    const Result<Box> box = co_await openedBox();
    if (!box) {
        print(QStringLiteral("Error reading data: "), box.error());
        co_return Json::Value();
    }
    const std::optional<BoxValue> value = box.value().get(key);
    co_return value ? value->toJson() : Json::Value();
}

QCoro::Task<void> HiveService::writeData(const QString &key, Json::Value value)
{
    Result<Box> box = co_await openedBox();
    // Starts as the opening's error and is replaced by the result of put, so one check below
    // reports both failures.
    Status status = Error{box.error()};
    if (box)
        status = co_await box.value().put(key, BoxValue::fromJson(value));
    if (!status)
        print(QStringLiteral("Error writing data: "), status.error());
}

QCoro::Task<std::optional<QStringList>> HiveService::getAllKeys()
{
    const Result<Box> box = co_await openedBox();
    if (!box) {
        // Both texts go into one arg call, so a "%1" inside the error message is not taken for a
        // placeholder.
        LogSink::write(QStringLiteral("Database \"%1\": could not read the keys: %2").arg(boxName, box.error()),
                       QStringLiteral("ERROR"));
        print(QStringLiteral("Error reading data: "), box.error());
        co_return std::nullopt;
    }
    // An empty box gives an empty list, which callers can tell apart from the nullopt of a
    // failure.
    QStringList keys;
    for (const BoxKey &key : box.value().keys())
        keys.append(key.toString());
    LogSink::write(QStringLiteral("Database \"%1\" holds %2 keys").arg(boxName).arg(keys.size()),
                   QStringLiteral("INFO"));
    co_return keys;
}

QCoro::Task<bool> HiveService::isKeyFound(const QString &key)
{
    const Result<Box> box = co_await openedBox();
    if (!box) {
        LogSink::write(
            QStringLiteral("Database \"%1\": could not look up the key \"%2\": %3").arg(boxName, key, box.error()),
            QStringLiteral("ERROR"));
        print(QStringLiteral("Error reading data: "), box.error());
        // False also stands for a failed opening; only the log tells it from an absent key.
        co_return false;
    }
    co_return box.value().contains(key);
}

QCoro::Task<void> HiveService::deleteAllData()
{
    Result<Box> box = co_await openedBox();
    Result<qsizetype> cleared = Error{box.error()};
    if (box)
        cleared = co_await box.value().clear();
    // Covers a failed opening as well as a failed clear, since cleared begins with the opening's
    // error.
    if (!cleared) {
        LogSink::write(QStringLiteral("Database \"%1\": could not clear the box: %2").arg(boxName, cleared.error()),
                       QStringLiteral("ERROR"));
        print(QStringLiteral("Error clearing data: "), cleared.error());
        co_return;
    }
    LogSink::write(QStringLiteral("Database box \"%1\" cleared").arg(boxName), QStringLiteral("IMPORTANT"));
}

QCoro::Task<void> HiveService::resetForTesting(const QString &folder)
{
    State &current = state();
    if (current.box) {
        // The state lets go of the box before the close is awaited, so a call arriving meanwhile
        // does not pick up a closing box.
        Box box = *current.box;
        current.box.reset();
        co_await box.close();
    }
    current.opening.reset();
    current.folder = folder;
}
