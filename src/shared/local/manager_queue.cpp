#include "shared/local/manager_queue.h"

#include "Api/crud_api.h"
#include "shared/local/box_database.h"
#include "shared/local/cache_helper.h"
#include "shared/local/outbox_secrets.h"
#include "shared/utilities/async_mutex.h"

#include <QHash>
#include <QLoggingCategory>
#include <QUuid>

#include <QCoroTimer>

#include <cmath>
#include <memory>
#include <set>

Q_LOGGING_CATEGORY(lcQueue, "orvane.queue")

namespace {

const QString boxName = QStringLiteral("queue_system");

// What the outbox keeps in memory beside the open box. The indexes follow
// every write of the box, which only this file makes.
struct Shared {
    std::optional<Box> box;
    AsyncMutex opening;

    // Stored entries per fingerprint, so that a duplicate is found without a scan.
    QHash<QString, int> fingerprints;
    QHash<QString, QString> fingerprintOf; // id -> fingerprint
    // Readable items in the order they were queued: creation time, then id.
    std::set<std::pair<qint64, QString>> order;
    QHash<QString, qint64> createdOf; // id -> creation time in microseconds

    // Pending edits per model and record id, newest last: creation time,
    // then the order in which this process first saw them.
    struct PendingEdit {
        QString target;
        std::pair<qint64, quint64> rank;
    };
    QHash<QString, std::set<std::pair<std::pair<qint64, quint64>, QString>>> pendingEdits; // target -> edits
    QHash<QString, PendingEdit> pendingEditOf;                                             // id -> its entry
    quint64 seen = 0;

    // Held while a replay runs; a replay asked for meanwhile returns at once.
    AsyncMutex replay;
    // Items being sent right now, by the replay or by hand.
    QHash<QString, std::shared_ptr<AsyncMutex>> sending;

    QueueClock clock = QueueClock::system();

    void forget()
    {
        box.reset();
        fingerprints.clear();
        fingerprintOf.clear();
        order.clear();
        createdOf.clear();
        pendingEdits.clear();
        pendingEditOf.clear();
    }

    void unindex(const QString &id)
    {
        if (const auto it = fingerprintOf.find(id); it != fingerprintOf.end()) {
            if (--fingerprints[*it] <= 0)
                fingerprints.remove(*it);
            fingerprintOf.erase(it);
        }
        if (const auto it = createdOf.find(id); it != createdOf.end()) {
            order.erase({*it, id});
            createdOf.erase(it);
        }
    }

    void indexFingerprint(const QString &id, const QString &fingerprint)
    {
        fingerprintOf.insert(id, fingerprint);
        ++fingerprints[fingerprint];
    }

    void indexOrder(const QString &id, const QueueTime &createdAt)
    {
        const qint64 created = createdAt.toMicroseconds();
        createdOf.insert(id, created);
        order.insert({created, id});
    }

    // Follows the item's state: a pending edit is indexed under its target
    // once, keeping its place; any other item leaves the index.
    void indexPendingEdit(const QueueItem &item)
    {
        const bool pendingEdit = !item.isCreate && item.state == QueueStates::pending;
        if (pendingEditOf.contains(item.id) == pendingEdit)
            return;
        if (!pendingEdit) {
            unindexPendingEdit(item.id);
            return;
        }
        const PendingEdit entry{targetOf(item.model, item.recordId), {item.createdAt.toMicroseconds(), ++seen}};
        pendingEdits[entry.target].insert({entry.rank, item.id});
        pendingEditOf.insert(item.id, entry);
    }

    void unindexPendingEdit(const QString &id)
    {
        const auto it = pendingEditOf.find(id);
        if (it == pendingEditOf.end())
            return;
        const auto edits = pendingEdits.find(it->target);
        edits->erase({it->rank, id});
        if (edits->empty())
            pendingEdits.erase(edits);
        pendingEditOf.erase(it);
    }

    // The fingerprint of the newest pending edit of the target; empty when there is none.
    QString newestPendingEdit(const QString &target) const
    {
        const auto edits = pendingEdits.find(target);
        if (edits == pendingEdits.end() || edits->empty())
            return {};
        return fingerprintOf.value(std::prev(edits->end())->second);
    }

    static QString targetOf(const QString &model, const Json::Value &recordId)
    {
        const Json::Array target{Json::fromQString(model), Json::fromQString(QueueItem::recordIdText(recordId))};
        return QString::fromStdString(Json::write(target));
    }

    // An entry as found in the box: one that cannot be read as an item still
    // counts with its fingerprint, but is never replayed.
    void indexStored(const QString &id, const Json::Value &value)
    {
        if (Result<QueueItem> item = QueueItem::fromJson(value)) {
            indexFingerprint(id, item.value().fingerprint);
            indexOrder(id, item.value().createdAt);
            indexPendingEdit(item.value());
            return;
        }
        qCWarning(lcQueue) << "Outbox entry" << id << "cannot be read; it is kept but not replayed";
        if (const Json::Object *map = value.if_object()) {
            if (const Json::Value *fingerprint = map->if_contains("fingerprint");
                fingerprint && fingerprint->is_string())
                indexFingerprint(id, Json::toQString(fingerprint->get_string()));
        }
    }
};

Shared &shared()
{
    static Shared state;
    return state;
}

// The entry stored under the id, as JSON; null when absent.
Json::Value storedValue(const QString &id)
{
    const Shared &state = shared();
    if (!state.box)
        return nullptr;
    const std::optional<BoxValue> value = state.box->get(id);
    return value ? value->toJson() : Json::Value(nullptr);
}

std::optional<QueueItem> storedItem(const QString &id)
{
    const Json::Value value = storedValue(id);
    if (value.is_null())
        return std::nullopt;
    Result<QueueItem> item = QueueItem::fromJson(value);
    if (!item) {
        qCWarning(lcQueue).noquote() << "Outbox entry" << id << "cannot be read:" << item.error();
        return std::nullopt;
    }
    return std::move(item).value();
}

bool isStored(const QString &id)
{
    return shared().box && shared().box->contains(id);
}

// The send slot of one item: held while the item is being sent.
std::shared_ptr<AsyncMutex> sendSlot(const QString &id)
{
    std::shared_ptr<AsyncMutex> &slot = shared().sending[id];
    if (!slot)
        slot = std::make_shared<AsyncMutex>();
    return slot;
}

// Drops the slot once nobody else holds or waits for it.
void releaseSlot(const QString &id, std::shared_ptr<AsyncMutex> slot)
{
    const auto it = shared().sending.find(id);
    if (it != shared().sending.end() && *it == slot && slot.use_count() == 2 && !slot->isLocked())
        shared().sending.erase(it);
}

// Holds one item's send slot while it lives: the replay and a manual
// execution never send the same item at the same moment.
class SendTurn {
public:
    explicit SendTurn(QString id) : _id(std::move(id)), _slot(sendSlot(_id)) {}
    ~SendTurn()
    {
        _guard.reset();
        releaseSlot(_id, std::move(_slot));
    }
    SendTurn(const SendTurn &) = delete;
    SendTurn &operator=(const SendTurn &) = delete;

    bool busy() const { return _slot->isLocked(); }
    QCoro::Task<> take() { _guard.emplace(co_await _slot->lock()); }

private:
    QString _id;
    std::shared_ptr<AsyncMutex> _slot;
    std::optional<AsyncMutex::Guard> _guard;
};

// The stored sign-in token; empty when it holds no text.
QString storedToken()
{
    const Json::Value token = CacheHelper::getData(QStringLiteral("token"));
    return token.is_string() ? Json::toQString(token.get_string()) : QString();
}

bool isInteger(const Json::Value &value)
{
    return value.is_int64() || value.is_uint64();
}

// Numbers compare by value, exactly: 1 equals 1.0, 2^53 + 1 differs from 2^53.
bool sameNumber(const Json::Value &a, const Json::Value &b)
{
    if (a.is_double() && b.is_double())
        return a.get_double() == b.get_double();
    if (isInteger(a) && isInteger(b)) {
        if (a.is_int64() && b.is_int64())
            return a.get_int64() == b.get_int64();
        if (a.is_uint64() && b.is_uint64())
            return a.get_uint64() == b.get_uint64();
        const qint64 signedValue = a.is_int64() ? a.get_int64() : b.get_int64();
        const quint64 unsignedValue = a.is_uint64() ? a.get_uint64() : b.get_uint64();
        return signedValue >= 0 && quint64(signedValue) == unsignedValue;
    }
    const double real = a.is_double() ? a.get_double() : b.get_double();
    const Json::Value &integer = a.is_double() ? b : a;
    if (!std::isfinite(real) || std::trunc(real) != real)
        return false;
    if (integer.is_int64()) {
        // -2^63 <= real < 2^63 converts exactly.
        return real >= -9223372036854775808.0 && real < 9223372036854775808.0 && qint64(real) == integer.get_int64();
    }
    return real >= 0 && real < 18446744073709551616.0 && quint64(real) == integer.get_uint64();
}

// Plain equality as the edit filter sees it. Lists and maps built by a form
// are never the loaded record's own objects, so they always count as changed.
bool unchanged(const Json::Value &value, const Json::Value &old)
{
    if (value.is_structured() || old.is_structured())
        return false;
    if (value.is_number() && old.is_number())
        return sameNumber(value, old);
    return value == old;
}

// A stored body made ready to send: its sealed passwords opened.
struct OpenedBody {
    enum class Kind { Ready, NoKeys, Lost };
    Kind kind = Kind::Ready;
    Json::Object body;
    QString error;
};

CrudApi::SuccessBar successBarOf(const QueueItem &item)
{
    return item.resultShown ? CrudApi::SuccessBar::Leave : CrudApi::SuccessBar::Show;
}

QueueSystem::Delivery deliveryOf(const CrudApi::WriteOutcome &outcome)
{
    using Kind = CrudApi::WriteOutcome::Kind;
    switch (outcome.kind) {
    case Kind::Accepted: return QueueSystem::Delivery::Delivered;
    case Kind::Rejected: return QueueSystem::Delivery::Rejected;
    case Kind::Uncertain: return QueueSystem::Delivery::Uncertain;
    case Kind::RateLimited:
    case Kind::Queued:
    case Kind::NotDelivered: break;
    }
    return QueueSystem::Delivery::NotDelivered;
}

QCoro::Task<OpenedBody> openBody(Json::Object body)
{
    if (!OutboxSecrets::carriesSealed(body))
        co_return OpenedBody{OpenedBody::Kind::Ready, std::move(body), {}};
    const Result<OutboxKeyPair> keys = co_await OutboxKeys::get();
    if (!keys)
        co_return OpenedBody{OpenedBody::Kind::NoKeys, {}, keys.error()};
    std::optional<Json::Object> opened = OutboxSecrets::opened(std::move(body), keys.value());
    if (!opened)
        co_return OpenedBody{OpenedBody::Kind::Lost, {}, {}};
    co_return OpenedBody{OpenedBody::Kind::Ready, std::move(*opened), {}};
}

} // namespace

QueueEvents &QueueEvents::instance()
{
    static QueueEvents events;
    return events;
}

QueueClock QueueClock::system()
{
    return {&QueueTime::now, [](std::chrono::milliseconds wait) { return QCoro::sleepFor(wait); }};
}

void QueueSystem::setClock(QueueClock clock)
{
    shared().clock = std::move(clock);
}

std::chrono::seconds QueueSystem::_backOff(qint64 retryCount)
{
    if (retryCount >= 5)
        return std::chrono::seconds(60);
    return std::chrono::seconds(qint64(1) << (std::max<qint64>(retryCount, 0) + 1));
}

QCoro::Task<Status> QueueSystem::_box()
{
    Shared &state = shared();
    if (state.box && state.box->isOpen())
        co_return Status();
    const AsyncMutex::Guard guard = co_await state.opening.lock();
    if (state.box && state.box->isOpen())
        co_return Status();

    state.forget();
    Result<Box> box = co_await BoxDatabase::shared().openBox(boxName);
    if (!box)
        co_return Error{box.error()};
    state.box = box.value();
    // A queued request is often the only copy of what the user typed.
    state.box->setDurable(true);
    for (const BoxKey &key : state.box->keys()) {
        if (const std::optional<BoxValue> value = state.box->get(key))
            state.indexStored(key.toString(), value->toJson());
    }
    co_return Status();
}

Json::Object QueueSystem::_changedFields(const Json::Object &body, const Json::Object &oldData)
{
    static const Json::Value absent = nullptr;
    Json::Object changed;
    for (const auto &entry : body) {
        const Json::Value *old = oldData.if_contains(entry.key());
        if (!unchanged(entry.value(), old ? *old : absent))
            changed.emplace(entry.key(), entry.value());
    }
    return changed;
}

QString QueueSystem::_generateFingerprint(const QString &model, const Json::Value &recordId, const Json::Object &body,
                                          bool isCreate)
{
    // The model and the record id, as sent, lead as a JSON list so that the
    // map text of the body after them can never be confused with them.
    return Shared::targetOf(model, recordId) + QString::fromStdString(Json::mapText(body)) +
           (isCreate ? QStringLiteral("true") : QStringLiteral("false"));
}

QCoro::Task<Status> QueueSystem::_store(const QueueItem &item)
{
    Shared &state = shared();
    if (!state.box)
        co_return Error{QStringLiteral("The outbox is not open")};
    Box box = *state.box;
    const Status stored = co_await box.put(item.id, BoxValue::fromJson(item.toJson()));
    if (stored && box.isOpen() && state.box && state.box->isOpen()) {
        state.unindex(item.id);
        state.indexFingerprint(item.id, item.fingerprint);
        state.indexOrder(item.id, item.createdAt);
        state.indexPendingEdit(item);
    }
    co_return stored;
}

QCoro::Task<Status> QueueSystem::_remove(QStringList ids)
{
    Shared &state = shared();
    if (!state.box)
        co_return Error{QStringLiteral("The outbox is not open")};
    QList<BoxKey> keys;
    for (const QString &id : ids)
        keys.append(id);
    const Status removed = co_await state.box->deleteAll(std::move(keys));
    if (removed) {
        for (const QString &id : ids) {
            state.unindex(id);
            state.unindexPendingEdit(id);
        }
    }
    co_return removed;
}

QCoro::Task<Status> QueueSystem::add(QueueRequest request)
{
    if (Status opened = co_await _box(); !opened)
        co_return opened;

    Json::Object body =
        !request.isCreate && request.oldData ? _changedFields(request.body, *request.oldData) : std::move(request.body);
    std::optional<OutboxKeyPair> keys;
    if (OutboxSecrets::carriesPassword(body)) {
        Result<OutboxKeyPair> got = co_await OutboxKeys::get();
        if (!got)
            co_return Error{QStringLiteral("The password cannot be protected: ") + got.error()};
        keys = std::move(got).value();
    }
    const QString fingerprint = _generateFingerprint(
        request.model, request.recordId, keys ? OutboxSecrets::hashed(body, *keys) : body, request.isCreate);

    Shared &state = shared();
    if (_holdsEqual(request, fingerprint)) {
        // The body is left out: it may hold a password.
        qCDebug(lcQueue).noquote() << "Outbox: an equal request for" << request.model << "is held already, dropped";
        co_return Status();
    }

    QueueItem item;
    item.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    item.model = request.model;
    item.action = request.isCreate ? QStringLiteral("create") : QStringLiteral("edit");
    item.recordId = request.recordId;
    item.requestBody = keys ? OutboxSecrets::sealed(std::move(body), *keys) : std::move(body);
    item.state = QueueStates::pending;
    item.isCreate = request.isCreate;
    item.createdAt = state.clock.now();
    item.retryCount = 0;
    item.fingerprint = fingerprint;
    item.resultShown = request.resultShown;

    // Held from here, so that an equal request queued while this one is
    // being written is dropped too.
    state.indexFingerprint(item.id, fingerprint);
    state.indexPendingEdit(item);
    const Status stored = co_await _store(item);
    if (!stored) {
        state.unindex(item.id);
        state.unindexPendingEdit(item.id);
    }
    co_return stored;
}

bool QueueSystem::_holdsEqual(const QueueRequest &request, const QString &fingerprint)
{
    const Shared &state = shared();
    if (request.isCreate)
        return state.fingerprints.contains(fingerprint);
    // An edit repeats only the newest pending edit of its record: after
    // Stop, Play a second Stop is a change again, also while the first Stop
    // is still on its way.
    return state.newestPendingEdit(Shared::targetOf(request.model, request.recordId)) == fingerprint;
}

QCoro::Task<> QueueSystem::processQueue(QPointer<Messenger> context)
{
    if (shared().replay.isLocked())
        co_return;
    const AsyncMutex::Guard running = co_await shared().replay.lock(); // free: taken at once
    co_await _replay(context);
}

QCoro::Task<> QueueSystem::_replay(QPointer<Messenger> context)
{
    if (Status opened = co_await _box(); !opened) {
        qCWarning(lcQueue).noquote() << "Outbox replay: the box cannot be opened:" << opened.error();
        co_return;
    }
    if (Status cleared = co_await clearDone(); !cleared)
        qCWarning(lcQueue).noquote() << "Outbox replay: done items could not be removed:" << cleared.error();

    Shared &state = shared();
    std::optional<std::pair<qint64, QString>> last;
    for (;;) {
        // The next item in the order of queuing, looked up afresh each time,
        // so that items deleted or queued meanwhile are seen.
        const auto next = last ? state.order.upper_bound(*last) : state.order.begin();
        if (next == state.order.end())
            break;
        last = *next;
        const QString id = next->second;

        if (const std::optional<std::chrono::seconds> wait = co_await _replayItem(id, context)) {
            const QueueClock clock = state.clock;
            co_await clock.wait(*wait);
        }
    }
}

QCoro::Task<std::optional<std::chrono::seconds>> QueueSystem::_replayItem(QString id, QPointer<Messenger> context)
{
    SendTurn turn(id);
    if (turn.busy()) // being executed by hand right now
        co_return std::nullopt;
    co_await turn.take();

    std::optional<QueueItem> item = storedItem(id);
    if (!item || item->state != QueueStates::pending || item->isParked())
        co_return std::nullopt;

    Delivery delivery = Delivery::NotDelivered;
    try {
        OpenedBody body = co_await openBody(item->requestBody);
        if (body.kind == OpenedBody::Kind::Lost)
            delivery = Delivery::Unreadable;
        else if (body.kind == OpenedBody::Kind::NoKeys)
            qCWarning(lcQueue).noquote() << "Outbox replay: no keys to open item" << id << "with:" << body.error;
        else
            delivery = deliveryOf(co_await _send(std::move(body.body), *item, context));
    } catch (const std::exception &error) {
        qCWarning(lcQueue) << "Outbox replay: sending" << id << "failed:" << error.what();
    }

    switch (delivery) {
    case Delivery::Delivered:
        item->state = QueueStates::done;
        item->executedAt = shared().clock.now();
        break;
    case Delivery::Rejected:
        // The server refused it: kept for the user, never sent again by itself.
        item->state = QueueStates::failed;
        break;
    case Delivery::Unreadable:
        qCWarning(lcQueue) << "Outbox replay: the password of item" << id
                           << "no longer opens with the outbox keys; it is not sent";
        item->state = QueueStates::failed;
        break;
    case Delivery::NotDelivered:
    case Delivery::Uncertain:
        emit QueueEvents::instance().replayAttemptFailed();
        item->retryCount += 1;
        item->notReceived = item->isCreate && delivery == Delivery::NotDelivered;
        if (item->retryCount > 5)
            item->state = QueueStates::failed;
        break;
    }
    // An item deleted while it was being sent stays deleted.
    if (isStored(id)) {
        if (Status written = co_await _store(*item); !written)
            qCWarning(lcQueue).noquote() << "Outbox replay: item" << id << "could not be written:" << written.error();
    }
    if (delivery == Delivery::Delivered)
        emit QueueEvents::instance().delivered(item->model, item->isCreate);
    if (delivery != Delivery::NotDelivered && delivery != Delivery::Uncertain)
        co_return std::nullopt;
    co_return _backOff(item->retryCount);
}

QCoro::Task<CrudApi::WriteOutcome> QueueSystem::_sendCreate(Json::Object body, QueueItem item,
                                                            QPointer<Messenger> context)
{
    const QString token = storedToken();
    if (token.isEmpty())
        co_return CrudApi::WriteOutcome{};
    co_return co_await CrudApi::createWithOutcome(context, token, item.model, std::move(body), successBarOf(item));
}

QCoro::Task<CrudApi::WriteOutcome> QueueSystem::_sendEdit(Json::Object body, QueueItem item,
                                                          QPointer<Messenger> context)
{
    const QString token = storedToken();
    if (token.isEmpty() || item.recordId.is_null())
        co_return CrudApi::WriteOutcome{};
    const QString id = QueueItem::recordIdText(item.recordId);
    const Json::Object loaded; // the outbox holds only the changes
    co_return co_await CrudApi::editWithOutcome(context, token, item.model, id, loaded, std::move(body),
                                                CrudApi::FailedEdit::Report, successBarOf(item));
}

QCoro::Task<CrudApi::WriteOutcome> QueueSystem::_send(Json::Object body, QueueItem item, QPointer<Messenger> context)
{
    if (item.action == QLatin1String("edit"))
        co_return co_await _sendEdit(std::move(body), std::move(item), context);
    if (item.action == QLatin1String("create"))
        co_return co_await _sendCreate(std::move(body), std::move(item), context);
    co_return CrudApi::WriteOutcome{};
}

QCoro::Task<Result<QList<QueueItem>>> QueueSystem::getAllItems()
{
    if (Status opened = co_await _box(); !opened)
        co_return Error{opened.error()};
    QList<QueueItem> items;
    bool sealed = false;
    for (const BoxValue &value : shared().box->values()) {
        Result<QueueItem> item = QueueItem::fromJson(value.toJson());
        if (!item)
            co_return Error{item.error()};
        sealed = sealed || OutboxSecrets::carriesSealed(item.value().requestBody);
        items.append(std::move(item).value());
    }
    if (!sealed)
        co_return items;
    // Without keys at hand nothing is known to be lost.
    const Result<OutboxKeyPair> keys = co_await OutboxKeys::get();
    if (keys) {
        for (QueueItem &item : items)
            item.passwordLost = !OutboxSecrets::opened(item.requestBody, keys.value());
    }
    co_return items;
}

QCoro::Task<bool> QueueSystem::executeManual(QString id, SendOperation send)
{
    if (Status opened = co_await _box(); !opened)
        co_return false;
    SendTurn turn(id);
    co_await turn.take(); // after a replay's send of this item, never beside it

    std::optional<QueueItem> item = storedItem(id);
    if (!item)
        co_return false;
    bool delivered = false;
    try {
        OpenedBody body = co_await openBody(item->requestBody);
        if (body.kind == OpenedBody::Kind::Ready)
            delivered = co_await send(std::move(body.body));
        else
            qCWarning(lcQueue) << "Outbox: item" << id << "is not sent: its password cannot be opened";
    } catch (const std::exception &error) {
        qCWarning(lcQueue) << "Outbox: executing" << id << "by hand failed:" << error.what();
    }
    if (!delivered)
        co_return false;

    // The stored item may have moved on while it was sent; deleted, it stays deleted.
    if (std::optional<QueueItem> current = storedItem(id)) {
        current->state = QueueStates::done;
        current->executedAt = shared().clock.now();
        if (Status written = co_await _store(*current); !written)
            qCWarning(lcQueue).noquote() << "Outbox: item" << id << "could not be written:" << written.error();
    }
    emit QueueEvents::instance().delivered(item->model, item->isCreate);
    co_return true;
}

QCoro::Task<QueueSystem::Execution> QueueSystem::execute(QString id, QPointer<Messenger> context)
{
    if (Status opened = co_await _box(); !opened)
        co_return Execution{};
    const std::optional<QueueItem> item = storedItem(id);
    if (!item)
        co_return Execution{};
    auto outcome = std::make_shared<CrudApi::WriteOutcome>();
    SendOperation send = [item = *item, context, outcome](Json::Object body) {
        return _sendByHand(std::move(body), item, context, outcome);
    };
    Execution execution;
    execution.delivered = co_await executeManual(std::move(id), std::move(send));
    if (!execution.delivered && outcome->answered && outcome->kind != CrudApi::WriteOutcome::Kind::RateLimited)
        execution.refusal = outcome->serverMessage();
    co_return execution;
}

QCoro::Task<bool> QueueSystem::_sendByHand(Json::Object body, QueueItem item, QPointer<Messenger> context,
                                           std::shared_ptr<CrudApi::WriteOutcome> outcome)
{
    *outcome = co_await _send(std::move(body), std::move(item), context);
    // A JSON refusal is no delivery: the item keeps its state.
    co_return outcome->kind == CrudApi::WriteOutcome::Kind::Accepted;
}

QCoro::Task<Status> QueueSystem::deleteItem(QString id)
{
    if (Status opened = co_await _box(); !opened)
        co_return opened;
    QStringList ids;
    ids.append(std::move(id));
    co_return co_await _remove(std::move(ids));
}

QCoro::Task<Status> QueueSystem::clearDone()
{
    if (Status opened = co_await _box(); !opened)
        co_return opened;
    QStringList done;
    for (const BoxKey &key : shared().box->keys()) {
        const Json::Value value = storedValue(key.toString());
        const Json::Object *map = value.if_object();
        if (map && Json::text(*map, "state") == QueueStates::done)
            done.append(key.toString());
    }
    co_return co_await _remove(std::move(done));
}

QCoro::Task<Status> QueueSystem::clearByState()
{
    const Result<QList<QueueItem>> items = co_await getAllItems();
    if (!items)
        co_return Error{items.error()};
    QStringList done;
    for (const QueueItem &item : items.value()) {
        if (item.state == QueueStates::done)
            done.append(item.id);
    }
    co_return co_await _remove(std::move(done));
}

QCoro::Task<Status> QueueSystem::clearAll()
{
    Shared &state = shared();
    const AsyncMutex::Guard guard = co_await state.opening.lock();
    std::optional<Box> box = state.box;
    state.forget();
    if (!box) {
        Result<Box> opened = co_await BoxDatabase::shared().openBox(boxName);
        if (!opened)
            co_return Error{opened.error()};
        box = opened.value();
    }
    co_return co_await box->deleteFromDisk();
}

QCoro::Task<> QueueSystem::resetForTesting()
{
    Shared &state = shared();
    // A replay started without being waited for, as by a failed edit, ends first.
    const AsyncMutex::Guard noReplay = co_await state.replay.lock();
    const AsyncMutex::Guard guard = co_await state.opening.lock();
    std::optional<Box> box = state.box;
    state.forget();
    state.clock = QueueClock::system();
    if (box)
        co_await box->close();
}
