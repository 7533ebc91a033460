/*
 * Runs the HiveService facade against real box files in a temporary folder and checks what a
 * caller sees: values, key lists, log lines and the answers given when the box cannot be opened.
 * init() points the facade at a fresh folder and routes LogSink into _log, so a test can compare
 * both the result and the lines logged. Tests that need stored content write it with seed()
 * through a separate BoxDatabase before the facade's first call, because the facade opens the box
 * on demand and then holds it. cleanup() makes the facade let go before the folder is deleted.
 */
#include "shared/local/hive_service.h"
#include "shared/local/log_sink.h"

#include "support/test_support.h"
#include "test_box_support.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using BoxTest::await;

namespace {

struct LogLine {
    QString message;
    QString level;
};

Json::Value parsed(const char *text)
{
    // The parse result is dereferenced unchecked, so the text must be valid JSON.
    return *Json::parse(std::string_view(text));
}

// The key is taken by value because the coroutine may be suspended after the caller's argument is
// gone. The target of out must outlive the task; it becomes engaged when the read has answered,
// which is what the waiting tests poll for.
QCoro::Task<void> readInto(QString key, std::optional<Json::Value> *out)
{
    out->emplace(co_await HiveService::readData(key));
}

} // namespace

class TestHiveService : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void writeAndRead();
    void concurrentFirstCallsShareOneOpening();
    void logWriterReadingWhileTheBoxOpens();
    void failuresAreAnswered_data();
    void failuresAreAnswered();
    void deleteAllDataEmptiesTheBox();
    void longKeyIsRefused();
    void storedKindsReadAsJson();
    void defaultFolderIsTheDocumentsFolder();

private:
    QList<LogLine> linesAt(const QString &level) const;
    // Fills "myBox" in the test folder directly, before the facade opens it.
    void seed(const QList<std::pair<BoxKey, BoxValue>> &entries);

    // Held by pointer so that cleanup() can delete the folder at a chosen moment, after the facade
    // has left it.
    std::unique_ptr<QTemporaryDir> _dir;
    QList<LogLine> _log;
    LogSink::Handler _previousHandler;
};

void TestHiveService::init()
{
    _dir = std::make_unique<QTemporaryDir>();
    _log.clear();
    // Installed before the reset below, so that whatever the facade logs from then on lands in
    // _log.
    _previousHandler = LogSink::setHandler([this](const QString &message, const QString &level) {
        _log.append({message, level});
    });
    await(HiveService::resetForTesting(_dir->path()));
}

void TestHiveService::cleanup()
{
    // The order matters: the facade leaves the folder while it still exists and while this test's
    // handler still takes the log lines. Handler and folder go afterwards.
    await(HiveService::resetForTesting());
    LogSink::setHandler(_previousHandler);
    _dir.reset();
}

QList<LogLine> TestHiveService::linesAt(const QString &level) const
{
    QList<LogLine> lines;
    for (const LogLine &line : _log) {
        if (line.level == level)
            lines.append(line);
    }
    return lines;
}

// Closes its box before returning, since a box held by one BoxDatabase cannot be opened by
// another, as failuresAreAnswered() shows. For the same reason it must run before the test's first
// facade call.
void TestHiveService::seed(const QList<std::pair<BoxKey, BoxValue>> &entries)
{
    BoxDatabase database(_dir->path());
    Box box = BoxTest::open(database, QStringLiteral("myBox"));
    QVERIFY(await(box.putAll(entries)).ok());
    await(box.close());
}

void TestHiveService::writeAndRead()
{
    const Json::Value page = parsed(
        R"({"data":{"data":[{"id":1,"amount":12.0,"tags":["a"],"customer":{"name":"Harbor"}}],"last_page":1,"per_page":1,"current_page":1,"total":1}})");
    await(HiveService::writeData(QStringLiteral("TicketF0P1"), page));
    await(HiveService::writeData(QStringLiteral("big"), parsed("9007199254740993")));
    await(HiveService::writeData(QStringLiteral("nothing"), nullptr));

    QCOMPARE(await(HiveService::readData(QStringLiteral("TicketF0P1"))), page);
    // 2^53 + 1 has no exact double, so 9007199254740993 comes back rounded to 9007199254740992.
    QCOMPARE(await(HiveService::readData(QStringLiteral("big"))), Json::Value(9007199254740992LL));
    QCOMPARE(await(HiveService::readData(QStringLiteral("absent"))), Json::Value());
    // Null stored is a present key.
    QCOMPARE(await(HiveService::readData(QStringLiteral("nothing"))), Json::Value());
    QVERIFY(await(HiveService::isKeyFound(QStringLiteral("nothing"))));
    QVERIFY(!await(HiveService::isKeyFound(QStringLiteral("absent"))));

    const std::optional<QStringList> keys = await(HiveService::getAllKeys());
    QCOMPARE(keys, std::optional<QStringList>(
                       {QStringLiteral("TicketF0P1"), QStringLiteral("big"), QStringLiteral("nothing")}));
    // The one INFO line comes from getAllKeys(); the writes and reads before it logged nothing at
    // that level.
    QCOMPARE(linesAt(QStringLiteral("INFO")).size(), 1);
    QCOMPARE(linesAt(QStringLiteral("INFO")).front().message, QStringLiteral("Database \"myBox\" holds 3 keys"));

    // What the next run finds.
    await(HiveService::resetForTesting(_dir->path()));
    // The reset made the facade open the file again, so this page was read from disk.
    QCOMPARE(await(HiveService::readData(QStringLiteral("TicketF0P1"))), page);
}

// Starts two openings and a read before waiting for any of them, so that they can overlap. A
// single IMPORTANT line at the end shows that one opening served them all, the later fourth call
// included.
void TestHiveService::concurrentFirstCallsShareOneOpening()
{
    seed({{QStringLiteral("k"), BoxValue::integer(1)}});
    std::optional<Status> first;
    std::optional<Status> second;
    std::optional<Json::Value> read;
    QCoro::Task<void> a = BoxTest::storeResult(HiveService::initHive(), &first);
    QCoro::Task<void> b = BoxTest::storeResult(HiveService::initHive(), &second);
    QCoro::Task<void> c = readInto(QStringLiteral("k"), &read);
    QVERIFY(QTest::qWaitFor([&] { return first && second && read; }, 10000));
    QVERIFY(first->ok());
    QVERIFY(second->ok());
    QCOMPARE(*read, Json::Value(1));

    QVERIFY(await(HiveService::initHive()).ok());
    const QList<LogLine> important = linesAt(QStringLiteral("IMPORTANT"));
    QCOMPARE(important.size(), 1);
    QCOMPARE(important.front().message, QStringLiteral("Database initialised, box \"myBox\" opened"));
}

// The first line logged starts a second read of the same box from inside the log handler, while
// the first read may still be opening it. Neither read may block the other, so both must answer 7.
void TestHiveService::logWriterReadingWhileTheBoxOpens()
{
    // The log writer reads its settings from "myBox" when it writes its first line.
    seed({{QStringLiteral("maxFileSizeMB"), BoxValue::integer(7)}});
    std::optional<Json::Value> setting;
    // Kept out here because the task must outlive the handler call that starts it. Once it is set,
    // later log lines start no further read.
    std::optional<QCoro::Task<void>> reading;
    LogSink::setHandler([&](const QString &, const QString &) {
        if (!reading)
            reading.emplace(readInto(QStringLiteral("maxFileSizeMB"), &setting));
    });
    std::optional<Json::Value> value;
    QCoro::Task<void> read = readInto(QStringLiteral("maxFileSizeMB"), &value);
    QVERIFY(QTest::qWaitFor([&] { return value && setting; }, 10000));
    QCOMPARE(*value, Json::Value(7));
    QCOMPARE(*setting, Json::Value(7));
}

void TestHiveService::failuresAreAnswered_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("printed");
    QTest::addColumn<QString>("logged"); // at "ERROR"; empty: nothing logged

    // The lock message names the box in lower case, as its files do, while the facade's own lines
    // say "myBox".
    const QString locked = QStringLiteral("The box \"mybox\" is already open in another process.");
    QTest::newRow("readData") << "readData" << QStringLiteral("Error reading data: ") + locked << QString();
    QTest::newRow("writeData") << "writeData" << QStringLiteral("Error writing data: ") + locked << QString();
    QTest::newRow("getAllKeys") << "getAllKeys" << QStringLiteral("Error reading data: ") + locked
                                << QStringLiteral("Database \"myBox\": could not read the keys: ") + locked;
    QTest::newRow("isKeyFound") << "isKeyFound" << QStringLiteral("Error reading data: ") + locked
                                << QStringLiteral("Database \"myBox\": could not look up the key \"k\": ") + locked;
    QTest::newRow("deleteAllData") << "deleteAllData" << QStringLiteral("Error clearing data: ") + locked
                                   << QStringLiteral("Database \"myBox\": could not clear the box: ") + locked;
}

void TestHiveService::failuresAreAnswered()
{
    QFETCH(QString, operation);
    QFETCH(QString, printed);
    QFETCH(QString, logged);

    seed({{QStringLiteral("k"), BoxValue::integer(1)}});
    // Another holder of the box makes every opening fail.
    auto holder = std::make_unique<BoxDatabase>(_dir->path());
    // The returned Box is dropped at once, yet the box stays held until the database in holder is
    // destroyed.
    BoxTest::open(*holder, QStringLiteral("myBox"));

    // ignoreMessage() also fails the test when the warning does not come, so this checks the
    // printed text.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(printed));
    // A failure reaches the caller as a plain answer: null, no list or false, and for the two
    // calls without a result a normal return.
    if (operation == QLatin1String("readData")) {
        QCOMPARE(await(HiveService::readData(QStringLiteral("k"))), Json::Value());
    } else if (operation == QLatin1String("writeData")) {
        await(HiveService::writeData(QStringLiteral("k"), 2));
    } else if (operation == QLatin1String("getAllKeys")) {
        QCOMPARE(await(HiveService::getAllKeys()), std::nullopt);
    } else if (operation == QLatin1String("isKeyFound")) {
        QCOMPARE(await(HiveService::isKeyFound(QStringLiteral("k"))), false);
    } else {
        await(HiveService::deleteAllData());
    }
    const QList<LogLine> errors = linesAt(QStringLiteral("ERROR"));
    QCOMPARE(errors.size(), logged.isEmpty() ? 0 : 1);
    if (!logged.isEmpty())
        QCOMPARE(errors.front().message, logged);
    QVERIFY(linesAt(QStringLiteral("IMPORTANT")).isEmpty());

    // Once the other holder lets go, the next call opens the box and nothing was changed.
    holder.reset();
    // 1 and not 2: the refused write left the stored value alone.
    QCOMPARE(await(HiveService::readData(QStringLiteral("k"))), Json::Value(1));
    QCOMPARE(linesAt(QStringLiteral("IMPORTANT")).size(), 1);
}

void TestHiveService::deleteAllDataEmptiesTheBox()
{
    await(HiveService::writeData(QStringLiteral("a"), 1));
    await(HiveService::writeData(QStringLiteral("b"), 2));
    await(HiveService::deleteAllData());

    QCOMPARE(linesAt(QStringLiteral("IMPORTANT")).back().message, QStringLiteral("Database box \"myBox\" cleared"));
    // Clearing leaves no bytes behind; the keys are not merely marked as deleted.
    QCOMPARE(QFileInfo(_dir->filePath(QStringLiteral("mybox.hive"))).size(), 0);
    QCOMPARE(await(HiveService::getAllKeys()), std::optional<QStringList>(QStringList()));
    QCOMPARE(linesAt(QStringLiteral("INFO")).back().message, QStringLiteral("Database \"myBox\" holds 0 keys"));
}

// 300 letters make 300 bytes, over the limit of 255. The write reports this as a warning, and the
// empty key list shows that nothing was stored.
void TestHiveService::longKeyIsRefused()
{
    QTest::ignoreMessage(QtWarningMsg,
                         "Error writing data: A text key of 300 bytes cannot be stored; keys hold at most 255 bytes.");
    await(HiveService::writeData(QString(300, QLatin1Char('k')), 1));
    QCOMPARE(await(HiveService::getAllKeys()), std::optional<QStringList>(QStringList()));
}

void TestHiveService::storedKindsReadAsJson()
{
    using V = BoxValue;
    seed({
        {5u, V::integer(1)},
        {QStringLiteral("bytes"), V::of<QByteArray>(QByteArray("\x00\x10", 2))},
        {QStringLiteral("when"), V::of<V::DateTime>(V::DateTime{1765703520123, true})},
        {QStringLiteral("big"), V::of<V::BigInteger>(V::BigInteger{"123456789012345678901234567890"})},
        {QStringLiteral("refs"), V::of<V::References>(V::References{QStringLiteral("queue_system"), {BoxKey(2u)}})},
    });
    // Kinds that JSON lacks get a readable form: the bytes 0x00 and 0x10 become the numbers 0 and
    // 16, a time becomes UTC text with its milliseconds, a big integer stays text so that no digit
    // is lost, and references name their box and keys.
    QCOMPARE(await(HiveService::readData(QStringLiteral("bytes"))), parsed("[0,16]"));
    QCOMPARE(await(HiveService::readData(QStringLiteral("when"))), parsed(R"("2025-12-14T09:12:00.123Z")"));
    QCOMPARE(await(HiveService::readData(QStringLiteral("big"))), parsed(R"("123456789012345678901234567890")"));
    QCOMPARE(await(HiveService::readData(QStringLiteral("refs"))), parsed(R"({"box":"queue_system","keys":[2]})"));
    // Integer keys come first, as their decimal text.
    QCOMPARE(await(HiveService::getAllKeys()),
             std::optional<QStringList>({QStringLiteral("5"), QStringLiteral("big"), QStringLiteral("bytes"),
                                         QStringLiteral("refs"), QStringLiteral("when")}));
}

void TestHiveService::defaultFolderIsTheDocumentsFolder()
{
    TemporaryHome home;
    await(HiveService::resetForTesting());
    await(HiveService::writeData(QStringLiteral("a"), 1));
    const QString file = home.path() + QStringLiteral("/Documents/mybox.hive");
    QVERIFY(QFileInfo::exists(file));
    // The masked bits must all be clear: the group can neither read nor write the file, and others
    // cannot read it.
    QCOMPARE(QFileInfo(file).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup),
             QFile::Permissions());
    QVERIFY(QFileInfo::exists(home.path() + QStringLiteral("/Documents/mybox.lock")));
    // Moving the facade elsewhere closes the box, which removes its lock file. It has to happen
    // before home is destroyed at the end of the function.
    await(HiveService::resetForTesting(_dir->path()));
    QVERIFY(!QFileInfo::exists(home.path() + QStringLiteral("/Documents/mybox.lock")));
}

// Gives the tests a QCoreApplication, whose event loop the awaited tasks need, without a GUI. The
// moc include is needed because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestHiveService)
#include "test_hive_service.moc"
