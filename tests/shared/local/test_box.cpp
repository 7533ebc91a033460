/*
 * Exercises a key-value box store through its calls and checks what lands in its files, often byte
 * for byte. A test gets a temporary folder and a BoxDatabase over it, opens a box, awaits writes
 * and then often restarts: the box is closed, the database replaced and the box opened again, so
 * that its entries come from disk. A box keeps its data under its lower-cased name in a .hive
 * file, beside a .hivec copy during compaction and a .lock file while open, and the tests write,
 * damage or inspect these directly.
 */
#include "shared/local/box_database.h"
#include "shared/local/box_frame.h"

#include "support/test_support.h"
#include "test_box_support.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using BoxTest::await;
using BoxTest::frameAround;
using BoxTest::hex;
using BoxTest::json;
using BoxTest::text;

namespace {

// The first four bytes give the length of the whole frame, lowest byte first, counting themselves
// and the four checksum bytes at the end: 0x12 is 18, and this array has 18 bytes. Several tests
// below rely on such sizes to work out where a file must end.
const QByteArray textFrame = hex("12 00 00 00 01 01 61 04 02 00 00 00 68 69 15 e3 52 92");                // "a": "hi"
const QByteArray integerFrame = hex("16 00 00 00 00 00 00 00 00 01 00 00 00 00 00 00 14 40 56 ad cd 08"); // 0: 5
// A deletion is a frame with a key and no value: 4 bytes of length, 3 of key and 4 of checksum
// make 11, or 0x0b.
const QByteArray deletionFrame = hex("0b 00 00 00 01 01 61 3c 81 07 bd");                                 // delete "a"
const QByteArray mapFrame = hex("2a 00 00 00 01 01 6d 0b 01 00 00 00 04 01 00 00 00 6c 0a 02 00 00 00 01 00 00 "
                                "00 00 00 00 f0 3f 04 01 00 00 00 78 e5 21 70 21"); // "m": {"l": [1, "x"]}
// Frames of an integer key and an integer value are 22 bytes long.
constexpr qint64 integerFrameLength = 22;

// "key=value" for every entry, in key order.
QString contents(const Box &box)
{
    // Dereferencing get() relies on keys() naming entries that exist, so no write may run between
    // the two calls.
    QStringList entries;
    for (const BoxKey &key : box.keys())
        entries.append(key.toString() + QLatin1Char('=') + QString::fromUtf8(BoxTest::jsonText(*box.get(key))));
    return entries.join(QLatin1Char(' '));
}

QFile::Permissions ownerOnly()
{
    return QFile::ReadOwner | QFile::WriteOwner;
}

// On Unix, Qt reports the current user's rights in the User flags beside the Owner flags. They are
// masked out so that the result can be compared for equality with ownerOnly(), while group and
// other bits stay in and would make that comparison fail.
QFile::Permissions permissionsOf(const QString &path)
{
    return QFileInfo(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}

// Gives the keys 0 to count - 1 the same value, so a box filled from it starts with count live
// frames of 22 bytes and none that is obsolete.
QList<std::pair<BoxKey, BoxValue>> integerEntries(int count, qint64 value)
{
    QList<std::pair<BoxKey, BoxValue>> entries;
    for (int i = 0; i < count; ++i)
        entries.append({BoxKey(quint32(i)), BoxValue::integer(value)});
    return entries;
}

// Appends number to done once the write has succeeded, so done shows the order in which writes
// finished. A failed write appends nothing and shows up as a missing number. The task is taken by
// value so that it lives in the coroutine's frame across the suspension; done is a plain pointer
// and has to outlive the coroutine.
QCoro::Task<void> recordWhenDone(QCoro::Task<Status> write, int number, QList<int> *done)
{
    const Status status = co_await write;
    if (status)
        done->append(number);
}

} // namespace

// Qt Test runs init() and cleanup() around each test function and, for a data-driven one, around
// each of its rows, so no row sees files left by another. A slot named like a test with _data
// appended supplies that test's rows.
class TestBox : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void bytesOnDisk();
    void reopenReadsBack();
    void recovery_data();
    void recovery();
    void unreadableFrameFailsTheOpening_data();
    void unreadableFrameFailsTheOpening();
    void largeFile_data();
    void largeFile();
    void keyOrder();
    void sameKeyTwiceAndNull();
    void compactionThresholds_data();
    void compactionThresholds();
    void compactionCopiesLargeFrames();
    void failedCompactionLeavesTheBox();
    void writesRunInRequestOrder();
    void concurrentOpeningsShareOne();
    void lockAndFileModes();
    void failedAppendLeavesNoTrace();
    void longKeyIsRefused();
    void clearCloseAndDelete();

private:
    QString path(const QString &file) const { return _dir->filePath(file); }
    // Closes the box and opens the folder afresh, as a new run would.
    void restart(Box &box)
    {
        // Closing first releases the box's lock before the folder is opened again. The handle
        // passed in stays closed until the caller assigns a newly opened box to it.
        BoxTest::await(box.close());
        restart();
    }
    void restart() { _database = std::make_unique<BoxDatabase>(_dir->path()); }

    // Declared before the database, so that member destruction, which runs in reverse order, also
    // takes the database down before its folder.
    std::unique_ptr<QTemporaryDir> _dir;
    std::unique_ptr<BoxDatabase> _database;
};

void TestBox::init()
{
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
    restart();
}

void TestBox::cleanup()
{
    // The database goes first because removing the folder deletes the files it works on.
    _database.reset();
    _dir.reset();
}

// Compares the data file after each step with frames written out by hand. This pins the format:
// frames are appended one after another, with no header before them and nothing in between.
void TestBox::bytesOnDisk()
{
    Box box = BoxTest::open(*_database, QStringLiteral("Frames"));
    // The name is lower-cased on opening and the file name follows it, which is why the reopening
    // below can ask for "frames".
    QCOMPARE(box.name(), QStringLiteral("frames"));
    const QString file = path(QStringLiteral("frames.hive"));

    QVERIFY(await(box.put(QStringLiteral("a"), text("hi"))).ok());
    QCOMPARE(readFile(file).toHex(' '), textFrame.toHex(' '));
    QVERIFY(await(box.put(0u, BoxValue::integer(5))).ok());
    QCOMPARE(readFile(file).toHex(' '), (textFrame + integerFrame).toHex(' '));
    // Deleting an absent key writes no frame, so the file grows by the single deletion frame for
    // "a".
    QVERIFY(await(box.deleteAll({QStringLiteral("a"), QStringLiteral("absent")})).ok());
    QCOMPARE(readFile(file).toHex(' '), (textFrame + integerFrame + deletionFrame).toHex(' '));
    // The first frame of "a" is now obsolete; the deletion frame itself is not counted.
    QCOMPARE(box.obsoleteFrames(), quint64(1));

    // A batch lands as the same frames, checksums included.
    QVERIFY(
        await(box.putAll({{QStringLiteral("a"), text("hi")}, {QStringLiteral("m"), json(R"({"l":[1,"x"]})")}})).ok());
    QCOMPARE(readFile(file).toHex(' '), (textFrame + integerFrame + deletionFrame + textFrame + mapFrame).toHex(' '));

    // Reading the file back must arrive at the same count as writing it did. Put a, put 0, delete
    // a, put a, put m leaves one obsolete frame: the second put of "a" replaces nothing, as the
    // key was gone by then.
    restart(box);
    box = BoxTest::open(*_database, QStringLiteral("frames"));
    QCOMPARE(contents(box), QStringLiteral(R"(0=5 a="hi" m={"l":[1,"x"]})"));
    QCOMPARE(box.obsoleteFrames(), quint64(1));
}

void TestBox::reopenReadsBack()
{
    const Json::Value page = *Json::parse(std::string_view(
        R"({"data":{"data":[{"id":1,"subject":"Printer","amount":125.5,"tags":["a","b"],"customer":{"id":3,"name":"Harbor"}}],"last_page":1,"per_page":1,"current_page":1,"total":1},"lastUpdated":"2026-12-14 09:12:00"})"));
    const QList<std::pair<BoxKey, BoxValue>> entries = {
        {QStringLiteral("TicketF0P1"), BoxValue::fromJson(page)},
        {QStringLiteral("empty"), BoxValue::text(QString())},
        {QStringLiteral("real"), BoxValue::real(12.0)},
        {QStringLiteral("when"), BoxValue::of<BoxValue::DateTime>(BoxValue::DateTime{-86400000, true})},
        {42u, BoxValue::of<QByteArray>(QByteArray(70000, '\x01'))},
    };
    {
        Box box = BoxTest::open(*_database, QStringLiteral("values"));
        QVERIFY(await(box.putAll(entries)).ok());
    }
    // The box was not closed explicitly: its handle has left the scope above, and replacing the
    // database is all that happens before the folder is opened again.
    restart();
    Box box = BoxTest::open(*_database, QStringLiteral("values"));
    QCOMPARE(box.size(), entries.size());
    for (const auto &[key, value] : entries)
        QCOMPARE(*box.get(key), value);
    // Equality of the stored values is checked above; these two also check the way back to JSON,
    // for a nested document and for a real without a fraction.
    QCOMPARE(box.get(QStringLiteral("TicketF0P1"))->toJson(), page);
    QCOMPARE(box.get(QStringLiteral("real"))->toJson(), Json::Value(12.0));
}

void TestBox::recovery_data()
{
    QTest::addColumn<QByteArray>("data");  // null: no data file
    QTest::addColumn<QByteArray>("copy");  // null: no compacted copy
    QTest::addColumn<QString>("expected"); // the entries after opening
    QTest::addColumn<QByteArray>("file");  // the data file after opening
    QTest::addColumn<QStringList>("messages");

    const QString both = QStringLiteral(R"(0=5 a="hi")");
    const QStringList recovering{QStringLiteral("Recovering corrupted box.")};
    // Flipping the lowest bit of the last byte turns 0x08 into 0x09, so the stored checksum no
    // longer fits the content, which is itself unchanged.
    QByteArray badChecksum = integerFrame;
    badChecksum[badChecksum.size() - 1] = char(badChecksum.back() ^ 0x01);
    // The length now reads 7 instead of 22, less than the 8 bytes that the length and checksum
    // fields take up by themselves.
    QByteArray badLength = integerFrame;
    badLength[0] = 0x07;

    QTest::newRow("no files") << QByteArray() << QByteArray() << QString() << QByteArray("") << QStringList();
    // QByteArray("") is empty but not null, so recovery() creates an empty file here, while the
    // row above creates none. Both must end with an empty box and no message.
    QTest::newRow("empty file") << QByteArray("") << QByteArray() << QString() << QByteArray("") << QStringList();
    QTest::newRow("good frames") << textFrame + integerFrame << QByteArray() << both << textFrame + integerFrame
                                 << QStringList();
    // The map frame claims 42 bytes and 20 are there. The file is cut back to the end of the last
    // good frame, at 18 + 22 = 40 bytes.
    QTest::newRow("torn last frame") << textFrame + integerFrame + mapFrame.left(20) << QByteArray() << both
                                     << textFrame + integerFrame << recovering;
    // The length says 255 where 7 bytes are left in the file.
    QTest::newRow("frame running past the end") << textFrame + hex("ff 00 00 00 01 01 62") << QByteArray()
                                                << QStringLiteral(R"(a="hi")") << textFrame << recovering;
    // Three bytes cannot even hold the four-byte length, so the reader must not try to take one
    // from them.
    QTest::newRow("three bytes left") << textFrame + hex("0b 00 00") << QByteArray() << QStringLiteral(R"(a="hi")")
                                      << textFrame << recovering;
    // Without a usable length there is no telling where the next frame starts, so the good map
    // frame behind it is lost as well.
    QTest::newRow("length below 8") << textFrame + badLength + mapFrame << QByteArray() << QStringLiteral(R"(a="hi")")
                                    << textFrame << recovering;
    QTest::newRow("bad checksum in the middle drops later good frames")
        << textFrame + badChecksum + mapFrame << QByteArray() << QStringLiteral(R"(a="hi")") << textFrame << recovering;
    // The last frame has value type 13, which would fail the opening if it were parsed. Behind a
    // bad checksum it is cut off unread, so the opening succeeds.
    QTest::newRow("unreadable frame after a bad checksum is never read")
        << textFrame + badChecksum + frameAround(hex("01 01 7a 0d")) << QByteArray() << QStringLiteral(R"(a="hi")")
        << textFrame << recovering;
    // Taken as a length, the first four characters "not " are 0x20746f6e, or 544,501,614, far past
    // the end of the file.
    QTest::newRow("garbage after good frames")
        << textFrame + integerFrame + QByteArray("not a frame at all, just some trailing bytes") << QByteArray() << both
        << textFrame + integerFrame << recovering;
    // With nothing good in front of the damage the cut falls at 0: the file ends up empty, though
    // a good frame followed.
    QTest::newRow("bad first frame") << badChecksum + textFrame << QByteArray() << QString() << QByteArray("")
                                     << recovering;
    QTest::newRow("lone compacted copy") << QByteArray() << textFrame + integerFrame << both << textFrame + integerFrame
                                         << QStringList{QStringLiteral("Restoring compacted file.")};
    // The copy first becomes the data file and is then read like any other, so its torn end is cut
    // off and both messages appear.
    QTest::newRow("torn lone compacted copy")
        << QByteArray() << textFrame + integerFrame.left(5) << QStringLiteral(R"(a="hi")") << textFrame
        << QStringList{QStringLiteral("Restoring compacted file."), QStringLiteral("Recovering corrupted box.")};
    // When both files exist the data file wins and the copy is removed: key 0, found in the copy
    // alone, must not turn up among the entries.
    QTest::newRow("left-over copy beside the data file")
        << textFrame << integerFrame << QStringLiteral(R"(a="hi")") << textFrame << QStringList();
}

void TestBox::recovery()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, copy);
    QFETCH(QString, expected);
    QFETCH(QByteArray, file);
    QFETCH(QStringList, messages);

    const QString dataPath = path(QStringLiteral("box.hive"));
    const QString copyPath = path(QStringLiteral("box.hivec"));
    if (!data.isNull())
        BoxTest::writeFile(dataPath, data);
    if (!copy.isNull())
        BoxTest::writeFile(copyPath, copy);
    // ignoreMessage() also fails the test if the message does not arrive, so this checks that
    // recovery reports itself. It has to be set up before the opening. A restored copy is reported
    // as debug output, a cut file as a warning.
    for (const QString &message : messages)
        QTest::ignoreMessage(message.startsWith(QLatin1String("Restoring")) ? QtDebugMsg : QtWarningMsg,
                             qPrintable(message));
    // Rows that expect no message fail if a recovery warning appears, so cutting a file
    // unannounced or announcing a needless cut are both caught.
    if (messages.isEmpty())
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Recovering")));

    Box box = BoxTest::open(*_database, QStringLiteral("box"));
    QCOMPARE(contents(box), expected);
    QCOMPARE(readFile(dataPath).toHex(' '), file.toHex(' '));
    QVERIFY(!QFile::exists(copyPath));
    // The kept frames of a row hold no key twice, and bytes that were cut off do not count as
    // obsolete frames.
    QCOMPARE(box.obsoleteFrames(), quint64(0));

    // Writing goes on from the cut; a new run sees the earlier entries and the new one.
    QVERIFY(await(box.put(QStringLiteral("new"), BoxValue::boolean(true))).ok());
    restart(box);
    box = BoxTest::open(*_database, QStringLiteral("box"));
    // Integer keys and "a" sort before "new", so the new entry can simply be put at the end of the
    // expected text.
    QCOMPARE(contents(box),
             (expected.isEmpty() ? QString() : expected + QLatin1Char(' ')) + QStringLiteral("new=true"));
}

void TestBox::unreadableFrameFailsTheOpening_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("error");

    // These frames fail the opening with an error while their content is being read. That differs
    // from a checksum mismatch, where the file is cut and the opening succeeds, as in recovery().
    QTest::newRow("key kind 2") << frameAround(hex("02 01 61 00"))
                                << QStringLiteral("Unsupported key type. Frame might be corrupted.");
    QTest::newRow("value type 13") << frameAround(hex("01 01 61 0d"))
                                   << QStringLiteral("Unsupported value type 13. Frame might be corrupted.");
    // The value is a list (0x0a) of one element whose type byte is 0x0f, so an unknown type must
    // also be noticed below the top level.
    QTest::newRow("value type 15 in a list") << frameAround(hex("01 01 61 0a 01 00 00 00 0f"))
                                             << QStringLiteral("Unsupported value type 15. Frame might be corrupted.");
    // The key's length byte says 9, but a single key byte follows it.
    QTest::newRow("key longer than its frame") << frameAround(hex("01 09 61"))
                                               << QStringLiteral("Key runs past the end of its frame. Frame might be "
                                                                 "corrupted.");
}

void TestBox::unreadableFrameFailsTheOpening()
{
    QFETCH(QByteArray, frame);
    QFETCH(QString, error);

    // Torn bytes after the frame must not be cut off: the opening fails before that.
    const QByteArray data = textFrame + frame + integerFrame.left(7);
    BoxTest::writeFile(path(QStringLiteral("box.hive")), data);
    // The second attempt must fail exactly like the first. That holds if a failed opening leaves
    // nothing behind: no open box, no lock file and no change to the data.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const Result<Box> box = await(_database->openBox(QStringLiteral("box")));
        QVERIFY(!box.ok());
        QCOMPARE(box.error(), error);
        QVERIFY(!_database->isBoxOpen(QStringLiteral("box")));
        QVERIFY(!QFile::exists(path(QStringLiteral("box.lock"))));
        QCOMPARE(readFile(path(QStringLiteral("box.hive"))), data);
    }
}

void TestBox::largeFile_data()
{
    QTest::addColumn<int>("badChecksumAt"); // -1: none
    QTest::addColumn<int>("unreadableAt");  // -1: none
    QTest::addColumn<int>("kept");          // -1: the opening fails
    QTest::addColumn<int>("longAt");        // a frame of 1 MB there; -1: none

    // Here kept counts the frames in front of the damage, and so the entries after opening: a bad
    // checksum in frame 100 leaves frames 0 to 99.
    QTest::newRow("all good") << -1 << -1 << 130 << -1;
    QTest::newRow("bad checksum late") << 100 << -1 << 100 << -1;
    QTest::newRow("unreadable frame after the bad checksum") << 100 << 110 << 100 << -1;
    // The order of the two damaged frames decides the outcome. Frame 90 is reached before the bad
    // checksum at 100, so its unknown value type fails the opening, whereas at 110 in the row
    // above it is cut off unread.
    QTest::newRow("unreadable frame before the bad checksum") << 100 << 90 << -1 << -1;
    QTest::newRow("frame longer than a piece read") << -1 << -1 << 130 << 60;
    QTest::newRow("bad checksum in the longer frame") << 60 << -1 << 60 << 60;
}

void TestBox::largeFile()
{
    QFETCH(int, badChecksumAt);
    QFETCH(int, unreadableAt);
    QFETCH(int, kept);
    QFETCH(int, longAt);

    // Over 4 MiB of frames: read in pieces by a thread of its own, parsed as they come.
    QList<QByteArray> frames;
    for (int i = 0; i < 130; ++i) {
        BoxFrame::Encoder encoder;
        // 130 texts of 40,000 one-byte characters make 5,200,000 bytes, over the 4,194,304 of 4
        // MiB. The letter follows from the key, so key 60 gets the ninth letter (60 % 26 = 8),
        // "i".
        const BoxValue value = BoxValue::text(QString(i == longAt ? 1000000 : 40000, QChar(u'a' + i % 26)));
        QVERIFY(encoder.add(quint32(i), &value).ok());
        frames.append(encoder.take());
    }
    // The last byte belongs to the checksum, so the frame keeps its length and content and fails
    // on the checksum alone.
    if (badChecksumAt >= 0)
        frames[badChecksumAt].back() = char(frames[badChecksumAt].back() ^ 0x10);
    if (unreadableAt >= 0)
        frames[unreadableAt] = frameAround(hex("01 01 7a 0d"));
    const QByteArray data = frames.join();
    BoxTest::writeFile(path(QStringLiteral("large.hive")), data);

    // The warning is expected just where the file is really cut; with kept at -1 the opening fails
    // before that, although there is a bad checksum.
    if (badChecksumAt >= 0 && kept >= 0)
        QTest::ignoreMessage(QtWarningMsg, "Recovering corrupted box.");
    const Result<Box> box = await(_database->openBox(QStringLiteral("large")));
    // The file must stay as it was, including the bad checksum further back: a failed opening does
    // not cut.
    if (kept < 0) {
        QCOMPARE(box.error(), QStringLiteral("Unsupported value type 13. Frame might be corrupted."));
        QCOMPARE(readFile(path(QStringLiteral("large.hive"))), data);
        return;
    }
    QVERIFY2(box.ok(), qPrintable(box.error()));
    QCOMPARE(box.value().size(), kept);
    QCOMPARE(box.value().keys().back(), BoxKey(quint32(kept - 1)));
    // The cut has to fall exactly on the boundary between the last kept frame and the first
    // dropped one.
    QCOMPARE(QFileInfo(path(QStringLiteral("large.hive"))).size(), frames.mid(0, kept).join().size());
    if (longAt >= 0 && longAt < kept)
        QCOMPARE(box.value().get(quint32(longAt)), BoxValue::text(QString(1000000, QChar(u'a' + longAt % 26))));
}

void TestBox::keyOrder()
{
    // These two keys tell UTF-16 order from code point order. By code units D83D comes before
    // FF61, so the emoji sorts first, although U+1F600 is the larger code point and its UTF-8
    // bytes are larger too.
    const QString grinning = QString::fromUtf8("\xf0\x9f\x98\x80"); // U+1F600: code units D83D DE00
    const QString halfwidth = QString(QChar(0xFF61));               // U+FF61: code unit FF61
    Box box = BoxTest::open(*_database, QStringLiteral("order"));
    QList<std::pair<BoxKey, BoxValue>> entries;
    for (const BoxKey &key : QList<BoxKey>{halfwidth, QStringLiteral("b"), grinning, 4294967295u, QStringLiteral("B"),
                                           QStringLiteral("ab"), 7u, QStringLiteral("a"), 0u})
        entries.append({key, BoxValue()});
    QVERIFY(await(box.putAll(entries)).ok());

    // Integer keys come first in numeric order, up to the largest 32-bit value, then text keys:
    // "B" before "a" because capitals have smaller codes, and "a" before "ab" because a prefix
    // sorts first.
    const QList<BoxKey> expected{0u,
                                 7u,
                                 4294967295u,
                                 QStringLiteral("B"),
                                 QStringLiteral("a"),
                                 QStringLiteral("ab"),
                                 QStringLiteral("b"),
                                 grinning,
                                 halfwidth};
    QCOMPARE(box.keys(), expected);
    // The file holds the frames in the order they were put, so after the reopening the key order
    // has to be built anew.
    restart(box);
    QCOMPARE(BoxTest::open(*_database, QStringLiteral("order")).keys(), expected);
}

void TestBox::sameKeyTwiceAndNull()
{
    Box box = BoxTest::open(*_database, QStringLiteral("twice"));
    QVERIFY(await(box.put(QStringLiteral("a"), text("hi"))).ok());
    QVERIFY(await(box.put(QStringLiteral("a"), BoxValue())).ok());
    // The null frame takes 12 bytes: 4 of length, 3 of key, 1 for the value type and 4 of
    // checksum. That type byte is the difference from the 11-byte deletion frame.
    QCOMPARE(readFile(path(QStringLiteral("twice.hive"))).size(), textFrame.size() + 12);
    QCOMPARE(box.size(), 1);
    QCOMPARE(box.obsoleteFrames(), quint64(1));
    // Null is a value, not a deletion.
    QVERIFY(box.contains(QStringLiteral("a")));
    // A stored null gives an optional holding a null value, an absent key an empty optional.
    // Callers can tell the two apart by that.
    QCOMPARE(box.get(QStringLiteral("a")), std::optional<BoxValue>(BoxValue()));
    QCOMPARE(box.get(QStringLiteral("b")), std::nullopt);

    restart(box);
    box = BoxTest::open(*_database, QStringLiteral("twice"));
    QCOMPARE(box.keys(), QList<BoxKey>{QStringLiteral("a")});
    QVERIFY(box.get(QStringLiteral("a"))->isNull());
    QCOMPARE(box.obsoleteFrames(), quint64(1));
}

void TestBox::compactionThresholds_data()
{
    QTest::addColumn<int>("live");
    QTest::addColumn<int>("writes");
    QTest::addColumn<bool>("deletions");
    QTest::addColumn<bool>("compacts");

    // The rows sit on either side of two limits. 61 / 406 is 0.1502 and compacts, while 61 / 407
    // is 0.1499 and does not, so the share has to exceed 0.15. With 100 live entries 60 obsolete
    // frames are a share of 0.6, yet nothing happens until there are more than 60.
    QTest::newRow("406 live, 61st obsolete frame") << 406 << 61 << false << true;
    QTest::newRow("407 live, 61 obsolete frames") << 407 << 61 << false << false;
    QTest::newRow("60 obsolete frames never") << 100 << 60 << false << false;
    // Deletions shrink the live count too: after the 61st of them 345 entries are left.
    QTest::newRow("61 deletions of 406") << 406 << 61 << true << true;
}

void TestBox::compactionThresholds()
{
    QFETCH(int, live);
    QFETCH(int, writes);
    QFETCH(bool, deletions);
    QFETCH(bool, compacts);

    const QString file = path(QStringLiteral("compact.hive"));
    Box box = BoxTest::open(*_database, QStringLiteral("compact"));
    QVERIFY(await(box.putAll(integerEntries(live, 1))).ok());
    for (int i = 0; i < writes; ++i) {
        // Checked before each write, this shows that no compaction has run early: the count would
        // have dropped back to 0.
        QCOMPARE(box.obsoleteFrames(), quint64(i));
        const Status status =
            deletions ? await(box.deleteAll({quint32(i)})) : await(box.put(quint32(i), BoxValue::integer(2)));
        QVERIFY(status.ok());
    }

    const int remaining = deletions ? live - writes : live;
    QCOMPARE(box.size(), remaining);
    // After a compaction the file holds one 22-byte frame for each live entry and nothing for
    // deleted keys; with 345 left that is 7,590 bytes.
    if (compacts) {
        QCOMPARE(box.obsoleteFrames(), quint64(0));
        QCOMPARE(QFileInfo(file).size(), remaining * integerFrameLength);
    } else {
        QCOMPARE(box.obsoleteFrames(), quint64(writes));
        // Deletion frames of integer keys are 13 bytes long.
        QCOMPARE(QFileInfo(file).size(), live * integerFrameLength + writes * (deletions ? 13 : integerFrameLength));
    }
    QVERIFY(!QFile::exists(path(QStringLiteral("compact.hivec"))));
    // A compaction puts a new file in the place of the old one, so the owner-only rights must hold
    // for the new file as well.
    QCOMPARE(permissionsOf(file), ownerOnly());

    // Writing after a compaction appends at the new end; a new run reads it all back.
    QVERIFY(await(box.put(QStringLiteral("after"), BoxValue::integer(3))).ok());
    const QString before = contents(box);
    restart(box);
    box = BoxTest::open(*_database, QStringLiteral("compact"));
    QCOMPARE(contents(box), before);
    // The key "after" was new and replaced nothing, so the count is still the one from before that
    // write.
    QCOMPARE(box.obsoleteFrames(), quint64(compacts ? 0 : writes));
    QCOMPARE(box.get(0u), deletions ? std::nullopt : std::optional<BoxValue>(BoxValue::integer(writes > 0 ? 2 : 1)));
}

void TestBox::compactionCopiesLargeFrames()
{
    // Frames larger than the 64,000-byte buffers, between small ones.
    Box box = BoxTest::open(*_database, QStringLiteral("large"));
    for (int i = 0; i < 3; ++i) {
        QVERIFY(await(box.put(quint32(i), BoxValue::text(QString(150000 + i, QChar(u'a' + i))))).ok());
        QVERIFY(await(box.put(QStringLiteral("small%1").arg(i), BoxValue::integer(i))).ok());
    }
    // With six live entries the share is passed early, and the count decides: the 61st overwrite
    // is the one that compacts, which the zero below confirms.
    for (int i = 0; i < 61; ++i)
        QVERIFY(await(box.put(QStringLiteral("small1"), BoxValue::integer(i))).ok());
    QCOMPARE(box.obsoleteFrames(), quint64(0));
    const QString before = contents(box);
    restart(box);
    box = BoxTest::open(*_database, QStringLiteral("large"));
    QCOMPARE(contents(box), before);
    // The texts differ in length and letter, so a frame copied short or mixed up with another
    // would show: key 2 holds 150,002 times "c".
    QCOMPARE(box.get(2u)->as<BoxValue::Text>()->utf8, QByteArray(150002, 'c'));
}

void TestBox::failedCompactionLeavesTheBox()
{
    Box box = BoxTest::open(*_database, QStringLiteral("stuck"));
    QVERIFY(await(box.putAll(integerEntries(10, 1))).ok());
    // A folder in the data file's place makes the final rename fail.
    const QString file = path(QStringLiteral("stuck.hive"));
    // On Unix an open file can be removed and still be written through its handle, so the box goes
    // on working while its name in the folder is free for the directory.
    QVERIFY(QFile::remove(file));
    QVERIFY(QDir().mkpath(file + QStringLiteral("/inside")));
    for (int i = 0; i < 60; ++i)
        QVERIFY(await(box.put(0u, BoxValue::integer(i))).ok());

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Could not compact box: ")));
    // This is the 61st obsolete frame, which sets off the compaction. The write had succeeded by
    // then, so it reports success and the failed compaction ends in a warning.
    const Status status = await(box.put(0u, BoxValue::integer(99)));
    QVERIFY2(status.ok(), qPrintable(status.error()));
    // The count is kept rather than reset, since the old frames are still in the file in use.
    QCOMPARE(box.obsoleteFrames(), quint64(61));
    QVERIFY(!QFile::exists(path(QStringLiteral("stuck.hivec"))));
    QCOMPARE(box.get(0u), std::optional<BoxValue>(BoxValue::integer(99)));
    QCOMPARE(box.get(9u), std::optional<BoxValue>(BoxValue::integer(1)));
}

void TestBox::writesRunInRequestOrder()
{
    Box box = BoxTest::open(*_database, QStringLiteral("order"));
    // 406 live entries and 60 overwrites bring the box to one short of a compaction, so the next
    // overwrite is the one that sets it off.
    QVERIFY(await(box.putAll(integerEntries(406, 1))).ok());
    for (int i = 0; i < 60; ++i)
        QVERIFY(await(box.put(quint32(i), BoxValue::integer(2))).ok());

    // The first write compacts off the event loop; the others wait their turn.
    QList<int> done;
    std::vector<QCoro::Task<void>> writes;
    // The writes are requested without awaiting any, so they queue up behind the first. Their
    // tasks are kept in the vector while the event loop is still to run.
    writes.push_back(recordWhenDone(box.put(100u, BoxValue::integer(9)), 1, &done));
    writes.push_back(recordWhenDone(box.put(QStringLiteral("k"), BoxValue::integer(2)), 2, &done));
    writes.push_back(recordWhenDone(box.deleteAll({0u, 1u}), 3, &done));
    writes.push_back(recordWhenDone(box.put(QStringLiteral("k"), BoxValue::integer(3)), 4, &done));
    writes.push_back(recordWhenDone(
        box.putAll({{0u, BoxValue::integer(7)}, {QStringLiteral("k"), BoxValue::integer(4)}}), 5, &done));
    // Reads see the write that has begun, not the waiting ones.
    QCOMPARE(box.get(100u), std::optional<BoxValue>(BoxValue::integer(9)));
    QVERIFY(!box.contains(QStringLiteral("k")));
    QVERIFY(done.isEmpty());

    // Waiting runs the event loop, which lets the queued writes go on. If one failed, done would
    // stay short of five numbers and the wait would end after 10 seconds.
    QVERIFY(QTest::qWaitFor([&] { return done.size() == 5; }, 10000));
    QCOMPARE(done, (QList<int>{1, 2, 3, 4, 5}));
    QCOMPARE(box.get(QStringLiteral("k")), std::optional<BoxValue>(BoxValue::integer(4)));
    QCOMPARE(box.get(0u), std::optional<BoxValue>(BoxValue::integer(7)));
    QVERIFY(!box.contains(1u));
    // The compaction ran: only the deletion and the later writes are obsolete.
    QCOMPARE(box.obsoleteFrames(), quint64(4));

    const QString before = contents(box);
    restart(box);
    QCOMPARE(contents(BoxTest::open(*_database, QStringLiteral("order"))), before);
}

void TestBox::concurrentOpeningsShareOne()
{
    BoxTest::writeFile(path(QStringLiteral("shared.hive")), textFrame);
    std::optional<Result<Box>> first;
    std::optional<Result<Box>> second;
    // Both requests are made before the event loop is run, so the second arrives while the first
    // is still under way. The names differ in case alone and mean the same box.
    QCoro::Task<void> a = BoxTest::storeResult(_database->openBox(QStringLiteral("shared")), &first);
    QCoro::Task<void> b = BoxTest::storeResult(_database->openBox(QStringLiteral("SHARED")), &second);
    QVERIFY(QTest::qWaitFor([&] { return first && second; }, 10000));
    // Two separate openings would have collided on the lock.
    QVERIFY2(first->ok(), qPrintable(first->error()));
    QVERIFY2(second->ok(), qPrintable(second->error()));
    // Both results are handles to one box: what is written through the first is read through the
    // second.
    QVERIFY(await(first->value().put(QStringLiteral("b"), BoxValue::integer(1))).ok());
    QCOMPARE(contents(second->value()), QStringLiteral(R"(a="hi" b=1)"));
    QVERIFY(_database->isBoxOpen(QStringLiteral("Shared")));
}

void TestBox::lockAndFileModes()
{
    {
        Box fresh = BoxTest::open(*_database, QStringLiteral("fresh"));
        QCOMPARE(permissionsOf(path(QStringLiteral("fresh.lock"))), ownerOnly());
        QCOMPARE(permissionsOf(path(QStringLiteral("fresh.hive"))), ownerOnly());
    }

    const QString lock = path(QStringLiteral("locked.lock"));
    // A lock file by itself does not block an opening; what counts is whether someone holds the
    // lock. The opening takes over the old file and empties it.
    BoxTest::writeFile(lock, "left over by a crash");
    Box box = BoxTest::open(*_database, QStringLiteral("Locked"));
    QVERIFY(QFile::exists(lock));
    QCOMPARE(QFileInfo(lock).size(), 0);

    // Another opener of the same files fails at once, without touching them.
    BoxDatabase other(_dir->path());
    const Result<Box> second = await(other.openBox(QStringLiteral("locked")));
    QVERIFY(!second.ok());
    QCOMPARE(second.error(), QStringLiteral("The box \"locked\" is already open in another process."));
    QVERIFY(QFile::exists(lock));

    await(box.close());
    QVERIFY(!QFile::exists(lock));
    const Result<Box> afterClose = await(other.openBox(QStringLiteral("locked")));
    QVERIFY2(afterClose.ok(), qPrintable(afterClose.error()));
}

void TestBox::failedAppendLeavesNoTrace()
{
    const QString file = path(QStringLiteral("full.hive"));
    Box box = BoxTest::open(*_database, QStringLiteral("full"));
    QVERIFY(await(box.put(QStringLiteral("a"), text("hi"))).ok());
    const qint64 size = QFileInfo(file).size();

    // The file may grow by 100 bytes: the batch is cut short inside its second frame.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved;
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    // Lowering just the soft limit allows it to be raised again afterwards. The file has 18 bytes,
    // so the limit is 118. A frame with 60 characters takes 4 + 3 + 5 + 60 + 4 = 76 bytes: the
    // first ends at 94, the second would end at 170.
    limited.rlim_cur = rlim_t(size + 100);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const BoxValue sixty = BoxValue::text(QString(60, QLatin1Char('x')));
    const Status batch =
        await(box.putAll({{QStringLiteral("a"), sixty}, {QStringLiteral("b"), sixty}, {QStringLiteral("c"), sixty}}));
    const Status single = await(box.put(QStringLiteral("d"), BoxValue::text(QString(200, QLatin1Char('y')))));
    // The limit holds for the whole process, so it is lifted before the checks on the writes,
    // which return from the function when they fail.
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &saved), 0);
    std::signal(SIGXFSZ, previous);

    QVERIFY(!batch.ok());
    QVERIFY2(batch.error().startsWith(QLatin1String("Could not write to the box file: ")), qPrintable(batch.error()));
    QVERIFY(!single.ok());
    // The batch's first frame fitted in whole, yet "a" keeps its old value: a batch that fails is
    // undone completely, in memory as on disk.
    QCOMPARE(contents(box), QStringLiteral(R"(a="hi")"));
    QCOMPARE(box.obsoleteFrames(), quint64(0));
    QCOMPARE(QFileInfo(file).size(), size);

    // The next write lands where the failed one began; nothing of it comes back.
    QVERIFY(await(box.put(QStringLiteral("e"), BoxValue::integer(1))).ok());
    restart(box);
    QCOMPARE(contents(BoxTest::open(*_database, QStringLiteral("full"))), QStringLiteral(R"(a="hi" e=1)"));
}

void TestBox::longKeyIsRefused()
{
    const QString file = path(QStringLiteral("keys.hive"));
    Box box = BoxTest::open(*_database, QStringLiteral("keys"));
    // 255 is the largest length that one byte can hold, so this key is the longest that fits.
    const QString longest(255, QLatin1Char('k'));
    QVERIFY(await(box.put(longest, BoxValue::integer(1))).ok());
    const qint64 size = QFileInfo(file).size();

    const Status refused = await(box.put(QString(256, QLatin1Char('k')), BoxValue::integer(2)));
    QCOMPARE(refused.error(), QStringLiteral("A text key of 256 bytes cannot be stored; keys hold at most 255 bytes."));
    // One bad key refuses the whole batch.
    const Status batch =
        await(box.putAll({{QStringLiteral("fine"), BoxValue::integer(3)}, {QString(86, QChar(0x20AC)), BoxValue()}}));
    QCOMPARE(batch.error(), QStringLiteral("A text key of 258 bytes cannot be stored; keys hold at most 255 bytes."));
    QCOMPARE(QFileInfo(file).size(), size);
    QCOMPARE(box.keys(), QList<BoxKey>{longest});

    restart(box);
    QCOMPARE(BoxTest::open(*_database, QStringLiteral("keys")).get(longest),
             std::optional<BoxValue>(BoxValue::integer(1)));
}

void TestBox::clearCloseAndDelete()
{
    const QString file = path(QStringLiteral("life.hive"));
    Box box = BoxTest::open(*_database, QStringLiteral("life"));
    QVERIFY(await(box.putAll(integerEntries(3, 1))).ok());
    QVERIFY(await(box.put(0u, BoxValue::integer(2))).ok());

    // The result counts the entries removed, not the frames: four frames were written for three
    // keys.
    const Result<qsizetype> cleared = await(box.clear());
    QCOMPARE(cleared.value(), 3);
    QCOMPARE(QFileInfo(file).size(), 0);
    QCOMPARE(box.size(), 0);
    QCOMPARE(box.obsoleteFrames(), quint64(0));
    QVERIFY(await(box.put(QStringLiteral("after"), BoxValue::integer(1))).ok());
    // 4 bytes of length, 7 for the five-letter key, 9 for the value and 4 of checksum make 24, so
    // the frame starts at 0 in the emptied file.
    QCOMPARE(QFileInfo(file).size(), 24);

    await(box.close());
    QVERIFY(!box.isOpen());
    QVERIFY(!_database->isBoxOpen(QStringLiteral("life")));
    // After closing, reads answer as if the box were empty, while writes and clear() return an
    // error.
    QCOMPARE(box.size(), 0);
    QCOMPARE(box.get(QStringLiteral("after")), std::nullopt);
    QCOMPARE(await(box.put(QStringLiteral("x"), BoxValue())).error(), QStringLiteral("Box has already been closed."));
    QCOMPARE(await(box.clear()).error(), QStringLiteral("Box has already been closed."));

    Box reopened = BoxTest::open(*_database, QStringLiteral("life"));
    QCOMPARE(contents(reopened), QStringLiteral("after=1"));
    // Deleting also closes the box and removes the lock file with the data. Opening the name again
    // then starts an empty box.
    QVERIFY(await(reopened.deleteFromDisk()).ok());
    QVERIFY(!reopened.isOpen());
    QVERIFY(!QFile::exists(file));
    QVERIFY(!QFile::exists(path(QStringLiteral("life.lock"))));
    QCOMPARE(BoxTest::open(*_database, QStringLiteral("life")).size(), 0);
}

// Runs the tests under a QCoreApplication, which provides the event loop without needing a
// display.
QTEST_GUILESS_MAIN(TestBox)
#include "test_box.moc"
