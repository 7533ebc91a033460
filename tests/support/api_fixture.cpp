/*
 * Builds and dismantles the surroundings of a client test: stores in a temporary home, a local
 * backend, and process-wide overrides of the messenger and the time-out. setUp starts the server
 * before saving "link", because the address is known only then. tearDown ends pending replays
 * first, while the server and stores they use still exist, and removes the home last. Between the
 * two, a test can redirect the client by rewriting "link" alone; the backend keeps running.
 */
#include "support/api_fixture.h"

#include "shared/local/manager_queue.h"

#include <QTcpServer>

Json::Value parsed(const QString &text)
{
    return parsed(text.toUtf8().constData());
}

Json::Value parsed(const char *text)
{
    std::optional<Json::Value> value = Json::parse(std::string_view(text));
    if (!value)
        qFatal("test input is not JSON: %s", text);
    return *value;
}

QString written(const Json::Value &value)
{
    return QString::fromUtf8(Json::writeBytes(value));
}

bool ApiFixture::setUp(const QString &token)
{
    home = std::make_unique<TemporaryHome>();
    log = std::make_unique<LogRecorder>();
    // Both store folders are derived from the home's path, so the home has to be created before
    // this.
    CacheHelper::resetForTesting(prefsFolder());
    run(HiveService::resetForTesting(boxFolder()));
    run(CacheHelper::init());
    server = std::make_unique<StandInBackend>();
    if (server->start() == 0)
        return false;
    messenger = std::make_unique<RecordingMessenger>();
    Messenger::setApplication(messenger.get());
    ApiClient::setTimeoutOverride(testTimeout);
    bool stored = run(CacheHelper::saveData(QStringLiteral("link"), Json::fromQString(server->baseUrl().toString())));
    // With an empty token, the result depends on the "link" write alone; otherwise both writes
    // must succeed.
    if (!token.isEmpty())
        stored = stored && run(CacheHelper::saveData(QStringLiteral("token"), Json::fromQString(token)));
    const bool opened = run(HiveService::initHive()).ok();
    log->lines.clear();
    return stored && opened;
}

void ApiFixture::tearDown()
{
    // A replay that a failed edit started without waiting ends before the home goes.
    run(QueueSystem::resetForTesting());
    ApiClient::setTimeoutOverride(std::nullopt);
    // The application's messenger is unset before the object is destroyed, so the global pointer
    // never dangles.
    Messenger::setApplication(nullptr);
    messenger.reset();
    server.reset();
    // The stores are reset while the folders they were pointed at still exist.
    run(HiveService::resetForTesting());
    CacheHelper::resetForTesting();
    log.reset();
    home.reset();
}

bool ApiFixture::pointAtClosedPort()
{
    quint16 port = 0;
    {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return false;
        port = probe.serverPort();
    } // closed again: connecting is refused
    const QString link = QStringLiteral("http://127.0.0.1:%1/").arg(port);
    return run(CacheHelper::saveData(QStringLiteral("link"), Json::fromQString(link)));
}

bool ApiFixture::pointAtServer()
{
    return run(CacheHelper::saveData(QStringLiteral("link"), Json::fromQString(server->baseUrl().toString())));
}

ScriptedAnswer faultyAnswer(Fault fault)
{
    switch (fault) {
    case Fault::ServerError: return ScriptedAnswer::jsonText(500, R"({"message":"Server Error"})");
    // The status is a success, so only reading the body as JSON can reveal this fault.
    case Fault::NotJson: return ScriptedAnswer::text(200, "<html><body>Bad gateway</body></html>", "text/html");
    case Fault::TimeOut: return ScriptedAnswer::failing(ScriptedAnswer::Fault::Hang);
    case Fault::NoConnection: return ScriptedAnswer::failing(ScriptedAnswer::Fault::Reset);
    }
    // Reached only for a value outside the enumeration, as each enumerator returns above.
    return {};
}

const char *faultName(Fault fault)
{
    switch (fault) {
    case Fault::ServerError: return "status 500";
    case Fault::NotJson: return "not JSON";
    case Fault::TimeOut: return "time-out";
    case Fault::NoConnection: return "no connection";
    }
    return "";
}
