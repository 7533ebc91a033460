/*
 * Tests a key-value store that answers reads from memory, saves to a JSON file and logs what it
 * does. Before each test, init points the store and the logger at a fresh temporary home. A test
 * then saves or removes values, compares reads and new log lines, and often calls reload to see
 * what the file alone preserves. The store and logger are reached through static calls, so cleanup
 * must detach them again. One test starts this same program as a child process and kills it while
 * it writes.
 */
#include "shared/local/app_logger.h"
#include "shared/local/cache_helper.h"
#include "shared/local/log_sink.h"
#include "support/test_support.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <memory>
#include <optional>

// Needed for Json::Value to serve as a column type in the data functions.
Q_DECLARE_METATYPE(Json::Value)

namespace {

Json::Value json(const char *text)
{
    std::optional<Json::Value> value = Json::parse(std::string_view(text));
    if (!value)
        qFatal("test input is not JSON: %s", text);
    return *value;
}

// Comparing JSON text instead of values also catches a change of number kind: 12.0 and 12 are
// different texts.
QString written(const Json::Value &value)
{
    return QString::fromStdString(Json::write(value));
}

const QString blobKey = QStringLiteral("blob");
// One megabyte makes each save take a while, so that a kill at a random moment can fall inside a
// write.
constexpr int blobSize = 1 << 20;

// The child side of the kill test: rewrites the store as fast as it can until killed.
int keepWriting(const QString &folder)
{
    CacheHelper::resetForTesting(folder);
    QCoro::waitFor(CacheHelper::init());
    // The loop has no exit; only the kill ends it. Each round fills the value with one letter, a
    // for round 0, b for round 1 and a again for round 26, so a mixture of two saves would show.
    for (int round = 0;; ++round) {
        QCoro::waitFor(
            CacheHelper::saveData(blobKey, Json::fromQString(QString(blobSize, QLatin1Char(char('a' + round % 26))))));
        // Tells the parent that one complete save exists. Output to a pipe is buffered, so without
        // the flush the line would not arrive.
        if (round == 0) {
            std::printf("written\n");
            std::fflush(stdout);
        }
    }
}

} // namespace

// QtTest calls init and cleanup around each test function and each data row, so no row sees values
// or log lines of another. The private helpers are not slots and are not run as tests.
class TestCacheHelper : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void savedValuesReadBackByKind_data();
    void savedValuesReadBackByKind();
    void unsupportedValuesAreRefusedSilently_data();
    void unsupportedValuesAreRefusedSilently();
    void readsAreLoggedWithoutSecretValues_data();
    void readsAreLoggedWithoutSecretValues();
    void readIsServedFromMemoryAndItsLineIsQueued();
    void signOutKeysAreRemovedOthersKept();
    void removeAndClear();
    void loadingKeepsOnlyPrefixedEntries_data();
    void loadingKeepsOnlyPrefixedEntries();
    void invalidFileIsKeptAsideAndStoreStartsEmpty();
    void fileIsOwnerOnlyAndKeepsKeyOrder();
    void failedWriteKeepsValueInMemory();
    void killDuringWriteLeavesReadableStore();

private:
    // The messages logged since the last call, as "[LEVEL] message".
    QStringList loggedLines();
    QString storeFolder() const { return _home->path() + QStringLiteral("/store"); }
    void writeStoreFile(const QByteArray &content);
    void reload();

    std::unique_ptr<TemporaryHome> _home;
    LogSink::Handler _savedSink;
    // The number of log lines already handed out by loggedLines; it goes back to zero in init
    // together with the new log folder.
    int _linesSeen = 0;
};

void TestCacheHelper::init()
{
    _home = std::make_unique<TemporaryHome>();
    // Only the store's own lines: the box's lines are not under test here.
    _savedSink = LogSink::setHandler([](const QString &, const QString &) {});
    AppLogger::setInstance(std::make_unique<AppLogger>(_home->path() + QStringLiteral("/logs")));
    _linesSeen = 0;
    CacheHelper::resetForTesting(storeFolder());
    QCoro::waitFor(CacheHelper::init());
}

// Undoes init. The logger and the store let go of their paths before the temporary home is
// released, so _home has to come last.
void TestCacheHelper::cleanup()
{
    AppLogger::setInstance(nullptr);
    CacheHelper::resetForTesting();
    LogSink::setHandler(_savedSink);
    _home.reset();
}

QStringList TestCacheHelper::loggedLines()
{
    // The fraction has three or six digits, and the optional group for the last three makes the
    // message group 2. An entry that does not match is marked as malformed, so that it fails the
    // comparison instead of vanishing.
    static const QRegularExpression line(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(\d{3})?: (.*)$)"));
    const QString text = QCoro::waitFor(AppLogger::instance().readLogs());
    QStringList messages;
    for (const QString &entry : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = line.match(entry);
        messages.append(match.hasMatch() ? match.captured(2) : QStringLiteral("malformed: ") + entry);
    }
    // The whole log is read on each call and the lines seen before are skipped. Tests therefore
    // also call this without using the result, to discard the lines of their preparation.
    const QStringList fresh = messages.mid(_linesSeen);
    _linesSeen = int(messages.size());
    return fresh;
}

// Replaces the file behind the store's back: memory keeps its old values until reload. A failing
// QVERIFY here returns from this helper only, and the calling test goes on. The file is closed on
// return, so the content is complete before a reload.
void TestCacheHelper::writeStoreFile(const QByteArray &content)
{
    QVERIFY(QDir().mkpath(storeFolder()));
    QFile file(CacheHelper::filePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

// Stands in for a restart of the program: what is readable afterwards came from the file. The
// logger stays, so lines logged while loading can be checked.
void TestCacheHelper::reload()
{
    CacheHelper::resetForTesting(storeFolder());
    QCoro::waitFor(CacheHelper::init());
}

void TestCacheHelper::savedValuesReadBackByKind_data()
{
    QTest::addColumn<Json::Value>("value");
    QTest::addColumn<Json::Value>("stored");
    QTest::addColumn<QString>("readLine");

    QTest::newRow("text") << json(R"("http://127.0.0.1/")") << json(R"("http://127.0.0.1/")")
                          << R"(Read data for key "k": http://127.0.0.1/)";
    // 2^53 + 1 would come back as 9007199254740992 if it passed through a double.
    QTest::newRow("integer") << json("9007199254740993") << json("9007199254740993")
                             << R"(Read data for key "k": 9007199254740993)";
    QTest::newRow("boolean") << json("false") << json("false") << R"(Read data for key "k": false)";
    QTest::newRow("whole real stays real") << json("12.0") << json("12.0") << R"(Read data for key "k": 12.0)";
    QTest::newRow("real") << json("2.5") << json("2.5") << R"(Read data for key "k": 2.5)";
    QTest::newRow("list of texts") << json(R"(["administration","sales"])") << json(R"(["administration","sales"])")
                                   << R"(Read data for key "k": [administration, sales])";
    // Maps inside a list are stored as strings holding their JSON, so reading gives a list of
    // texts and not of maps.
    QTest::newRow("list of maps becomes their JSON texts")
        << json(R"([{"id":1,"name":"Main office"},{"url":"https://a.example/"}])")
        << json(R"(["{\"id\":1,\"name\":\"Main office\"}","{\"url\":\"https://a.example/\"}"])")
        << R"(Read data for key "k": [{"id":1,"name":"Main office"}, {"url":"https://a.example/"}])";
    QTest::newRow("list of numbers becomes their texts")
        << json("[1, 2.5, 3.0]") << json(R"(["1","2.5","3.0"])") << R"(Read data for key "k": [1, 2.5, 3.0])";
    // One element that is not a map changes the form of the others: {"a":1} becomes {a: 1} here,
    // without quotes, and null becomes the text "null".
    QTest::newRow("mixed list uses text forms") << json(R"([{"a":1}, "b", null])") << json(R"(["{a: 1}","b","null"])")
                                                << R"(Read data for key "k": [{a: 1}, b, null])";
    QTest::newRow("empty list") << json("[]") << json("[]") << R"(Read data for key "k": [])";
}

void TestCacheHelper::savedValuesReadBackByKind()
{
    QFETCH(Json::Value, value);
    QFETCH(Json::Value, stored);
    QFETCH(QString, readLine);

    QVERIFY(QCoro::waitFor(CacheHelper::saveData(QStringLiteral("k"), value)));
    QCOMPARE(written(CacheHelper::getData(QStringLiteral("k"))), written(stored));
    // The list must match exactly, so this also shows that init logs nothing here when there is no
    // file yet.
    QCOMPARE(loggedLines(), QStringList({R"([IMPORTANT] Saved data for key "k")", "[INFO] " + readLine}));

    reload();
    QCOMPARE(written(CacheHelper::getData(QStringLiteral("k"))), written(stored));
}

void TestCacheHelper::unsupportedValuesAreRefusedSilently_data()
{
    QTest::addColumn<Json::Value>("value");
    QTest::newRow("null") << Json::Value();
    QTest::newRow("map") << json(R"({"id":1})");
    QTest::newRow("not a number") << Json::Value(std::nan(""));
    QTest::newRow("infinity") << Json::Value(HUGE_VAL);
    // The largest accepted integer is 9223372036854775807; this one is 2^64 - 1.
    QTest::newRow("integer beyond 64 bits signed") << json("18446744073709551615");
}

void TestCacheHelper::unsupportedValuesAreRefusedSilently()
{
    QFETCH(Json::Value, value);
    QVERIFY(QCoro::waitFor(CacheHelper::saveData(QStringLiteral("kept"), "before")));
    loggedLines();

    QVERIFY(!QCoro::waitFor(CacheHelper::saveData(QStringLiteral("k"), value)));
    QVERIFY(!QCoro::waitFor(CacheHelper::saveData(QStringLiteral("kept"), value)));
    // Checked before the reads below, because each getData call adds a line of its own.
    QCOMPARE(loggedLines(), QStringList());
    QVERIFY(CacheHelper::getData(QStringLiteral("k")).is_null());
    QCOMPARE(written(CacheHelper::getData(QStringLiteral("kept"))), QStringLiteral(R"("before")"));
    reload();
    QVERIFY(CacheHelper::getData(QStringLiteral("k")).is_null());
}

void TestCacheHelper::readsAreLoggedWithoutSecretValues_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<Json::Value>("value");
    QTest::addColumn<QString>("line");
    QTest::newRow("token") << "token" << json(R"("tok-5f2a9c")") << R"([INFO] Read data for key "token")";
    QTest::newRow("chat session token") << "chat_session_token" << json(R"("chat-77d1")")
                                        << R"([INFO] Read data for key "chat_session_token")";
    QTest::newRow("other key with its value")
        << "name" << json(R"("Dana")") << R"([INFO] Read data for key "name": Dana)";
    QTest::newRow("missing key") << "customer_id" << Json::Value() << R"([INFO] Read data for key "customer_id": null)";
    // The line is the same as for a stored token, so the log does not even tell whether there is
    // one.
    QTest::newRow("missing token") << "token" << Json::Value() << R"([INFO] Read data for key "token")";
}

void TestCacheHelper::readsAreLoggedWithoutSecretValues()
{
    QFETCH(QString, key);
    QFETCH(Json::Value, value);
    QFETCH(QString, line);
    // A null cannot be saved, so in the rows for missing keys it means that nothing is stored
    // first.
    if (!value.is_null())
        QVERIFY(QCoro::waitFor(CacheHelper::saveData(key, value)));
    loggedLines();

    QCOMPARE(written(CacheHelper::getData(key)), written(value));
    QCOMPARE(loggedLines(), QStringList{line});
}

void TestCacheHelper::readIsServedFromMemoryAndItsLineIsQueued()
{
    QVERIFY(QCoro::waitFor(CacheHelper::saveData(QStringLiteral("lang"), "ar")));
    loggedLines();
    const QString logFile = QCoro::waitFor(AppLogger::instance().getLogFile());
    const QByteArray before = readFile(logFile);
    QVERIFY(QFile::remove(CacheHelper::filePath()));

    QCOMPARE(written(CacheHelper::getData(QStringLiteral("lang"))), QStringLiteral(R"("ar")"));
    QCOMPARE(readFile(logFile), before); // nothing written while the caller runs
    // The line is written once the event loop runs, which QTRY_COMPARE does while it waits.
    QTRY_COMPARE(readFile(logFile).size() > before.size(), true);
    QCOMPARE(loggedLines(), QStringList{R"([INFO] Read data for key "lang": ar)"});
}

void TestCacheHelper::signOutKeysAreRemovedOthersKept()
{
    const QStringList signOut{"id", "name", "token", "email", "image", "phone"};
    // "organizationName" contains "Name" and must survive the removal of "name": keys are compared
    // whole.
    for (const char *key : {"id", "name", "token", "email", "link", "lang", "organizationName"})
        QVERIFY(QCoro::waitFor(CacheHelper::saveData(QString::fromLatin1(key), "v")));
    loggedLines();

    QVERIFY(QCoro::waitFor(CacheHelper::removeArrayData(signOut))); // "image" and "phone" were never stored
    QStringList expected;
    for (const QString &key : signOut)
        expected.append("[INFO] Removed key from array: " + key);
    QCOMPARE(loggedLines(), expected);

    // The first pass reads memory, the second what was reloaded from the file, so a removal that
    // reached only one of them is caught.
    for (int pass = 0; pass < 2; ++pass) {
        for (const QString &key : signOut)
            QVERIFY2(CacheHelper::getData(key).is_null(), qPrintable(key));
        for (const char *key : {"link", "lang", "organizationName"})
            QCOMPARE(written(CacheHelper::getData(QString::fromLatin1(key))), QStringLiteral(R"("v")"));
        reload();
    }
}

void TestCacheHelper::removeAndClear()
{
    // The store's own keys carry the prefix "orvane." in the file but not in calls:
    // getData("link") reads "orvane.link". The first entry belongs to something else and has to
    // survive clearData.
    writeStoreFile(R"({"updater.lastAlert":"2026-01-02","orvane.link":"http://a/","orvane.lang":"en"})");
    reload();
    loggedLines();

    QVERIFY(QCoro::waitFor(CacheHelper::removeData(QStringLiteral("lang"))));
    // Removing a key that does not exist succeeds and is logged like any other removal.
    QVERIFY(QCoro::waitFor(CacheHelper::removeData(QStringLiteral("never_stored"))));
    QVERIFY(CacheHelper::getData(QStringLiteral("lang")).is_null());
    QVERIFY(QCoro::waitFor(CacheHelper::clearData()));
    QCOMPARE(
        loggedLines(),
        QStringList({R"([IMPORTANT] Removed data for key "lang")", R"([IMPORTANT] Removed data for key "never_stored")",
                     R"([INFO] Read data for key "lang": null)", "[IMPORTANT] Cleared all shared preferences"}));
    QVERIFY(CacheHelper::getData(QStringLiteral("link")).is_null());
    // Entries that are not the store's own stay in the file.
    QCOMPARE(readFile(CacheHelper::filePath()), QByteArray(R"({"updater.lastAlert":"2026-01-02"})"));
}

void TestCacheHelper::loadingKeepsOnlyPrefixedEntries_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("loaded"); // the values of "link", "lang", "id", "roles"

    QTest::newRow("entries without the prefix are ignored")
        << QByteArray(R"({"link":"http://x/","lang":"ar","flutter.id":3})") << "[null,null,null,null]";
    QTest::newRow("prefixed entries load by kind")
        << QByteArray(R"({"orvane.link":"http://x/","orvane.lang":"ar","orvane.id":3,"orvane.roles":["a"]})")
        << R"(["http://x/","ar",3,["a"]])";
    // An entry with a map or null is passed over by itself; the id after it still loads.
    QTest::newRow("kinds the store does not hold are skipped")
        << QByteArray(R"({"orvane.link":{"a":1},"orvane.lang":null,"orvane.id":7})") << "[null,null,7,null]";
    // An empty or blank file is not valid JSON either, but it counts as an empty store and is not
    // set aside, as the check for ".invalid" confirms.
    QTest::newRow("empty file") << QByteArray() << "[null,null,null,null]";
    QTest::newRow("only blanks") << QByteArray(" \n") << "[null,null,null,null]";
    QTest::newRow("JSON that is not a map") << QByteArray(R"(["orvane.link"])") << "[null,null,null,null]";
}

void TestCacheHelper::loadingKeepsOnlyPrefixedEntries()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, loaded);
    writeStoreFile(content);
    reload();

    Json::Array values;
    for (const char *key : {"link", "lang", "id", "roles"})
        values.push_back(CacheHelper::getData(QString::fromLatin1(key)));
    QCOMPARE(written(values), loaded);
    QVERIFY(!QFile::exists(CacheHelper::filePath() + QStringLiteral(".invalid")));
}

void TestCacheHelper::invalidFileIsKeptAsideAndStoreStartsEmpty()
{
    const QByteArray torn = R"({"orvane.link":"http://x/","orvane.to)";
    writeStoreFile(torn);
    reload();

    QVERIFY(CacheHelper::getData(QStringLiteral("link")).is_null());
    const QString aside = CacheHelper::filePath() + QStringLiteral(".invalid");
    QCOMPARE(readFile(aside), torn);
    // The damaged file is moved and not copied, so the next save starts a new file and leaves the
    // old content untouched beside it.
    QVERIFY(!QFile::exists(CacheHelper::filePath()));
    QCOMPARE(loggedLines(), QStringList({"[ERROR] Settings store file is not valid JSON; kept as " + aside,
                                         R"([INFO] Read data for key "link": null)"}));

    QVERIFY(QCoro::waitFor(CacheHelper::saveData(QStringLiteral("lang"), "en")));
    reload();
    QCOMPARE(written(CacheHelper::getData(QStringLiteral("lang"))), QStringLiteral(R"("en")"));
    QCOMPARE(readFile(aside), torn);
}

void TestCacheHelper::fileIsOwnerOnlyAndKeepsKeyOrder()
{
    // An existing file readable by others is narrowed on the next write.
    writeStoreFile(R"({"orvane.lang":"en"})");
    QVERIFY(QFile::setPermissions(CacheHelper::filePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                               QFileDevice::ReadGroup | QFileDevice::ReadOther));
    reload();

    for (const char *key : {"token", "link", "id"})
        QVERIFY(QCoro::waitFor(CacheHelper::saveData(QString::fromLatin1(key), "x")));
    QVERIFY(QCoro::waitFor(CacheHelper::saveData(QStringLiteral("lang"), "ar")));
    // "lang" was loaded first and keeps its place when its value changes; new keys follow in the
    // order in which they were saved.
    QCOMPARE(readFile(CacheHelper::filePath()),
             QByteArray(R"({"orvane.lang":"ar","orvane.token":"x","orvane.link":"x","orvane.id":"x"})"));
    // Qt reports the rights of the owner and of the current user separately, so a file of mode 600
    // has all four flags.
    QCOMPARE(QFile::permissions(CacheHelper::filePath()),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
}

void TestCacheHelper::failedWriteKeepsValueInMemory()
{
    // The store's folder is taken by a plain file: nothing can be written.
    QFile blocker(_home->path() + QStringLiteral("/blocked"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A folder cannot be created where a plain file of that name exists, so each write of the
    // store must fail while memory still works.
    CacheHelper::resetForTesting(blocker.fileName());
    QCoro::waitFor(CacheHelper::init());
    loggedLines();

    QVERIFY(!QCoro::waitFor(CacheHelper::saveData(QStringLiteral("lang"), "ar")));
    QCOMPARE(written(CacheHelper::getData(QStringLiteral("lang"))), QStringLiteral(R"("ar")"));
    QVERIFY(!QCoro::waitFor(CacheHelper::clearData()));
    // Neither the failed save nor the failed clear may log its success line.
    QCOMPARE(loggedLines(), QStringList{R"([INFO] Read data for key "lang": ar)"});
}

void TestCacheHelper::killDuringWriteLeavesReadableStore()
{
    QStringList seen;
    // The rounds share one store folder, so each child starts from whatever the previous kill left
    // behind.
    for (int round = 0; round < 8; ++round) {
        QProcess writer;
        writer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--keep-writing"), storeFolder()});
        QVERIFY2(writer.waitForStarted(), qPrintable(writer.errorString()));
        // Also stops waiting when the child ends early; the comparison below then fails at once
        // instead of after 30 seconds.
        QVERIFY(QTest::qWaitFor([&] { return writer.canReadLine() || writer.state() != QProcess::Running; }, 30000));
        QCOMPARE(writer.readLine(), QByteArray("written\n"));
        // Waits 10 to 119 milliseconds, so the kill lands at a different point of a save in each
        // round.
        QTest::qWait(QRandomGenerator::global()->bounded(10, 120));
        writer.kill();
        QVERIFY(writer.waitForFinished());

        reload();
        const Json::Value blob = CacheHelper::getData(blobKey);
        QVERIFY2(blob.is_string(), qPrintable(written(blob)));
        const std::string_view text = blob.get_string();
        // The full length and a single repeated letter together show that the value comes from one
        // whole save, neither cut short nor mixed with another.
        QCOMPARE(text.size(), std::size_t(blobSize));
        QVERIFY(text.find_first_not_of(text.front()) == std::string_view::npos);
        QVERIFY(!QFile::exists(CacheHelper::filePath() + QStringLiteral(".invalid")));
        seen.append(QString(QLatin1Char(text.front())));
    }
    qInfo() << "rounds ended at" << seen.join(QLatin1Char(' '));
}

// Takes the place of the QtTest main macro because the program has two roles. With --keep-writing
// and a folder it is the child that writes until killed; otherwise it runs the tests. Both need a
// QCoreApplication for the event loop behind QCoro::waitFor.
int main(int argc, char *argv[])
{
    if (argc == 3 && qstrcmp(argv[1], "--keep-writing") == 0) {
        QCoreApplication app(argc, argv);
        return keepWriting(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    TestCacheHelper test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_cache_helper.moc"
