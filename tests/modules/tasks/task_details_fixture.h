// A signed-in client with an outbox and a navigator in a window, a fresh
// synchronisation service, and helpers to serve a task's notes and the
// employees and to open the task details screen.
#pragma once

#include "Api/sync_stream_manager.h"
#include "demo_backend.h"
#include "modules/tasks/task_details_screen.h"
#include "modules/tasks/task_note_card.h"
#include "shared/utilities/generic_data_fetcher.h"
#include "support/outbox_fixture.h"

#include <QLabel>

class TaskDetailsFixture : public OutboxFixture {
public:
    // demo: the demo backend's routes answer; else the test scripts its own.
    bool setUp(bool demo = false)
    {
        if (!OutboxFixture::setUp())
            return false;
        SyncStreamManager::setInstance(std::make_unique<SyncStreamManager>());
        if (demo)
            this->demo = std::make_unique<DemoBackend>(*server);
        else
            server->script("POST", QStringLiteral("/api/checkUpdatesSince"),
                           ScriptedAnswer::jsonText(200, R"({"has_changes":false})"));
        return QTest::qWaitForWindowExposed(window.get());
    }

    void tearDown()
    {
        Navigator::setNavigatorKey(nullptr);
        window.reset();
        settleEventLoop();
        SyncStreamManager::setInstance(nullptr);
        OutboxFixture::tearDown();
        demo.reset();
    }

    // Page 1 of the notes holds these rows.
    void serveNotes(const char *rows)
    {
        const Json::Value list = parsed(rows);
        server->script("POST", QStringLiteral("/api/fetchData"),
                       ScriptedAnswer::json(200, Json::Object{{"data", list},
                                                              {"current_page", 1},
                                                              {"last_page", 1},
                                                              {"total", list.as_array().size()}}));
    }

    void serveEmployees(ScriptedAnswer answer)
    {
        server->script("GET", QStringLiteral("/api/getEmployees"), std::move(answer));
    }

    TaskDetailsScreen *openTask(const Json::Object &task)
    {
        auto *screen = new TaskDetailsScreen(task);
        navigator->open(screen);
        return screen;
    }
    TaskDetailsScreen *openTask(const char *task) { return openTask(parsed(task).as_object()); }

    // The notes page and the employees have both been answered.
    static bool settled(TaskDetailsScreen *screen, bool withEmployees = true)
    {
        return QTest::qWaitFor(
            [screen, withEmployees] {
                return !screen->dataFetcherTaskNote()->loading() && (!withEmployees || !screen->users().empty());
            },
            10000);
    }

    static QString labelText(QWidget *screen, const char *name)
    {
        auto *label = screen->findChild<QLabel *>(QLatin1String(name));
        return label ? label->text() : QStringLiteral("<none>");
    }

    int requestCount(const QByteArray &method, const QString &path) const
    {
        int count = 0;
        for (const RecordedRequest &request : server->requestsTo(path))
            count += request.method == method ? 1 : 0;
        return count;
    }

    std::unique_ptr<DemoBackend> demo;
};
