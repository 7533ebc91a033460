#pragma once

#include "shared/utilities/json.h"
#include "shared/utilities/result.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// Keeps the cached list pages in step with the server: a run asks which
// records changed since the stored sync time, removes deleted rows from the
// cached pages of their model, refetches the registered filter-keyed pages of
// every changed model and announces each step.
//
// The three signals are emitted on a later turn of the event loop than the
// step that raised them, so a listener always sees them after the run went on.
class SyncStreamManager : public QObject {
    Q_OBJECT
public:
    // Time source for the spacing between runs.
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // A run starts only this long after the previous one ended.
    static constexpr std::chrono::seconds runSpacing{120};
    static constexpr std::chrono::seconds checkTimeout{60};
    static constexpr std::chrono::seconds fetchTimeout{20};

    // The service of the whole run, created on first use.
    static SyncStreamManager &instance();
    // Tests: replaces the service of the run while none is under way; null
    // creates a default one on next use.
    static void setInstance(std::unique_ptr<SyncStreamManager> manager);

    // clock: empty means the steady system clock.
    explicit SyncStreamManager(Clock clock = {}, QObject *parent = nullptr);

    // Runs a synchronisation unless one is under way or the last ended less
    // than 120 s ago; such a request is dropped. Awaiting it waits for the run.
    QCoro::Task<> triggerManualSync();

    // Whether the server reports changes of the model. Not bound to the run
    // spacing, and it leaves the stored sync time where it is, so the next run
    // still sees every change.
    QCoro::Task<bool> hasModelChanges(QString model);

    enum class SyncTime {
        Store, // a run's check: the server's new sync time is stored
        Keep,  // a look-only check
    };
    // POST "checkUpdatesSince" with the stored sync time. The decoded answer,
    // or {"has_changes": false, "updated_models": []} on any failure.
    static QCoro::Task<Json::Object> checkUpdatesSince(SyncTime syncTime = SyncTime::Store);

    // {"deletedEventModels": {model: [ids]}, "notDeletedEventModels": [models],
    // "status": true}, or {"status": false} when "events" is not a list of objects.
    static Json::Object prepareModels(const Json::Object &answer);

signals:
    // {"type": "model_update", "model", "dataKey", "data", "page", "timestamp"} after
    // each rewritten page; {"type": "full_sync", "timestamp", "models"} at a run's end.
    // "timestamp" is the local moment as milliseconds since the epoch.
    void dataUpdates(const Json::Object &event);
    // "Ticket-42" for record 42 of "Ticket", once per model, before its pages change.
    void deletedItems(const QStringList &items);
    // true at the start of a run, false at the end of every run that started.
    void syncingStatus(bool syncing);

private:
    QCoro::Task<> _performSync();
    QCoro::Task<Status> _runSteps();
    QCoro::Task<> _handleDeletions(Json::Object deleted);
    QCoro::Task<> _removeFromCache(QString model, QStringList ids);
    static QCoro::Task<std::optional<QStringList>> _getCacheKeysForModel(QString model);
    QCoro::Task<Status> _handleUpdates(QStringList models, Json::Object answer);
    static QCoro::Task<Json::Array> _fetchModelData(QString model, QString pageKey);
    static QCoro::Task<Status> _updateCache(Json::Array items, QString lastSyncTime, QString pageKey);

    // Emits on the next turn of the event loop.
    template <typename Emit> void _publish(Emit emitSignal);

    Clock _clock;
    bool _running = false;
    std::optional<std::chrono::steady_clock::time_point> _lastRunEnd;
    const QString _logTag = QStringLiteral("[SyncStreamManager]");
};
