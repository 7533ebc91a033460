#pragma once

#include "shared/local/queue_item.h"

#include <QList>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>

// The icon that stands for an item's action.
enum class QueueActionIcon { add, edit, remove, sync };

// The age of a time, cut to its largest whole unit.
struct QueueAge {
    enum class Unit { none, minutes, hours, days }; // none: below one minute
    Unit unit = Unit::none;
    qint64 count = 0;

    static QueueAge between(const QueueTime &from, const QueueTime &to);
};

// What the alert service shows; the UI installs one, tests a recording one.
class QueueAlertUi {
public:
    virtual ~QueueAlertUi() = default;
    // Whether the connection dialog shown last is still open.
    virtual bool isConnectionAlertOpen() const = 0;
    // Puts the blocking connection dialog over the current screen; shows
    // nothing when there is no screen yet.
    virtual void showConnectionAlert(int count, const QList<QueueItem> &unfinished) = 0;
};

// Tells the user that queued requests are not reaching the server: counts the
// unfinished outbox items after every failed replay attempt and, at most once
// every 30 s and never beside an open one, shows the connection dialog.
// Process-wide; the object only carries the signal.
class QueueAlertService : public QObject {
    Q_OBJECT
public:
    static QueueAlertService &instance();

    // Counts the unfinished items, records the count and may show the dialog.
    static QCoro::Task<> checkAndShow();
    // Removes every pending item (failed ones stay), then counts again.
    static QCoro::Task<> clearAllPending();
    // Sends every pending item by hand but the parked creates, which wait
    // for the person's check, then counts again.
    static QCoro::Task<> manuallyRetry();

    // The last count of unfinished items ("pending" or "failed").
    static int pendingCount();
    static bool hasPendingActions();

    // "Just now", "<n>m ago", "<n>h ago" or "<n>d ago" since the item was queued.
    static QString _formatTime(const QueueItem &item);
    // "Process : (Create),In Customer."
    static QString _getActionDescription(const QueueItem &item);
    static QueueActionIcon _getActionIcon(const QueueItem &item);
    // "1 pending action", "2 pending actions".
    static QString countText(int count);
    // The dialog's message for that many unfinished items, parked of them
    // parked creates, which are promised no automatic retry.
    static QString messageText(int count, int parked = 0);
    // What a parked create says of itself wherever it is listed.
    static QString parkedText();

    // Installs the UI that shows the dialog; null shows nothing.
    static void setUi(QueueAlertUi *ui);
    // Counts after every failed replay attempt of the outbox, from now on.
    static void followOutbox();
    static QueueTime now();
    static void setClock(std::function<QueueTime()> now);
    // Tests: forgets the counts, the time of the last dialog, the UI and the clock.
    static void resetForTesting();

signals:
    // After each count: the number of unfinished items.
    void counted(int count);
};
