#pragma once

#include "shared/local/box_value.h"
#include "shared/utilities/result.h"

#include <QCoroTask>

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class BoxDatabase;
struct BoxState;
namespace BoxFiles {
struct Opened;
}

// An open box: every live entry in memory, in key order, over an
// append-only data file. Reads are served from memory. Writes, clearing,
// compaction, closing and deleting run one at a time in the order asked for;
// a write appends one buffer and compacts the file when more than 60 frames
// are obsolete and they exceed 15% of the live entries. All calls come from
// the thread that opened the box. A closed box reads as empty and refuses
// writes. A durable box's writes reach the disk before they complete.
class Box {
public:
    QString name() const;
    bool isOpen() const;

    qsizetype size() const;
    bool contains(const BoxKey &key) const;
    std::optional<BoxValue> get(const BoxKey &key) const;
    QList<BoxKey> keys() const;
    QList<BoxValue> values() const;
    // Frames in the data file that a later frame has replaced or deleted.
    quint64 obsoleteFrames() const;

    // From now on every put and deletion of the box (of every handle) is
    // followed by fdatasync on the box I/O thread before it completes.
    void setDurable(bool durable);
    bool isDurable() const;

    // Values are encoded at the call, so the caller may drop them at once; the
    // write itself waits for its turn.
    QCoro::Task<Status> put(const BoxKey &key, const BoxValue &value);
    // One appended buffer: after a crash either every entry is there or none.
    QCoro::Task<Status> putAll(const QList<std::pair<BoxKey, BoxValue>> &entries);
    // Keys that the box does not hold when the write's turn comes are skipped.
    QCoro::Task<Status> deleteAll(QList<BoxKey> keys);
    // Gives the number of entries removed.
    QCoro::Task<Result<qsizetype>> clear();
    // Releases the files and deletes the lock file.
    QCoro::Task<void> close();
    // Closes the box and deletes its data file.
    QCoro::Task<Status> deleteFromDisk();

private:
    friend class BoxDatabase;
    explicit Box(std::shared_ptr<BoxState> state) : _state(std::move(state)) {}
    // Takes over the files of a box opened on disk; onClosed runs once, when it closes.
    static Box adopt(const QString &name, BoxFiles::Opened &opened, std::function<void()> onClosed);

    std::shared_ptr<BoxState> _state;
};
