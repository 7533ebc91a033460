#pragma once

#include "Api/crud_api.h"
#include "shared/local/queue_item.h"
#include "shared/utilities/json.h"
#include "shared/utilities/messenger.h"
#include "shared/utilities/result.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// A create or edit request handed to the outbox.
struct QueueRequest {
    QString model;
    Json::Object body;
    bool isCreate = false;
    Json::Value recordId = nullptr;        // the record's "id" as loaded (edits)
    std::optional<Json::Object> oldData{}; // the record as loaded (edits): only changed fields are sent
    // The screen has told the person the outcome already: the delivery adds
    // no success bar of its own.
    bool resultShown = false;
};

// Process-wide announcements of the outbox, for the services that follow it.
class QueueEvents : public QObject {
    Q_OBJECT
public:
    static QueueEvents &instance();

signals:
    // A replay attempt did not reach the server; the item stays queued.
    void replayAttemptFailed();
    // The server received a queued request of the model (a create or an edit).
    void delivered(const QString &model, bool isCreate);
};

// Where the outbox takes its times and its back-off waits from.
struct QueueClock {
    std::function<QueueTime()> now;
    std::function<QCoro::Task<>(std::chrono::milliseconds)> wait;

    static QueueClock system();
};

// The outbox: stateless handles over one stored queue, the box "queue_system".
// Every handle shares the one open box and the one replay flag.
class QueueSystem {
public:
    // How one send of a queued request ended. Uncertain: a create that may
    // have reached the server all the same. Unreadable: its password no
    // longer opens with the outbox keys, so it was not sent.
    enum class Delivery { Delivered, Rejected, NotDelivered, Uncertain, Unreadable };

    // How a send by hand ended: the server's message when it refused the item.
    struct Execution {
        bool delivered = false;
        QString refusal; // empty when delivered or when the server did not answer
    };

    // Delivers a request body; true when the server received it.
    using SendOperation = std::function<QCoro::Task<bool>(Json::Object body)>;

    // Stores the request, or drops it when the outbox holds an equal one: for a
    // create any stored item, for an edit the newest pending edit of the same
    // model and record id. Lists and maps in an edit body always count as
    // changed; a form whose list is still the record's own leaves that key out.
    // Password values are stored sealed and enter the fingerprint as keyed
    // hashes. Completes once the item is on disk. Fails when the box cannot
    // be opened or written, or a password cannot be protected.
    static QCoro::Task<Status> add(QueueRequest request);
    // Replays the pending requests in the order they were queued; returns at
    // once while a replay runs.
    static QCoro::Task<> processQueue(QPointer<Messenger> context);

    // Every stored item in key order, each marked when its password no longer
    // opens; fails when one of them cannot be read.
    static QCoro::Task<Result<QList<QueueItem>>> getAllItems();
    // Sends one item by hand, whatever its state, its password opened; true
    // when delivered. An item whose password no longer opens is not sent.
    static QCoro::Task<bool> executeManual(QString id, SendOperation send);
    // Sends the stored item by hand with the stored token, its bars on the
    // context: what the control panel's Execute and the details sheet's Retry
    // do. Delivered only when the server accepted it; a refusal leaves the
    // item as it was.
    static QCoro::Task<Execution> execute(QString id, QPointer<Messenger> context);
    static QCoro::Task<Status> deleteItem(QString id);
    // Both remove every "done" item; clearByState reads each entry as an item.
    static QCoro::Task<Status> clearDone();
    static QCoro::Task<Status> clearByState();
    // Deletes the box with its files; the next use opens a new, empty one.
    static QCoro::Task<Status> clearAll();

    // Tests install their own clock and waits.
    static void setClock(QueueClock clock);
    // Tests: waits for a running replay to end, then closes the box and
    // forgets everything held in memory, as at a restart.
    static QCoro::Task<> resetForTesting();

private:
    // The wait after the n-th failed attempt: min(60, 2^(n+1)) seconds.
    static std::chrono::seconds _backOff(qint64 retryCount);
    static QCoro::Task<Status> _box();
    static Json::Object _changedFields(const Json::Object &body, const Json::Object &oldData);
    // A create equal to any stored item, an edit equal to the newest pending
    // edit of its model and record id.
    static bool _holdsEqual(const QueueRequest &request, const QString &fingerprint);
    static QString _generateFingerprint(const QString &model, const Json::Value &recordId, const Json::Object &body,
                                        bool isCreate);
    // An edit sent from here that fails is not queued again: it is the item.
    static QCoro::Task<CrudApi::WriteOutcome> _sendCreate(Json::Object body, QueueItem item,
                                                          QPointer<Messenger> context);
    static QCoro::Task<CrudApi::WriteOutcome> _sendEdit(Json::Object body, QueueItem item, QPointer<Messenger> context);
    // Sends the item's opened body by its action; another action is not delivered.
    static QCoro::Task<CrudApi::WriteOutcome> _send(Json::Object body, QueueItem item, QPointer<Messenger> context);
    // _send for execute: the outcome is kept for its caller.
    static QCoro::Task<bool> _sendByHand(Json::Object body, QueueItem item, QPointer<Messenger> context,
                                         std::shared_ptr<CrudApi::WriteOutcome> outcome);
    static QCoro::Task<> _replay(QPointer<Messenger> context);
    // Sends one item when it is due; gives the back-off to wait after a failed attempt.
    static QCoro::Task<std::optional<std::chrono::seconds>> _replayItem(QString id, QPointer<Messenger> context);
    static QCoro::Task<Status> _store(const QueueItem &item);
    static QCoro::Task<Status> _remove(QStringList ids);
};
