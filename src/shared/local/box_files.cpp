/*
 * Opens, reads, writes and compacts the files of a box with blocking system calls, reporting
 * failures as error values. Opening takes the lock first, settles which of data file and compacted
 * copy counts, then parses the frames and cuts off what follows the last good one. A large file is
 * read by one thread and parsed by another, with a mutex-guarded progress record between them.
 * Compaction writes the wanted frames to a second file and renames it over the first, so the data
 * file is never half rewritten.
 */
#include "shared/local/box_files.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcBox, "orvane.box")

namespace BoxFiles {
namespace {

constexpr qsizetype compactionChunk = 64000;
// Well within a processor core's own cache.
constexpr qsizetype readPiece = 256 << 10;
// Files larger than this are read ahead of the parsing by a thread of their own.
constexpr qsizetype readAheadFrom = 1 << 20;
// How often a lock file may be replaced under us before acquire() gives up.
constexpr int lockAttempts = 8;

// Atomic because the observer may be set on one thread while another is syncing.
std::atomic<void (*)()> syncObserver = nullptr;

// The default argument reads errno at the call, so call this before anything else can change
// errno.
QString systemError(int error = errno)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

// Any failure of stat counts as not existing, not just a missing file.
bool exists(const QString &path)
{
    struct stat info;
    return ::stat(native(path).constData(), &info) == 0;
}

// How far the data file has been read into its buffer.
struct Progress {
    // Guards every field below; the buffer itself has no lock, as the parser reads only bytes
    // already counted in received.
    std::mutex mutex;
    std::condition_variable grown;
    qsizetype received = 0;
    // Reading has ended: the whole file is in, or a read failed (error).
    bool finished = false;
    int error = 0;
    // The parser needs no more bytes.
    bool stop = false;
};

// Reads the file into the buffer a piece at a time, telling the progress of each.
void readPieces(int fd, char *buffer, qsizetype size, Progress &progress)
{
    qsizetype received = 0;
    int error = 0;
    while (received < size) {
        const auto piece = std::size_t(std::min(readPiece, size - received));
        const ssize_t n = ::pread(fd, buffer + received, piece, received);
        if (n < 0 && errno == EINTR)
            continue;
        // A result of 0 means the file is shorter than its size said. That is no error: finished
        // is set with fewer bytes received, and the parser treats the rest as a bad tail.
        if (n <= 0) {
            error = n < 0 ? errno : 0;
            break;
        }
        received += n;
        // The bytes are in the buffer before the count is raised under the mutex, so a parser that
        // sees the count also sees the bytes.
        const std::lock_guard lock(progress.mutex);
        progress.received = received;
        progress.grown.notify_one();
        if (progress.stop)
            return;
    }
    const std::lock_guard lock(progress.mutex);
    progress.finished = true;
    progress.error = error;
    progress.grown.notify_one();
}

// Reads and parses the data file. A large file is read by a thread of its
// own while the frames read so far are parsed, still in the processor's
// cache; reading stops at the first bad frame.
Result<BoxFrame::Parsed> readFrames(int fd, qsizetype size, const QString &path)
{
    // Not zeroed, so bytes beyond the received count are meaningless. The array is shared through
    // the pointer and not copied, so data() in the reader hands out the same memory that the
    // parser looks at.
    auto bytes = std::make_shared<QByteArray>(size, Qt::Uninitialized);
    BoxFrame::Parser parser(bytes);
    Progress progress;
    // Declared after the buffer and the progress so that it is destroyed, and thereby joined,
    // before them.
    std::optional<std::jthread> reader;
    if (size > readAheadFrom) {
        try {
            reader.emplace([&] { readPieces(fd, bytes->data(), size, progress); });
        } catch (const std::system_error &) {
        }
    }
    if (!reader)
        readPieces(fd, bytes->data(), size, progress);

    qsizetype parsed = 0;
    std::unique_lock lock(progress.mutex);
    for (;;) {
        progress.grown.wait(lock, [&] { return progress.received > parsed || progress.finished; });
        // Woken with nothing new, so reading has finished. If the last piece and the end arrive
        // together, the piece is parsed first and the next round leaves here.
        if (progress.received == parsed)
            break;
        parsed = progress.received;
        // Parsing runs unlocked so that the reader can go on with the next piece meanwhile.
        lock.unlock();
        const bool more = parser.take(parsed);
        lock.lock();
        if (!more) {
            progress.stop = true;
            break;
        }
    }
    // Taken before the join: a read failure after the parser has stopped concerns bytes nobody
    // needs.
    const int error = progress.error;
    // Unlocked before the join, since the reader needs the mutex to see stop or to finish and
    // would otherwise wait forever.
    lock.unlock();
    reader.reset();
    if (error != 0)
        return Error{QStringLiteral("Could not read the box file \"%1\": %2").arg(path, systemError(error))};
    return parser.finish(parsed);
}

// Streams the frames from the data file into the copy.
Status copyFrames(int data, int copy, const std::vector<LiveFrame> &frames)
{
    QByteArray window(compactionChunk, Qt::Uninitialized);
    qint64 windowStart = 0;
    qsizetype windowSize = 0;
    QByteArray out;
    // Less than one chunk is pending before each append and at most one is added, so the buffer
    // does not have to grow.
    out.reserve(2 * compactionChunk);
    qint64 written = 0;
    const auto flush = [&]() -> Status {
        Status status = writeAt(copy, out.constData(), out.size(), written);
        written += out.size();
        out.resize(0);
        return status;
    };
    for (const LiveFrame &frame : frames) {
        qint64 position = frame.offset;
        qint64 left = frame.length;
        while (left > 0) {
            // The window starts out empty, which forces the first read. A frame of 10,000 bytes at
            // 60,000, with the window covering 0 to 64,000, gives 4,000 bytes; a new window at
            // 64,000 supplies the other 6,000.
            if (position < windowStart || position >= windowStart + windowSize) {
                ssize_t n;
                do {
                    n = ::pread(data, window.data(), std::size_t(compactionChunk), position);
                } while (n < 0 && errno == EINTR);
                if (n < 0)
                    return Error{systemError()};
                if (n == 0)
                    return Error{QStringLiteral("Unexpected EOF.")};
                windowStart = position;
                windowSize = n;
            }
            const auto take = qsizetype(std::min<qint64>(left, windowStart + windowSize - position));
            out.append(window.constData() + (position - windowStart), take);
            position += take;
            left -= take;
            if (out.size() >= compactionChunk) {
                if (Status status = flush(); !status)
                    return status;
            }
        }
    }
    return out.isEmpty() ? Status() : flush();
}

} // namespace

Descriptor &Descriptor::operator=(Descriptor &&other) noexcept
{
    if (this != &other)
        reset(std::exchange(other._fd, -1));
    return *this;
}

// Closes the old descriptor before taking the new one, so never pass the descriptor already held.
void Descriptor::reset(int fd)
{
    if (_fd >= 0)
        ::close(_fd);
    _fd = fd;
}

Lock &Lock::operator=(Lock &&other) noexcept
{
    if (this != &other) {
        // Gives up the lock held so far, deleting its file, before the path is overwritten.
        release();
        _path = std::move(other._path);
        _file = std::move(other._file);
    }
    return *this;
}

Result<Lock> Lock::acquire(const QString &path, const QString &boxName)
{
    const QByteArray name = native(path);
    for (int attempt = 0; attempt < lockAttempts; ++attempt) {
        // Close-on-exec matters for the lock: flock() belongs to the open file, so a started
        // program that inherited it would keep the box locked.
        Descriptor file(::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        if (!file.isValid())
            return Error{QStringLiteral("Could not open the lock file \"%1\": %2").arg(path, systemError())};
        int locked;
        do {
            locked = ::flock(file.get(), LOCK_EX | LOCK_NB);
        } while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            if (errno == EWOULDBLOCK)
                return Error{QStringLiteral("The box \"%1\" is already open in another process.").arg(boxName)};
            return Error{QStringLiteral("Could not lock the file \"%1\": %2").arg(path, systemError())};
        }
        // A holder that closed the box meanwhile deleted the file we locked:
        // only a lock on the file that the name still points to counts.
        struct stat held;
        struct stat current;
        // Device and inode together identify a file. If they differ or the name is gone, the
        // descriptor closes at the end of the round, which drops the useless lock, and the next
        // round starts on the current file.
        if (::fstat(file.get(), &held) == 0 && ::stat(name.constData(), &current) == 0 &&
            held.st_dev == current.st_dev && held.st_ino == current.st_ino)
            return Lock(path, std::move(file));
    }
    return Error{QStringLiteral("Could not lock the file \"%1\": it keeps being replaced.").arg(path)};
}

void Lock::release()
{
    // Also the state of a default-made, moved-from or already released lock, so repeated calls do
    // nothing.
    if (!_file.isValid())
        return;
    // Deleted while still locked, so that no other opener locks a file that is going away.
    ::unlink(native(_path).constData());
    _file.reset();
}

Result<std::shared_ptr<Opened>> open(const QString &folder, const QString &name)
{
    if (folder.isEmpty())
        return Error{QStringLiteral("No folder has been set for the box database.")};
    QString directory = folder;
    // The size test keeps the root folder "/" from becoming empty.
    if (directory.size() > 1 && directory.endsWith(QLatin1Char('/')))
        directory.chop(1);
    if (!QDir().mkpath(directory))
        return Error{QStringLiteral("Could not create the folder \"%1\".").arg(directory)};

    // From here on, an error return destroys this object, which closes the data file before it
    // releases the lock because data is declared after lock.
    auto opened = std::make_shared<Opened>();
    const QString base = directory + QLatin1Char('/') + name;
    opened->paths =
        Paths{base + QStringLiteral(".hive"), base + QStringLiteral(".hivec"), base + QStringLiteral(".lock")};
    const Paths &paths = opened->paths;

    // Locked before anything is touched, so that an opener that loses the
    // race never changes the files of the process that holds the box.
    Result<Lock> lock = Lock::acquire(paths.lock, name);
    if (!lock)
        return Error{lock.error()};
    opened->lock = std::move(lock).value();

    // A copy beside a data file comes from a compaction that did not reach its rename, so the data
    // file counts and the copy goes. A copy without a data file is taken as the box.
    if (exists(paths.data)) {
        ::unlink(native(paths.copy).constData());
    } else if (exists(paths.copy)) {
        qCDebug(lcBox, "Restoring compacted file.");
        if (::rename(native(paths.copy).constData(), native(paths.data).constData()) != 0)
            return Error{
                QStringLiteral("Could not restore the compacted file \"%1\": %2").arg(paths.copy, systemError())};
    }
    opened->data.reset(::open(native(paths.data).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!opened->data.isValid())
        return Error{QStringLiteral("Could not open the box file \"%1\": %2").arg(paths.data, systemError())};

    struct stat info;
    if (::fstat(opened->data.get(), &info) != 0)
        return Error{QStringLiteral("Could not read the box file \"%1\": %2").arg(paths.data, systemError())};
    Result<BoxFrame::Parsed> parsed = readFrames(opened->data.get(), qsizetype(info.st_size), paths.data);
    if (!parsed)
        return Error{parsed.error()};
    opened->frames = std::move(parsed).value();
    if (opened->frames.validLength < qsizetype(info.st_size)) {
        qCWarning(lcBox, "Recovering corrupted box.");
        // Failing to cut the tail does not stop the opening; the flag passes the task on to the
        // next write.
        opened->tailDirty = !truncate(opened->data.get(), opened->frames.validLength);
    }
    return opened;
}

// Goes on after partial writes and interruptions. On an error, part of the data may already be in
// the file.
Status writeAt(int fd, const char *data, qsizetype size, qint64 offset)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, std::size_t(size), offset);
        if (n < 0 && errno == EINTR)
            continue;
        // A result of 0 ends the loop as an error, since retrying could go on forever.
        if (n <= 0)
            return Error{n < 0 ? systemError() : QStringLiteral("nothing was written")};
        data += n;
        size -= n;
        offset += n;
    }
    return {};
}

Status truncate(int fd, qint64 size)
{
    int result;
    do {
        result = ::ftruncate(fd, size);
    } while (result != 0 && errno == EINTR);
    return result == 0 ? Status() : Status(Error{systemError()});
}

Status syncData(int fd)
{
    int result;
    do {
        result = ::fdatasync(fd);
    } while (result != 0 && errno == EINTR);
    // The message is built before the observer runs, as that could change errno. The observer is
    // called after a failed sync too.
    const Status status = result == 0 ? Status() : Status(Error{systemError()});
    if (void (*observer)() = syncObserver.load())
        observer();
    return status;
}

void setSyncObserver(void (*observer)())
{
    syncObserver.store(observer);
}

Status remove(const QString &path)
{
    if (::unlink(native(path).constData()) != 0 && errno != ENOENT)
        return Error{QStringLiteral("Could not delete the file \"%1\": %2").arg(path, systemError())};
    return {};
}

// On success the old descriptor in data refers to the replaced file, so the caller must go on with
// the returned one. Each step runs only if those before it succeeded, so the first error is the
// one reported.
Result<std::shared_ptr<Descriptor>> compact(int data, const Paths &paths, const std::vector<LiveFrame> &frames)
{
    const QByteArray copyName = native(paths.copy);
    auto copy =
        std::make_shared<Descriptor>(::open(copyName.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!copy->isValid())
        return Error{QStringLiteral("Could not compact box: ") + systemError()};
    Status status = copyFrames(data, copy->get(), frames);
    // On disk before the rename, so that a crash leaves the old file or the whole new one.
    if (status && ::fsync(copy->get()) != 0)
        status = Error{systemError()};
    if (status && ::rename(copyName.constData(), native(paths.data).constData()) != 0)
        status = Error{systemError()};
    if (!status) {
        copy->reset();
        ::unlink(copyName.constData());
        return Error{QStringLiteral("Could not compact box: ") + status.error()};
    }
    return copy;
}

} // namespace BoxFiles
