#include "shared/local/box.h"

#include "shared/local/box_await.h"
#include "shared/local/box_files.h"
#include "shared/utilities/async_mutex.h"

#include <algorithm>
#include <functional>
#include <set>

struct BoxState {
    QString name;
    BoxFiles::Paths paths;
    BoxFiles::Lock lock;
    BoxFiles::Descriptor data;
    BoxFrame::Index index;
    quint64 obsolete = 0;
    qint64 writePosition = 0;
    bool tailDirty = false;
    bool open = true;
    bool durable = false;
    AsyncMutex turn;             // writes, clearing, compaction, closing and deleting
    qsizetype lastBatchSize = 0; // the next batch's encoding buffer starts at this size
    std::function<void()> onClosed;
};

namespace {

constexpr quint64 compactionMinimum = 60;
constexpr double compactionRatio = 0.15;
// The next batch's buffer starts at the size of the last one, up to this.
constexpr qsizetype batchSizeHint = 1 << 20;

struct Frame {
    BoxKey key;
    bool deletion = false;
    BoxFrame::Place place;
};

Error closedError()
{
    return Error{QStringLiteral("Box has already been closed.")};
}

Error writeError(const QString &reason)
{
    return Error{QStringLiteral("Could not write to the box file: ") + reason};
}

void flipChecksum(char *checksum)
{
    for (int i = 0; i < 4; ++i)
        checksum[i] = char(~checksum[i]);
}

// Appends the batch at the write position. With several frames the first one
// goes out with a wrong checksum that is mended once all are written, so a
// crash in between leaves none of the batch readable. On failure the file is
// cut back to where the batch began.
Status append(BoxState &state, char *bytes, qsizetype size, const std::vector<Frame> &frames)
{
    const int fd = state.data.get();
    if (state.tailDirty) {
        if (Status cut = BoxFiles::truncate(fd, state.writePosition); !cut)
            return writeError(cut.error());
        state.tailDirty = false;
    }
    const bool several = frames.size() > 1;
    const BoxFrame::Place &first = frames.front().place;
    const qsizetype checksumAt = first.position + first.length - 4;
    if (several)
        flipChecksum(bytes + checksumAt);
    Status status = BoxFiles::writeAt(fd, bytes, size, state.writePosition);
    if (several) {
        flipChecksum(bytes + checksumAt);
        if (status)
            status = BoxFiles::writeAt(fd, bytes + checksumAt, 4, state.writePosition + checksumAt);
    }
    if (!status) {
        state.tailDirty = !BoxFiles::truncate(fd, state.writePosition);
        return writeError(status.error());
    }
    return {};
}

// Writes the frames, then applies them to the index.
Status commit(BoxState &state, BoxFrame::Encoder &encoder, const std::vector<Frame> &frames)
{
    if (frames.empty())
        return {};
    if (Status written = append(state, encoder.data(), encoder.size(), frames); !written)
        return written;
    // The entries keep the buffer, shrunk in place to their frames.
    state.lastBatchSize = std::min(encoder.size(), batchSizeHint);
    const auto bytes = std::make_shared<const QByteArray>(encoder.take());
    const qint64 start = state.writePosition;
    state.writePosition += bytes->size();
    for (const Frame &frame : frames) {
        if (frame.deletion) {
            if (state.index.erase(frame.key))
                ++state.obsolete;
            continue;
        }
        const auto [it, inserted] =
            state.index.insert_or_assign(frame.key, BoxFrame::Entry{bytes, frame.place, start + frame.place.position});
        if (!inserted)
            ++state.obsolete;
    }
    return {};
}

bool compactionDue(const BoxState &state)
{
    if (state.obsolete <= compactionMinimum)
        return false;
    return state.index.empty() || double(state.obsolete) / double(state.index.size()) > compactionRatio;
}

// Copies the live frames into a new file off the event loop. The caller holds
// the box's turn, so nothing else touches the file or the index meanwhile.
QCoro::Task<void> compactIfDue(std::shared_ptr<BoxState> state)
{
    if (!compactionDue(*state))
        co_return;
    std::vector<BoxFrame::Entry *> live;
    live.reserve(state->index.size());
    for (auto &[key, entry] : state->index)
        live.push_back(&entry);
    std::sort(live.begin(), live.end(), [](const auto *a, const auto *b) { return a->offset < b->offset; });
    std::vector<BoxFiles::LiveFrame> frames;
    frames.reserve(live.size());
    for (const BoxFrame::Entry *entry : live)
        frames.push_back({entry->offset, entry->place.length});

    // Named first: GCC 12 destroys the captures of a lambda written inside co_await twice.
    auto job = [fd = state->data.get(), paths = state->paths, frames = std::move(frames)] {
        return BoxFiles::compact(fd, paths, frames);
    };
    Result<std::shared_ptr<BoxFiles::Descriptor>> compacted = co_await BoxAwait::inBackground(std::move(job));
    if (!compacted) {
        qCWarning(lcBox).noquote() << compacted.error();
        co_return;
    }
    state->data = std::move(*compacted.value());
    qint64 offset = 0;
    for (BoxFrame::Entry *entry : live) {
        entry->offset = offset;
        offset += entry->place.length;
    }
    state->writePosition = offset;
    state->obsolete = 0;
    state->tailDirty = false;
}

// A batch on its way to the file: put frames are encoded at the call,
// deletion frames in the write's turn, for the keys present then.
struct Pending {
    BoxFrame::Encoder encoder;
    std::vector<Frame> frames;
    QList<BoxKey> deletions;
    std::optional<Error> error;
};

Pending startPuts(BoxState &state, qsizetype count)
{
    Pending pending{BoxFrame::Encoder(QByteArray(state.lastBatchSize, Qt::Uninitialized)), {}, {}, {}};
    pending.frames.reserve(std::size_t(count));
    return pending;
}

void addPut(Pending &pending, const BoxKey &key, const BoxValue &value)
{
    if (pending.error)
        return;
    Result<BoxFrame::Place> place = pending.encoder.add(key, &value);
    if (place)
        pending.frames.push_back({key, false, place.value()});
    else
        pending.error = Error{place.error()};
}

// Writes the batch in the box's turn as one buffer and compacts when due.
QCoro::Task<Status> write(std::shared_ptr<BoxState> state, Pending pending)
{
    const AsyncMutex::Guard turn = co_await state->turn.lock();
    if (!state->open)
        co_return closedError();
    if (pending.error)
        co_return *pending.error;
    std::set<BoxKey> deleted;
    for (const BoxKey &key : std::as_const(pending.deletions)) {
        if (!state->index.contains(key) || !deleted.insert(key).second)
            continue;
        Result<BoxFrame::Place> place = pending.encoder.add(key, nullptr);
        if (!place)
            co_return Error{place.error()};
        pending.frames.push_back({key, true, place.value()});
    }
    Status status = commit(*state, pending.encoder, pending.frames);
    if (status && state->durable && !pending.frames.empty()) {
        // The turn is held, so the descriptor stays the box's until the sync is done.
        auto job = [fd = state->data.get()] { return BoxFiles::syncData(fd); };
        if (const Status synced = co_await BoxAwait::inBackground(std::move(job)); !synced)
            status = writeError(synced.error());
    }
    if (status)
        co_await compactIfDue(state);
    co_return status;
}

void closeNow(BoxState &state)
{
    if (!state.open)
        return;
    state.open = false;
    state.index.clear();
    state.data.reset();
    state.lock.release();
    if (auto onClosed = std::exchange(state.onClosed, {}))
        onClosed();
}

} // namespace

QString Box::name() const
{
    return _state->name;
}

bool Box::isOpen() const
{
    return _state->open;
}

qsizetype Box::size() const
{
    return qsizetype(_state->index.size());
}

bool Box::contains(const BoxKey &key) const
{
    return _state->index.contains(key);
}

std::optional<BoxValue> Box::get(const BoxKey &key) const
{
    const auto it = _state->index.find(key);
    if (it == _state->index.end())
        return std::nullopt;
    return it->second.value();
}

QList<BoxKey> Box::keys() const
{
    QList<BoxKey> keys;
    keys.reserve(qsizetype(_state->index.size()));
    for (const auto &[key, entry] : _state->index)
        keys.append(key);
    return keys;
}

QList<BoxValue> Box::values() const
{
    QList<BoxValue> values;
    values.reserve(qsizetype(_state->index.size()));
    for (const auto &[key, entry] : _state->index)
        values.append(entry.value());
    return values;
}

quint64 Box::obsoleteFrames() const
{
    return _state->obsolete;
}

void Box::setDurable(bool durable)
{
    _state->durable = durable;
}

bool Box::isDurable() const
{
    return _state->durable;
}

QCoro::Task<Status> Box::put(const BoxKey &key, const BoxValue &value)
{
    Pending pending = startPuts(*_state, 1);
    addPut(pending, key, value);
    return write(_state, std::move(pending));
}

QCoro::Task<Status> Box::putAll(const QList<std::pair<BoxKey, BoxValue>> &entries)
{
    Pending pending = startPuts(*_state, entries.size());
    for (const auto &[key, value] : entries)
        addPut(pending, key, value);
    return write(_state, std::move(pending));
}

QCoro::Task<Status> Box::deleteAll(QList<BoxKey> keys)
{
    return write(_state, Pending{BoxFrame::Encoder(), {}, std::move(keys), {}});
}

QCoro::Task<Result<qsizetype>> Box::clear()
{
    const std::shared_ptr<BoxState> state = _state;
    const AsyncMutex::Guard turn = co_await state->turn.lock();
    if (!state->open)
        co_return closedError();
    if (Status cut = BoxFiles::truncate(state->data.get(), 0); !cut)
        co_return Error{QStringLiteral("Could not clear the box file: ") + cut.error()};
    const auto removed = qsizetype(state->index.size());
    state->index.clear();
    state->obsolete = 0;
    state->writePosition = 0;
    state->tailDirty = false;
    co_return removed;
}

QCoro::Task<void> Box::close()
{
    const std::shared_ptr<BoxState> state = _state;
    const AsyncMutex::Guard turn = co_await state->turn.lock();
    closeNow(*state);
}

QCoro::Task<Status> Box::deleteFromDisk()
{
    const std::shared_ptr<BoxState> state = _state;
    const AsyncMutex::Guard turn = co_await state->turn.lock();
    closeNow(*state);
    co_return BoxFiles::remove(state->paths.data);
}

Box Box::adopt(const QString &name, BoxFiles::Opened &opened, std::function<void()> onClosed)
{
    auto state = std::make_shared<BoxState>();
    state->name = name;
    state->paths = opened.paths;
    state->lock = std::move(opened.lock);
    state->data = std::move(opened.data);
    state->index = std::move(opened.frames.index);
    state->obsolete = opened.frames.obsoleteFrames;
    state->writePosition = opened.frames.validLength;
    state->tailDirty = opened.tailDirty;
    state->onClosed = std::move(onClosed);
    return Box(std::move(state));
}
