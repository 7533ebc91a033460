#pragma once

#include "shared/local/box_frame.h"
#include "shared/utilities/result.h"

#include <QLoggingCategory>
#include <QString>

#include <memory>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcBox)

// The files of one box and the blocking operations on them. Everything here
// runs on whichever thread calls it; the box keeps one caller at a time.
namespace BoxFiles {

// An open file descriptor, closed with its owner.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : _fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(Descriptor &&other) noexcept : _fd(std::exchange(other._fd, -1)) {}
    Descriptor &operator=(Descriptor &&other) noexcept;

    int get() const { return _fd; }
    bool isValid() const { return _fd >= 0; }
    void reset(int fd = -1);

private:
    int _fd = -1;
};

// The lock file of an open box: created empty and locked exclusively with
// flock(); deleted, then unlocked, when released. A lock held by another
// process fails at once rather than waiting.
class Lock {
public:
    Lock() = default;
    ~Lock() { release(); }
    Lock(Lock &&other) noexcept = default;
    Lock &operator=(Lock &&other) noexcept;

    static Result<Lock> acquire(const QString &path, const QString &boxName);
    void release();

private:
    Lock(QString path, Descriptor file) : _path(std::move(path)), _file(std::move(file)) {}

    QString _path;
    Descriptor _file;
};

struct Paths {
    QString data; // <name>.hive
    QString copy; // <name>.hivec, while compaction runs
    QString lock; // <name>.lock
};

// A box opened on disk: locked, its data file open for reading and writing,
// its frames read and a bad tail cut off.
struct Opened {
    Paths paths;
    Lock lock;
    Descriptor data;
    BoxFrame::Parsed frames;
    // The bad tail could not be cut off; the next write must cut it first.
    bool tailDirty = false;
};

// Opens the box of the lower-case name in the folder, creating the folder
// and an empty data file when missing.
Result<std::shared_ptr<Opened>> open(const QString &folder, const QString &name);

// Writes every byte at the offset; the error is the system's message.
Status writeAt(int fd, const char *data, qsizetype size, qint64 offset);
Status truncate(int fd, qint64 size);
// fdatasync: the file's data reach the disk before it returns.
Status syncData(int fd);
// Tests: called after every syncData, on the thread that synced.
void setSyncObserver(void (*observer)());
// Deletes the file; a missing file is no error.
Status remove(const QString &path);

struct LiveFrame {
    qint64 offset = 0;
    quint32 length = 0;
};

// Copies the frames, in the order given, into the compacted copy through
// 64,000-byte buffers, flushes it to disk and renames it over the data file.
// Gives the new data file, open for reading and writing. On failure the copy
// is removed and the data file is left as it was.
Result<std::shared_ptr<Descriptor>> compact(int data, const Paths &paths, const std::vector<LiveFrame> &frames);

} // namespace BoxFiles
