/*
 * Finds or makes the pair of outbox keys, sealing and hashing, and holds it in memory for later
 * callers. A call to get answers from memory when it can; otherwise one caller at a time runs
 * load, which asks the system's secret store first. If the store has no usable entry, the pair
 * comes from the key file or fresh random bytes and is written to the store. When the store cannot
 * be reached or refuses the write, the key file keeps the pair instead. Both places hold the same
 * bytes, the sealing key followed by the hashing key, so joined and split must agree on that
 * order.
 */
#include "shared/local/outbox_keys.h"

#include "shared/local/box_await.h"
#include "shared/local/cache_helper.h"
#include "shared/utilities/async_mutex.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QCoroSignal>

#include <qt6keychain/keychain.h>
#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcOutboxKeys, "orvane.outbox.keys")

namespace {

struct Held {
    std::optional<OutboxKeyPair> keys;
    AsyncMutex loading;
};

Held &held()
{
    static Held state;
    return state;
}

QByteArray joined(const OutboxKeyPair &keys)
{
    return keys.sealing + keys.hashing;
}

std::optional<OutboxKeyPair> split(const QByteArray &bytes)
{
    // Only the exact length passes: a shorter or longer value yields no keys rather than a cut
    // pair.
    if (bytes.size() != 2 * OutboxKeyPair::size)
        return std::nullopt;
    return OutboxKeyPair{bytes.left(OutboxKeyPair::size), bytes.mid(OutboxKeyPair::size)};
}

OutboxKeyPair freshKeys()
{
    QByteArray bytes(2 * OutboxKeyPair::size, Qt::Uninitialized);
    randombytes_buf(bytes.data(), std::size_t(bytes.size()));
    // The buffer has exactly the length split demands, so the optional is never empty here. get
    // has run sodium_init before this point.
    return *split(bytes);
}

// Reads errno, so it must be called before another system call can change it.
QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A job may still be emitting its finished signal when the waiting coroutine resumes and ends, so
// deletion is left to the event loop.
struct JobDeleter {
    void operator()(QKeychain::Job *job) const { job->deleteLater(); }
};
template <typename J> using JobPointer = std::unique_ptr<J, JobDeleter>;

// Starts the job and waits for its end; the caller reads its outcome after.
QCoro::Task<> finish(QKeychain::Job *job)
{
    // Without this the job would delete itself after finishing, while the caller still has to read
    // its error and data.
    job->setAutoDelete(false);
    // The wait is set up before the start, so an early finish is not missed.
    auto finished = qCoro(job, &QKeychain::Job::finished);
    job->start();
    co_await std::move(finished);
}

// Missing means the store answered without an entry, so load tries to write one; Unavailable
// covers every other error and sends load straight to the key file.
struct StoreAnswer {
    enum class Kind { Found, Missing, Unavailable };
    Kind kind;
    QByteArray data;
    QString error;
};

QCoro::Task<StoreAnswer> readStore()
{
    const JobPointer<QKeychain::ReadPasswordJob> job(new QKeychain::ReadPasswordJob(OutboxKeys::service));
    job->setKey(OutboxKeys::entry);
    co_await finish(job.get());
    if (job->error() == QKeychain::NoError)
        co_return StoreAnswer{StoreAnswer::Kind::Found, job->binaryData(), {}};
    if (job->error() == QKeychain::EntryNotFound)
        co_return StoreAnswer{StoreAnswer::Kind::Missing, {}, {}};
    co_return StoreAnswer{StoreAnswer::Kind::Unavailable, {}, job->errorString()};
}

QCoro::Task<Status> writeStore(QByteArray data)
{
    const JobPointer<QKeychain::WritePasswordJob> job(new QKeychain::WritePasswordJob(OutboxKeys::service));
    job->setKey(OutboxKeys::entry);
    job->setBinaryData(data);
    co_await finish(job.get());
    if (job->error() != QKeychain::NoError)
        co_return Error{job->errorString()};
    co_return Status();
}

// The keys in the key file; nothing when there is no file or it holds no keys.
std::optional<OutboxKeyPair> readKeyFile(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcOutboxKeys).noquote() << "The outbox key file cannot be read:" << file.errorString();
        return std::nullopt;
    }
    // Asks for one byte more than a pair needs, so that an overlong file fails the length check in
    // split instead of passing as its first bytes.
    std::optional<OutboxKeyPair> keys = split(file.read(2 * OutboxKeyPair::size + 1));
    if (!keys)
        qCWarning(lcOutboxKeys) << "The outbox key file holds no keys; new ones replace it";
    return keys;
}

// Writes the file whole, owner-only, and on disk before it takes the name.
Status writeKeyFile(const QString &path, const QByteArray &bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return Error{QStringLiteral("no folder for the outbox key file")};
    const QByteArray name = QFile::encodeName(path);
    const QByteArray partial = name + ".part";
    const int fd = ::open(partial.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return Error{systemError()};
    // The mode given to open counts only when the file is created; fchmod also narrows a partial
    // file left by an earlier run.
    bool ok = ::fchmod(fd, 0600) == 0 && ::write(fd, bytes.constData(), std::size_t(bytes.size())) == bytes.size() &&
              ::fsync(fd) == 0;
    // Taken before close, which may overwrite errno.
    QString error = ok ? QString() : systemError();
    ::close(fd);
    // The rename replaces the old file in one step, so a reader sees either the old keys or the
    // complete new ones.
    if (ok && ::rename(partial.constData(), name.constData()) != 0) {
        ok = false;
        error = systemError();
    }
    if (!ok) {
        ::unlink(partial.constData());
        return Error{error};
    }
    return Status();
}

// The keys of the key file, made when it holds none.
QCoro::Task<Result<OutboxKeyPair>> fromKeyFile(std::optional<OutboxKeyPair> made)
{
    const QString path = OutboxKeys::keyFilePath();
    // Keys already on file win over the pair passed in, since stored requests may depend on them.
    if (std::optional<OutboxKeyPair> keys = readKeyFile(path)) {
        ::chmod(QFile::encodeName(path).constData(), 0600);
        co_return *keys;
    }
    // Reuses the pair the store refused, if there is one; after an unavailable store, made is
    // empty and a new pair is drawn.
    const OutboxKeyPair keys = made ? *made : freshKeys();
    auto job = [path, bytes = joined(keys)] { return writeKeyFile(path, bytes); };
    if (const Status written = co_await BoxAwait::inBackground(std::move(job)); !written)
        co_return Error{QStringLiteral("The outbox keys cannot be kept: ") + written.error()};
    co_return keys;
}

QCoro::Task<Result<OutboxKeyPair>> load()
{
    const StoreAnswer answer = co_await readStore();
    if (answer.kind == StoreAnswer::Kind::Found) {
        if (std::optional<OutboxKeyPair> keys = split(answer.data))
            co_return *keys;
        qCWarning(lcOutboxKeys) << "The secret store holds no usable outbox keys; new ones replace them";
    }
    std::optional<OutboxKeyPair> made;
    if (answer.kind != StoreAnswer::Kind::Unavailable) {
        // Keys that an earlier run kept in the key file move into the store.
        const QString path = OutboxKeys::keyFilePath();
        const std::optional<OutboxKeyPair> filed = readKeyFile(path);
        made = filed ? *filed : freshKeys();
        const Status stored = co_await writeStore(joined(*made));
        if (stored) {
            // The file goes only after the store has accepted the same pair, so a failed write
            // leaves the old copy in place.
            if (filed)
                QFile::remove(path);
            co_return *made;
        }
        qCDebug(lcOutboxKeys).noquote() << "The secret store did not keep the outbox keys:" << stored.error();
    } else {
        qCDebug(lcOutboxKeys).noquote() << "No secret service:" << answer.error;
    }
    Result<OutboxKeyPair> keys = co_await fromKeyFile(made);
    if (keys)
        qCWarning(lcOutboxKeys).noquote() << "No secret service answered: the outbox keys are kept in"
                                          << OutboxKeys::keyFilePath() << "(readable by its owner only)";
    co_return keys;
}

} // namespace

QCoro::Task<Result<OutboxKeyPair>> OutboxKeys::get()
{
    // Returned as new Results: QCoro moves from a returned lvalue of another type.
    Held &state = held();
    if (state.keys)
        co_return Result<OutboxKeyPair>(*state.keys);
    const AsyncMutex::Guard guard = co_await state.loading.lock();
    // Callers that queued for the lock while another was loading find the pair here and do not
    // load, or generate, a second one.
    if (state.keys)
        co_return Result<OutboxKeyPair>(*state.keys);
    // A repeated sodium_init returns 1, so only a negative result is a failure.
    if (sodium_init() < 0)
        co_return Error{QStringLiteral("libsodium cannot be started")};
    Result<OutboxKeyPair> keys = co_await load();
    // A failure is not remembered: the next call to get tries the whole load again.
    if (keys)
        state.keys = keys.value();
    co_return keys;
}

QString OutboxKeys::keyFilePath()
{
    return QFileInfo(CacheHelper::filePath()).absolutePath() + QStringLiteral("/outbox_keys");
}

void OutboxKeys::resetForTesting()
{
    // Forgets only the copy in memory; the store and the key file keep theirs, so the next get
    // loads again.
    held().keys.reset();
}
