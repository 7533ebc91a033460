/*
 * Counts the outbox items that are not done and decides whether to put up the connection dialog. A
 * failed replay attempt, a clearing and a manual retry all end in the same count, which updates
 * one process-wide state, emits the signal and then applies the limits on the dialog. The
 * singleton object serves only as sender and receiver of signals. The remaining functions turn
 * items and counts into the texts and icons shown. Until a UI is set, counting works but no dialog
 * appears.
 */
#include "shared/local/queue_alert_service.h"

#include "shared/local/manager_queue.h"

#include <QLoggingCategory>
#include <QPointer>

#include <optional>

Q_LOGGING_CATEGORY(lcQueueAlert, "orvane.queue.alert")

namespace {

// Times here are in microseconds, so this is 30 s.
constexpr qint64 alertIntervalUs = 30'000'000;
constexpr qint64 minuteUs = 60'000'000;
constexpr qint64 hourUs = 60 * minuteUs;
constexpr qint64 dayUs = 24 * hourUs;

// The UI is held by a bare pointer and not owned: whoever installs it must keep it alive or set
// null before destroying it. An empty lastShownUs means no dialog yet, so the first one is not
// held back by the interval.
struct AlertState {
    int pendingCount = 0;
    bool hasPendingActions = false;
    std::optional<qint64> lastShownUs;
    QueueAlertUi *ui = nullptr;
    std::function<QueueTime()> now = &QueueTime::now;
    bool following = false;
};

// A static inside the function is built on first use, so callers do not depend on the order in
// which globals are initialised.
AlertState &alertState()
{
    static AlertState state;
    return state;
}

} // namespace

// Tries the largest unit first, and integer division drops the rest: 90 minutes give 1 hour, 47
// hours give 1 day. Below a minute the unit is none, and so it is when "to" lies before "from", as
// after the clock was set back.
QueueAge QueueAge::between(const QueueTime &from, const QueueTime &to)
{
    const qint64 elapsed = to.toMicroseconds() - from.toMicroseconds();
    if (elapsed >= dayUs)
        return {Unit::days, elapsed / dayUs};
    if (elapsed >= hourUs)
        return {Unit::hours, elapsed / hourUs};
    if (elapsed >= minuteUs)
        return {Unit::minutes, elapsed / minuteUs};
    return {};
}

QueueAlertService &QueueAlertService::instance()
{
    static QueueAlertService service;
    return service;
}

QCoro::Task<> QueueAlertService::checkAndShow()
{
    const Result<QList<QueueItem>> items = co_await QueueSystem::getAllItems();
    // When the outbox cannot be read, the last count stays as it was and no signal goes out.
    if (!items) {
        qCWarning(lcQueueAlert).noquote() << "The outbox cannot be counted:" << items.error();
        co_return;
    }
    QList<QueueItem> unfinished;
    for (const QueueItem &item : items.value()) {
        // Everything but "done" counts, so failed items keep the count above zero even after the
        // pending ones are cleared.
        if (item.state != QueueStates::done)
            unfinished.append(item);
    }
    const int count = int(unfinished.size());

    AlertState &state = alertState();
    // The state is set before the signal, so a slot that asks pendingCount() gets the new number.
    // The signal also goes out for zero, which lets listeners clear what they show.
    state.hasPendingActions = count > 0;
    state.pendingCount = count;
    emit instance().counted(count);
    if (count == 0)
        co_return;

    // One dialog at a time: while one is open, later failures add none.
    if (state.ui && state.ui->isConnectionAlertOpen())
        co_return;
    const qint64 nowUs = state.now().toMicroseconds();
    // A dialog shown at 0 s holds back one at 29 s, but not one at exactly 30 s. The counts above
    // are updated either way.
    if (state.lastShownUs && nowUs - *state.lastShownUs < alertIntervalUs)
        co_return;
    state.lastShownUs = nowUs;
    // A desktop has no haptic pulse to give.
    if (state.ui)
        state.ui->showConnectionAlert(count, unfinished);
}

// Works through the list as read at the start. An item that cannot be deleted is logged and the
// loop goes on, and the closing count then includes it.
QCoro::Task<> QueueAlertService::clearAllPending()
{
    const Result<QList<QueueItem>> items = co_await QueueSystem::getAllItems();
    if (items) {
        for (const QueueItem &item : items.value()) {
            if (item.state != QueueStates::pending)
                continue;
            const QString id = item.id;
            if (const Status deleted = co_await QueueSystem::deleteItem(id); !deleted)
                qCWarning(lcQueueAlert).noquote() << "Outbox item" << item.id << "not removed:" << deleted.error();
        }
    } else {
        qCWarning(lcQueueAlert).noquote() << "The outbox cannot be read:" << items.error();
    }
    co_await checkAndShow();
}

// Each send is awaited before the next begins, so items go out one at a time in the order of the
// list. State and parking are judged from the list read before the first send.
QCoro::Task<> QueueAlertService::manuallyRetry()
{
    const Result<QList<QueueItem>> items = co_await QueueSystem::getAllItems();
    if (items) {
        const QPointer<Messenger> messenger; // the application's bars
        for (const QueueItem &item : items.value()) {
            if (item.state != QueueStates::pending || item.isParked())
                continue;
            const QString id = item.id;
            co_await QueueSystem::execute(id, messenger);
        }
    } else {
        qCWarning(lcQueueAlert).noquote() << "The outbox cannot be read:" << items.error();
    }
    co_await checkAndShow();
}

int QueueAlertService::pendingCount()
{
    return alertState().pendingCount;
}

bool QueueAlertService::hasPendingActions()
{
    return alertState().hasPendingActions;
}

// Uses the service's own clock, so a clock set by a test applies here too. A creation time in the
// future reads "Just now".
QString QueueAlertService::_formatTime(const QueueItem &item)
{
    const QueueAge age = QueueAge::between(item.createdAt, now());
    switch (age.unit) {
    case QueueAge::Unit::days: return QStringLiteral("%1d ago").arg(age.count);
    case QueueAge::Unit::hours: return QStringLiteral("%1h ago").arg(age.count);
    case QueueAge::Unit::minutes: return QStringLiteral("%1m ago").arg(age.count);
    case QueueAge::Unit::none: break;
    }
    return QStringLiteral("Just now");
}

QString QueueAlertService::_getActionDescription(const QueueItem &item)
{
    return QStringLiteral("Process : (%1),In %2.")
        .arg(item.isCreate ? QStringLiteral("Create") : QStringLiteral("Edit"), item.model);
}

// Matches parts of the lower-cased action, and the first match wins, so an action holding both
// "add" and "update" gets the add icon. An action that matches nothing gets the sync icon.
QueueActionIcon QueueAlertService::_getActionIcon(const QueueItem &item)
{
    const QString action = item.action.toLower();
    const auto has = [&action](const char *part) { return action.contains(QLatin1String(part)); };
    if (has("create") || has("add"))
        return QueueActionIcon::add;
    if (has("update") || has("edit"))
        return QueueActionIcon::edit;
    if (has("delete") || has("remove"))
        return QueueActionIcon::remove;
    return QueueActionIcon::sync;
}

// The plural starts at 2, so a count of 0 reads "0 pending action".
QString QueueAlertService::countText(int count)
{
    return QStringLiteral("%1 pending action%2").arg(count).arg(count >= 2 ? QStringLiteral("s") : QString());
}

// Chooses between none parked, all parked and some parked. With count 3 and parked 1 the text says
// that 3 actions wait, that 1 of them is not sent again, and that the others are retried.
QString QueueAlertService::messageText(int count, int parked)
{
    const QString waiting = QStringLiteral("There %1 %2 waiting to sync with the server.\n\n")
                                .arg(count == 1 ? QStringLiteral("is") : QStringLiteral("are"), countText(count));
    if (parked <= 0)
        return waiting + QStringLiteral("These actions will be automatically retried when the connection is restored.");
    // Comes before the mixed case, so that a single parked item is not told about "others". Past
    // this point count is at least 2 and parked lies between 1 and count - 1.
    if (parked >= count) {
        return waiting + (count == 1 ? QStringLiteral("It is not sent again automatically, since it may have reached "
                                                      "the server: check whether it did, then execute or delete it.")
                                     : QStringLiteral("They are not sent again automatically, since they may have "
                                                      "reached the server: check whether they did, then execute or "
                                                      "delete them."));
    }
    const QString held = parked == 1 ? QStringLiteral("1 of them is not sent again automatically, since it may have "
                                                      "reached the server: check whether it did, then execute or "
                                                      "delete it.")
                                     : QStringLiteral("%1 of them are not sent again automatically, since they may "
                                                      "have reached the server: check whether they did, then execute "
                                                      "or delete them.")
                                           .arg(parked);
    return waiting + held +
           QStringLiteral(" The others will be automatically retried when the connection is restored.");
}

QString QueueAlertService::parkedText()
{
    return QStringLiteral("Not sent again automatically: it may have reached the server. Check whether it did, then "
                          "execute or delete it.");
}

void QueueAlertService::setUi(QueueAlertUi *ui)
{
    alertState().ui = ui;
}

void QueueAlertService::followOutbox()
{
    AlertState &state = alertState();
    // A second connection would run the count twice for each failed attempt, so later calls do
    // nothing.
    if (state.following)
        return;
    state.following = true;
    // Started without waiting: the replay goes on with its back-off meanwhile.
    connect(&QueueEvents::instance(), &QueueEvents::replayAttemptFailed, &instance(), [] { checkAndShow(); });
}

QueueTime QueueAlertService::now()
{
    return alertState().now();
}

// An empty function brings back the system clock, so now() has something to call in either case.
void QueueAlertService::setClock(std::function<QueueTime()> now)
{
    alertState().now = now ? std::move(now) : std::function<QueueTime()>(&QueueTime::now);
}

// The "following" flag is kept on purpose: the connection made by followOutbox() still stands, and
// clearing the flag would let a second one be added.
void QueueAlertService::resetForTesting()
{
    AlertState &state = alertState();
    state.pendingCount = 0;
    state.hasPendingActions = false;
    state.lastShownUs.reset();
    state.ui = nullptr;
    state.now = &QueueTime::now;
}
