// Passwords in the outbox where no secret service answers (the suite runs
// without a session bus): the keys go to an owner-only file beside the
// settings file, and one console line says so.
#include "outbox_at_rest.h"
#include "shared/local/outbox_keys.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <algorithm>

#include <sys/stat.h>

using namespace OutboxAtRest;

namespace {

// Messages caught by recordMessage(). init() empties the list before each test, so a count covers
// one test only.
QStringList seen;

void recordMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    seen.append(message);
}

// Only the nine permission bits are returned. A failed stat gives 0, which is unequal to 0600, so
// a missing key file fails the comparison instead of passing it.
mode_t modeOf(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : mode_t(0);
}

// A line counts only when it holds both the phrase and the path of the key file, so other console
// output of the run does not disturb the count.
qsizetype linesAboutTheKeyFile()
{
    return std::count_if(seen.cbegin(), seen.cend(), [](const QString &line) {
        return line.contains(QLatin1String("No secret service answered")) && line.contains(OutboxKeys::keyFilePath());
    });
}

} // namespace

class TestOutboxKeyFile : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void keysGoToAnOwnerOnlyFileAndOneLineSaysSo();
    void keyFileServesTheNextRun();
    void itemWhoseKeyFileIsGoneFailsAndIsNotSent();

private:
    void replay() { run(QueueSystem::processQueue(_fx.messenger.get())); }

    OutboxFixture _fx;
    QtMessageHandler _previous = nullptr;
};

void TestOutboxKeyFile::init()
{
    QVERIFY(_fx.setUp());
    OutboxKeys::resetForTesting();
    _fx.server->script("POST", createPath, ScriptedAnswer::json(200, parsed(R"({"message":"Created"})")));
    seen.clear();
    // The handler in place before is kept, since it is process-wide and cleanup() has to put it
    // back.
    _previous = qInstallMessageHandler(recordMessage);
}

void TestOutboxKeyFile::cleanup()
{
    qInstallMessageHandler(_previous);
    _fx.tearDown();
    OutboxKeys::resetForTesting();
}

void TestOutboxKeyFile::keysGoToAnOwnerOnlyFileAndOneLineSaysSo()
{
    const QString id = _fx.queue(OutboxFixture::create(QStringLiteral("Customer"), customerBody));
    QVERIFY(!id.isEmpty());
    // A second item with a password needs the keys again. It must use those already made: the one
    // console line is still the only one below.
    QVERIFY(_fx.queue(OutboxFixture::create(QStringLiteral("Employee"), R"({"password":"other"})")) != id);

    QCOMPARE(modeOf(OutboxKeys::keyFilePath()), mode_t(0600));
    // The file holds two keys back to back with nothing around them, hence twice the size of one.
    QCOMPARE(readFile(OutboxKeys::keyFilePath()).size(), 2 * OutboxKeyPair::size);
    QCOMPARE(QFileInfo(OutboxKeys::keyFilePath()).absolutePath(), QFileInfo(CacheHelper::filePath()).absolutePath());
    QCOMPARE(linesAboutTheKeyFile(), 1);

    QString found;
    QVERIFY2(holdsNoPassword(boxFile(_fx), found), qPrintable(found));
    replay();
    const QList<RecordedRequest> sent = _fx.server->requestsTo(createPath);
    QCOMPARE(sent.size(), 2);
    // Sorted before the comparison, so the test does not depend on the order in which the replay
    // sends the two items.
    QStringList bodies{QString::fromUtf8(sent[0].body), QString::fromUtf8(sent[1].body)};
    bodies.sort();
    QCOMPARE(bodies, QStringList({written(parsed(customerBody)), QStringLiteral(R"({"password":"other"})")}));
    QCOMPARE(linesAboutTheKeyFile(), 1);
}

void TestOutboxKeyFile::keyFileServesTheNextRun()
{
    const QString id = _fx.queue(OutboxFixture::create(QStringLiteral("Customer"), customerBody));
    const QByteArray keys = readFile(OutboxKeys::keyFilePath());
    QCOMPARE(keys.size(), 2 * OutboxKeyPair::size);
    // A restart: the keys come from the file again, and a file made too open is closed to others.
    QVERIFY(::chmod(QFile::encodeName(OutboxKeys::keyFilePath()).constData(), 0644) == 0);
    // Both resets are needed: keys still in memory would let the replay succeed without reading
    // the file.
    run(QueueSystem::resetForTesting());
    OutboxKeys::resetForTesting();

    const QString replayed = replaySendsTheCustomerWhole(_fx, id);
    QVERIFY2(replayed.isEmpty(), qPrintable(replayed));
    // Unchanged bytes show that the keys were read and not made anew. The mode has gone from 0644
    // back to 0600.
    QCOMPARE(readFile(OutboxKeys::keyFilePath()), keys);
    QCOMPARE(modeOf(OutboxKeys::keyFilePath()), mode_t(0600));
}

void TestOutboxKeyFile::itemWhoseKeyFileIsGoneFailsAndIsNotSent()
{
    const QString id = _fx.queue(OutboxFixture::create(QStringLiteral("Customer"), customerBody));
    // The file goes before the reset, so that neither disk nor memory holds the keys that sealed
    // this item.
    QVERIFY(QFile::remove(OutboxKeys::keyFilePath()));
    run(QueueSystem::resetForTesting());
    OutboxKeys::resetForTesting();

    replay();
    QVERIFY(_fx.server->requestsTo(createPath).isEmpty());
    const QueueItem lost = *_fx.item(id);
    QCOMPARE(lost.state, QueueStates::failed);
    QVERIFY(lost.passwordLost);
}

QTEST_MAIN(TestOutboxKeyFile)
#include "test_outbox_key_file.moc"
