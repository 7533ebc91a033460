// A client against a fresh stand-in backend: the fixture the server call,
// outbox and screen suites share.
#pragma once

#include "Api/api_client.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "stand_in_backend.h"
#include "support/recorders.h"
#include "support/test_support.h"

#include <QCoroTask>
#include <QTest>

#include <memory>
#include <optional>

// Runs a task to its end; its value need not be default-constructible.
template <typename T> T run(QCoro::Task<T> task)
{
    std::optional<T> result;
    QCoro::waitFor([&]() -> QCoro::Task<> { result.emplace(co_await std::move(task)); }());
    return std::move(*result);
}

inline void run(QCoro::Task<> task)
{
    QCoro::waitFor(std::move(task));
}

// The JSON value of a test's literal; a literal that is not JSON ends the test run.
Json::Value parsed(const QString &text);
Json::Value parsed(const char *text);
QString written(const Json::Value &value);

class ApiFixture {
public:
    // A temporary home with the key-value store and the box database in it, a
    // log recorder, a recording messenger as the application's, the client's
    // test time-out, a started stand-in backend with "link" pointing at it, and
    // `token` stored as "token" (nothing stored when it is empty). The box is
    // opened here, so its own log line is not one of the test's.
    bool setUp(const QString &token = QStringLiteral("tok"));
    void tearDown();

    QString prefsFolder() const { return home->path() + QStringLiteral("/prefs"); }
    QString boxFolder() const { return home->path() + QStringLiteral("/documents"); }

    Json::Value stored(const QString &key) { return run(HiveService::readData(key)); }

    // Points "link" at a loopback port that nothing listens on, so that every
    // call is refused before anything is sent; pointAtServer undoes it.
    bool pointAtClosedPort();
    bool pointAtServer();

    std::unique_ptr<TemporaryHome> home;
    std::unique_ptr<LogRecorder> log;
    std::unique_ptr<StandInBackend> server;
    std::unique_ptr<RecordingMessenger> messenger;
};

// How a scripted route misbehaves in the failure tables.
enum class Fault { ServerError, NotJson, TimeOut, NoConnection };

ScriptedAnswer faultyAnswer(Fault fault);
const char *faultName(Fault fault);

Q_DECLARE_METATYPE(Fault)
