/*
 * Checks the box store across process borders with a helper program that writes, opens or holds a
 * box on command. One test kills a writing helper at random moments, then opens the folder itself
 * and compares the box with the states that the acknowledged batches allow. The other checks in
 * both directions that a box open in one process is refused to another, and that the lock of a
 * killed process does not stay behind. The helper reports through its standard output and exit
 * code.
 */
#include "shared/local/box_database.h"

#include "box_crash_batches.h"
#include "test_box_support.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

using BoxTest::await;

namespace {

const QString helper = QStringLiteral(BOX_TEST_HELPER);

// The last "ack <n>" in the output, or -1.
int lastAck(const QByteArray &output)
{
    int last = -1;
    for (const QByteArray &line : output.split('\n')) {
        if (line.startsWith("ack "))
            last = line.mid(4).toInt();
    }
    return last;
}

QString describe(const std::map<BoxKey, BoxValue> &entries)
{
    QStringList parts;
    for (const auto &[key, value] : entries) {
        // Texts are shown by their size in bytes, which keeps the failure message short.
        const auto *text = value.as<BoxValue::Text>();
        parts.append(
            key.toString() + QLatin1Char('=') +
            (text ? QStringLiteral("text(%1)").arg(text->utf8.size()) : QString::fromUtf8(BoxTest::jsonText(value))));
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

class TestBoxCrash : public QObject {
    Q_OBJECT
private slots:
    void killedWriterLeavesAPrefixOfBatches();
    void secondProcessCannotOpenTheBox();
};

void TestBoxCrash::killedWriterLeavesAPrefixOfBatches()
{
    // The seed is logged and also named in the failure message, so the same choices can be used
    // again; the timing of the processes still varies.
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("seed %u", seed);
    QRandomGenerator random(seed);
    constexpr int runs = 30;
    for (int run = 0; run < runs; ++run) {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QProcess writer;
        writer.start(helper, {QStringLiteral("write"), dir.path()});
        QVERIFY2(writer.waitForStarted(), qPrintable(writer.errorString()));

        // Killed after a random number of batches (zero: while it opens) and a random extra moment.
        const int target = random.bounded(40);
        QByteArray output;
        // With a target of 0 the loop is skipped and the kill may hit the opening itself. The
        // check on the state ends the loop if the writer stops by itself.
        while (lastAck(output) + 1 < target && writer.state() == QProcess::Running) {
            writer.waitForReadyRead(5000);
            output += writer.readAllStandardOutput();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random.bounded(3000)));
        writer.kill();
        QVERIFY(writer.waitForFinished(5000));
        // Acknowledgements that arrived between the last read and the kill count too; without them
        // the box could seem to hold too many batches.
        output += writer.readAllStandardOutput();
        QVERIFY2(!output.contains("error"), output.constData());
        const int acknowledged = lastAck(output) + 1;

        BoxDatabase database(dir.path());
        const Result<Box> box = await(database.openBox(QString::fromLatin1(BoxCrash::boxName)));
        QVERIFY2(box.ok(), qPrintable(box.error()));
        std::map<BoxKey, BoxValue> stored;
        for (const BoxKey &key : box.value().keys())
            stored.emplace(key, *box.value().get(key));

        // Every acknowledged batch is there, the one under way wholly or not at all, nothing else.
        const bool matches = stored == BoxCrash::after(acknowledged) || stored == BoxCrash::after(acknowledged + 1);
        QVERIFY2(matches, qPrintable(QStringLiteral("run %1 (seed %2): %3 batches acknowledged, box holds %4")
                                         .arg(run)
                                         .arg(seed)
                                         .arg(acknowledged)
                                         .arg(describe(stored))));
        // A kill during a compaction can leave the copy behind; once the box is open it must be
        // gone.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("crash.hivec"))));
    }
}

void TestBoxCrash::secondProcessCannotOpenTheBox()
{
    QTemporaryDir dir;
    // Runs the helper to its end and returns its exit code: 3 for a refused opening, 0 for a
    // successful one. The different case of the name must not get round the lock.
    const auto openElsewhere = [&](QByteArray *output) {
        QProcess other;
        other.start(helper, {QStringLiteral("open"), dir.path(), QStringLiteral("Shared")});
        other.waitForFinished(10000);
        *output = other.readAllStandardOutput().trimmed();
        return other.exitCode();
    };

    BoxDatabase database(dir.path());
    {
        Box box = BoxTest::open(database, QStringLiteral("shared"));
        QByteArray output;
        QCOMPARE(openElsewhere(&output), 3);
        QCOMPARE(output, QByteArray("The box \"shared\" is already open in another process."));
        await(box.close());
        QCOMPARE(openElsewhere(&output), 0);
    }

    // The other way round; the lock of a killed holder goes with it.
    QProcess holder;
    holder.start(helper, {QStringLiteral("hold"), dir.path(), QStringLiteral("shared")});
    // Waiting for the helper's "holding" makes sure that it has the box before this process tries.
    QVERIFY(holder.waitForReadyRead(10000));
    QCOMPARE(holder.readAllStandardOutput().trimmed(), QByteArray("holding"));
    const Result<Box> refused = await(database.openBox(QStringLiteral("shared")));
    QCOMPARE(refused.error(), QStringLiteral("The box \"shared\" is already open in another process."));
    holder.kill();
    QVERIFY(holder.waitForFinished(5000));
    // The same database object tries again, so the earlier refusal must not be remembered.
    const Result<Box> opened = await(database.openBox(QStringLiteral("shared")));
    QVERIFY2(opened.ok(), qPrintable(opened.error()));
}

QTEST_GUILESS_MAIN(TestBoxCrash)
#include "test_box_crash.moc"
