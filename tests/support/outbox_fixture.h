// A signed-in client with an outbox, a clock the test moves, and a window
// whose navigator is the application's, for the outbox's dialogs and screens.
#pragma once

#include "platform/navigator.h"
#include "shared/local/box_database.h"
#include "shared/local/manager_queue.h"
#include "shared/local/outbox_keys.h"
#include "shared/local/queue_alert_service.h"
#include "support/api_fixture.h"

#include <QWidget>

// The queue, its keys, the alert service and the navigator key are reached through static calls,
// so their state outlasts a test: setUp resets or sets them, and tearDown undoes this before the
// base fixture goes. The queue and the alerts both read now(), so one advance() moves them
// together.
class OutboxFixture : public ApiFixture {
public:
    bool setUp()
    {
        if (!ApiFixture::setUp())
            return false;
        BoxDatabase::shared().setFolder(boxFolder());
        run(QueueSystem::resetForTesting());
        OutboxKeys::resetForTesting();
        QueueAlertService::resetForTesting();
        // A fixed local start keeps results independent of the day the tests run.
        start = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::LocalTime);
        nowUs = 0;
        // The clock callbacks capture this, so they must not be called once the fixture is
        // destroyed.
        QueueSystem::setClock({[this] { return now(); },
                               // Back-offs pass at once and leave the clock alone.
                               [](std::chrono::milliseconds) { return finished(); }});
        QueueAlertService::setClock([this] { return now(); });
        window = std::make_unique<QWidget>();
        window->resize(1000, 760);
        navigator = new Navigator(window.get());
        navigator->resize(1000, 760);
        Navigator::setNavigatorKey(navigator);
        navigator->open(new QWidget); // the first screen
        window->show();
        return true;
    }

    void tearDown()
    {
        // Cleared before the window goes, so that no lookup by key reaches a navigator being
        // destroyed.
        Navigator::setNavigatorKey(nullptr);
        window.reset();
        // Delivers what closing the window posted while the queue and the server still exist.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QueueAlertService::resetForTesting();
        run(QueueSystem::resetForTesting());
        OutboxKeys::resetForTesting();
        ApiFixture::tearDown();
    }

    // The start has millisecond precision and the offset counts microseconds: advance(1500ms) adds
    // 1,500,000 to nowUs.
    QueueTime now() const { return QueueTime::fromMicroseconds(start.toMSecsSinceEpoch() * 1000 + nowUs); }
    void advance(std::chrono::milliseconds by) { nowUs += by.count() * 1000; }

    // Queues the request and gives the id of the item it made.
    QString queue(QueueRequest request)
    {
        // The new item is found by comparing ids before and after the add. The result is an empty
        // string when the add fails or when no new id appears.
        QStringList before;
        for (const QueueItem &item : items())
            before.append(item.id);
        if (!run(QueueSystem::add(std::move(request))))
            return {};
        for (const QueueItem &item : items()) {
            if (!before.contains(item.id))
                return item.id;
        }
        return {};
    }

    QList<QueueItem> items()
    {
        // A failed read looks the same as an empty outbox.
        Result<QList<QueueItem>> all = run(QueueSystem::getAllItems());
        return all ? std::move(all).value() : QList<QueueItem>();
    }

    std::optional<QueueItem> item(const QString &id)
    {
        for (const QueueItem &item : items()) {
            if (item.id == id)
                return item;
        }
        return std::nullopt;
    }

    // Replays the outbox and gives the bodies that reached the path, as sent.
    QStringList replayed(const QString &path)
    {
        // Earlier requests are dropped first, so the bodies returned belong to this replay alone.
        server->clearRequests();
        run(QueueSystem::processQueue(messenger.get()));
        QStringList bodies;
        for (const RecordedRequest &request : server->requestsTo(path))
            bodies.append(QString::fromUtf8(request.body));
        return bodies;
    }

    // Marks the item delivered without the server.
    bool markDone(const QString &id)
    {
        // The executor ignores the item's data and reports success, so nothing is sent.
        return run(QueueSystem::executeManual(id, [](Json::Object) -> QCoro::Task<bool> { co_return true; }));
    }

    // The body must be the JSON text of an object. A creation sets the flag to true and carries no
    // id, whereas edit() passes false and the record's id.
    static QueueRequest create(const QString &model, const char *body)
    {
        return QueueRequest{model, parsed(QString::fromUtf8(body)).as_object(), true};
    }
    static QueueRequest edit(const QString &model, Json::Value id, const char *body)
    {
        return QueueRequest{model, parsed(QString::fromUtf8(body)).as_object(), false, std::move(id)};
    }

    std::unique_ptr<QWidget> window;
    Navigator *navigator = nullptr;
    QDateTime start;
    qint64 nowUs = 0;

private:
    static QCoro::Task<> finished() { co_return; }
};
