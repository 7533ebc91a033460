// A signed-in client against a fresh stand-in backend, for the server call tests.
#pragma once

#include "Api/api_client.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "stand_in_backend.h"
#include "support/recorders.h"
#include "support/test_support.h"

#include <QCoroTask>
#include <QTest>

#include <chrono>
#include <memory>
#include <optional>

// Runs a task to its end; its value need not be default-constructible.
template <typename T> T run(QCoro::Task<T> task)
{
    std::optional<T> result;
    // The lambda captures by reference, which holds because waitFor() blocks until the coroutine
    // ends, while the lambda and `result` are both still alive.
    QCoro::waitFor([&]() -> QCoro::Task<> { result.emplace(co_await std::move(task)); }());
    return std::move(*result);
}

inline void run(QCoro::Task<> task)
{
    QCoro::waitFor(std::move(task));
}

inline Json::Value parsed(const QString &text)
{
    auto value = Json::parse(text.toUtf8());
    // Ends the whole test program, since bad input here is a mistake in the test itself.
    if (!value)
        qFatal("test input is not JSON: %s", qPrintable(text));
    return *value;
}

inline QString written(const Json::Value &value)
{
    return QString::fromUtf8(Json::writeBytes(value));
}

// Owns the surroundings of one test. `home` is declared first and so destroyed last, after the
// objects that may use its folder.
class ApiFixture {
public:
    // A temporary home with its stores, "link" pointing at the backend and "token" stored.
    bool setUp()
    {
        using namespace std::chrono_literals;
        // Comes first, as the paths of both stores are built from it.
        home = std::make_unique<TemporaryHome>();
        log = std::make_unique<LogRecorder>();
        CacheHelper::resetForTesting(home->path() + QStringLiteral("/prefs"));
        run(HiveService::resetForTesting(boxFolder()));
        run(CacheHelper::init());
        server = std::make_unique<StandInBackend>();
        // A port of 0 means the server did not start; the messenger and the time-out are then not
        // set, and tearDown() still copes with the null pointers.
        if (server->start() == 0)
            return false;
        messenger = std::make_unique<RecordingMessenger>();
        Messenger::setApplication(messenger.get());
        ApiClient::setTimeoutOverride(testTimeout);
        // The token is saved only once the link is, and `stored` is true when both succeeded.
        const bool stored =
            run(CacheHelper::saveData(QStringLiteral("link"), Json::fromQString(server->baseUrl().toString()))) &&
            run(CacheHelper::saveData(QStringLiteral("token"), Json::Value("tok")));
        // Opened here, so the box's own log line is not one of the test's.
        const bool opened = run(HiveService::initHive()).ok();
        log->lines.clear();
        return stored && opened;
    }

    // Takes things down roughly in reverse: the application messenger is unset before its object
    // goes, and the stores let go of the folder before `home` is released.
    void tearDown()
    {
        ApiClient::setTimeoutOverride(std::nullopt);
        Messenger::setApplication(nullptr);
        messenger.reset();
        server.reset();
        run(HiveService::resetForTesting());
        CacheHelper::resetForTesting();
        log.reset();
        home.reset();
    }

    // Needs `home`, so it may be called only between setUp() and tearDown().
    QString boxFolder() const { return home->path() + QStringLiteral("/documents"); }

    Json::Value stored(const QString &key) { return run(HiveService::readData(key)); }

    std::unique_ptr<TemporaryHome> home;
    std::unique_ptr<LogRecorder> log;
    std::unique_ptr<StandInBackend> server;
    std::unique_ptr<RecordingMessenger> messenger;
};

// How a scripted route misbehaves in the failure tables.
enum class Fault { ServerError, NotJson, TimeOut, NoConnection };

// Two faults are real answers with an unusable status or body; the other two break the exchange,
// by never answering or by resetting the connection.
inline ScriptedAnswer faultyAnswer(Fault fault)
{
    switch (fault) {
    case Fault::ServerError: return ScriptedAnswer::jsonText(500, R"({"message":"Server Error"})");
    case Fault::NotJson: return ScriptedAnswer::text(200, "<html><body>Bad gateway</body></html>", "text/html");
    case Fault::TimeOut: return ScriptedAnswer::failing(ScriptedAnswer::Fault::Hang);
    case Fault::NoConnection: return ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset);
    }
    return {};
}

inline const char *faultName(Fault fault)
{
    switch (fault) {
    case Fault::ServerError: return "status 500";
    case Fault::NotJson: return "not JSON";
    case Fault::TimeOut: return "time-out";
    case Fault::NoConnection: return "no connection";
    }
    return "";
}

// Lets a Fault be a column in data-driven tests.
Q_DECLARE_METATYPE(Fault)
