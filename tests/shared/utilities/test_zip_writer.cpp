// The ZIP writer, read back with libzip and, where installed, the system unzip.
#include "shared/utilities/zip_writer.h"
#include "support/test_support.h"
#include "support/zip_reader.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/time.h>

namespace {

// Describes a file to create on disk and, later, what its archive entry must match. The mode holds
// permission bits only; the checks add the file type.
struct SourceFile {
    QString name;
    QByteArray content;
    mode_t mode = 0600;
    qint64 mtime = 0;
};
using SourceFiles = QList<SourceFile>;

// An odd second, which the MS-DOS time cannot hold exactly.
qint64 someTime(int hoursLater)
{
    // Built in local time. The offset lets files lie whole hours apart, so an entry that got
    // another file's time would be noticed, and the second stays odd.
    return QDateTime(QDate(2025, 11, 3), QTime(14, 27, 33)).toSecsSinceEpoch() + hoursLater * 3600;
}

// The seed is fixed, so every run gets the same bytes and a failure can be repeated.
QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(20251103);
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

// Returns type and permission bits together, or 0 if the file cannot be examined. An existing file
// has a type bit set, so 0 cannot be mistaken for a real mode.
quint32 modeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? quint32(info.st_mode) : 0;
}

// Returns 0 on failure, which no file in the tables uses as its time.
qint64 mtimeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? qint64(info.st_mtime) : 0;
}

bool setMtime(const QString &path, qint64 mtime)
{
    // The first element sets the access time, the second the modification time.
    const struct timeval times[2] = {{time_t(mtime), 0}, {time_t(mtime), 0}};
    return ::utimes(QFile::encodeName(path).constData(), times) == 0;
}

// Writes the files into the folder; their paths, in order.
QStringList make(const QString &folder, const SourceFiles &files)
{
    QStringList paths;
    for (const SourceFile &file : files) {
        const QString path = folder + QLatin1Char('/') + file.name;
        QFile out(path);
        // A short write counts as a failure too. Any failure gives an empty list, which the
        // callers that check the result can tell from success.
        if (!out.open(QIODevice::WriteOnly) || out.write(file.content) != file.content.size())
            return {};
        // Closed before the time is set, because buffered bytes written out later would move the
        // modification time to now.
        out.close();
        // The mode is set explicitly because the one given at creation depends on the process's
        // umask.
        if (::chmod(QFile::encodeName(path).constData(), file.mode) != 0 || !setMtime(path, file.mtime))
            return {};
        paths.append(path);
    }
    return paths;
}

// The names are deliberately not in alphabetical order, so a writer that sorted its entries would
// fail. Contents, modes and times all differ, which exposes any mix-up between entries.
SourceFiles several()
{
    return {{QStringLiteral("2025-11-03_2.txt"), "third\n", 0640, someTime(0)},
            {QStringLiteral("2025-11-01_1.txt"), "first\n", 0600, someTime(1)},
            {QStringLiteral("2025-11-02_1.txt"), "second\n", 0644, someTime(2)}};
}

} // namespace

// QTest needs the type declared to Qt's meta-type system before it can be a data column.
Q_DECLARE_METATYPE(SourceFiles)

class TestZipWriter : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void entriesReadBackAsWritten_data();
    void entriesReadBackAsWritten();
    void earlierArchiveIsReplacedOwnerOnly();
    void failuresLeaveNothingBehind_data();
    void failuresLeaveNothingBehind();
    void failureKeepsTheEarlierArchive();
    void systemUnzipExtractsTheArchive();

private:
    // The archive lies in the same folder as its source files, so no test may name a source
    // out.zip.
    QString archivePath() const { return _dir->path() + QStringLiteral("/out.zip"); }

    // A fresh folder for every test and every data row, since QTest calls init() and cleanup()
    // around each. Resetting it removes the folder and its contents.
    std::unique_ptr<QTemporaryDir> _dir;
};

void TestZipWriter::init()
{
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
}

void TestZipWriter::cleanup()
{
    _dir.reset();
}

void TestZipWriter::entriesReadBackAsWritten_data()
{
    QTest::addColumn<SourceFiles>("files");
    QTest::addColumn<bool>("compressible");
    QTest::newRow("one small file") << SourceFiles{{QStringLiteral("a.txt"), "hello\n", 0600, someTime(0)}} << false;
    QTest::newRow("several files, in the given order") << several() << false;
    // An entry without data still takes up a place in the archive; a wrong offset after it would
    // spoil c.txt.
    QTest::newRow("an empty file between others") << SourceFiles{{QStringLiteral("a.txt"), "before", 0600, someTime(0)},
                                                                 {QStringLiteral("empty.txt"), "", 0644, someTime(1)},
                                                                 {QStringLiteral("c.txt"), "after", 0600, someTime(2)}}
                                                  << false;
    // Larger than a read chunk and larger once compressed: the output loop runs more than once.
    QTest::newRow("incompressible bytes over several chunks")
        << SourceFiles{{QStringLiteral("noise.bin"), randomBytes(300 * 1024 + 17), 0600, someTime(0)}} << false;
    // The line has 24 bytes, so the file has 2400000. This is the one row that also checks the
    // size of the archive.
    QTest::newRow("a long, well compressed log")
        << SourceFiles{{QStringLiteral("long.txt"), QByteArray("12:00:01 INFO sync done\n").repeated(100000), 0600,
                        someTime(0)}}
        << true;
    QTest::newRow("non-ASCII name") << SourceFiles{{QStringLiteral("журнал_Grüße_日志.txt"), "unicode\n", 0600,
                                                    someTime(0)}}
                                    << false;
    QTest::newRow("executable mode") << SourceFiles{{QStringLiteral("run.sh"), "#!/bin/sh\n", 0750, someTime(0)}}
                                     << false;
    // One year after the epoch, the start of 1971 in UTC. The MS-DOS field cannot express it, so
    // only the exact time is compared for this row.
    QTest::newRow("time before 1980") << SourceFiles{{QStringLiteral("old.txt"), "old", 0600, 86400 * 365}} << false;
}

void TestZipWriter::entriesReadBackAsWritten()
{
    QFETCH(SourceFiles, files);
    QFETCH(bool, compressible);
    const QStringList paths = make(_dir->path(), files);
    // make() returns an empty list on failure, so this stops the test before it blames the writer
    // for missing input.
    QCOMPARE(paths.size(), files.size());

    const Status written = writeZip(archivePath(), paths);
    QVERIFY2(written, qPrintable(written.error()));
    // The archive is readable by its owner alone, whatever the modes of the files in it, some of
    // which others may read.
    QCOMPARE(modeOf(archivePath()) & 0777, 0600u);

    const ZipContents archive = readZip(readFile(archivePath()));
    QCOMPARE(archive.error, QString());
    QCOMPARE(archive.entries.size(), files.size());
    for (qsizetype at = 0; at < files.size(); ++at) {
        const SourceFile &file = files[at];
        const ZipEntry &entry = archive.entries[at];
        QCOMPARE(entry.name, file.name);
        QCOMPARE(entry.content, file.content);
        // Expected of every entry, the empty file and the incompressible one included, so the
        // method does not depend on the content.
        QCOMPARE(entry.method, quint16(8));
        QCOMPARE(entry.system, quint8(3));
        // The stored mode carries the regular file type as well as the permissions, just as stat()
        // reports it.
        QCOMPARE(entry.mode, quint32(S_IFREG | file.mode));
        // A second, separate record of the time that must be present and correct to the second,
        // unlike the MS-DOS one checked next.
        QCOMPARE(entry.exactMtime, std::optional<qint64>(file.mtime));
        // The MS-DOS time starts in 1980 and keeps even seconds.
        if (file.mtime >= QDateTime(QDate(1980, 1, 2), QTime(0, 0)).toSecsSinceEpoch()) {
            // For 14:27:33 the field holds 14:27:32, so the difference is 1; an even second gives
            // 0. A negative value would mean the writer had rounded up into the future.
            const qint64 late = file.mtime - entry.mtime;
            QVERIFY2(late >= 0 && late <= 1, qPrintable(QString::number(late)));
        }
    }
    // With 2400000 bytes of log the whole archive, headers included, has to stay below 120000.
    if (compressible)
        QVERIFY(QFileInfo(archivePath()).size() < files[0].content.size() / 20);
}

void TestZipWriter::earlierArchiveIsReplacedOwnerOnly()
{
    QFile stale(archivePath());
    QVERIFY(stale.open(QIODevice::WriteOnly));
    // 5100 bytes, far more than the new archive needs. Were the file overwritten in place without
    // being cut, the old tail would stay behind the new data.
    stale.write(QByteArray("an earlier, longer archive that is not a ZIP at all").repeated(100));
    stale.close();
    // Readable by everyone at first, so the check below shows that the new archive does not take
    // over the old permissions.
    QCOMPARE(::chmod(QFile::encodeName(archivePath()).constData(), 0644), 0);

    const SourceFiles files = several();
    QVERIFY(writeZip(archivePath(), make(_dir->path(), files)));

    QCOMPARE(modeOf(archivePath()) & 0777, 0600u);
    const ZipContents archive = readZip(readFile(archivePath()));
    QCOMPARE(archive.error, QString());
    QCOMPARE(archive.entries.size(), files.size());
    QCOMPARE(archive.entries[2].content, files[2].content);
}

void TestZipWriter::failuresLeaveNothingBehind_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("archive");
    // The %1 stands for the temporary folder, whose path is known only when the row runs; the test
    // fills it in.
    QTest::addColumn<QString>("error");
    const QString out = QStringLiteral("out.zip");
    QTest::newRow("no files") << QStringList() << out << QStringLiteral("no files for %1/out.zip");
    QTest::newRow("missing file") << QStringList{QStringLiteral("a.txt"), QStringLiteral("gone.txt")} << out
                                  << QStringLiteral("cannot read %1/gone.txt");
    QTest::newRow("directory") << QStringList{QStringLiteral("a.txt"), QStringLiteral("folder")} << out
                               << QStringLiteral("cannot read %1/folder");
    // Opening a pipe for reading would wait for a writer.
    QTest::newRow("named pipe") << QStringList{QStringLiteral("pipe")} << out << QStringLiteral("cannot read %1/pipe");
    // The entry count is a 16-bit field that ends at 65535, and this is one more. The same path is
    // repeated, so a single real file is enough.
    QTest::newRow("more entries than the count holds")
        << QStringList(65536, QStringLiteral("a.txt")) << out << QStringLiteral("too many files for %1/out.zip");
    // Sparse: takes no space, and is refused before a byte is read.
    QTest::newRow("file of 4 GiB less a byte") << QStringList{QStringLiteral("a.txt"), QStringLiteral("huge.bin")}
                                               << out << QStringLiteral("%1/huge.bin is too large for a ZIP archive");
    // The writer does not create missing folders; the caller has to do that.
    QTest::newRow("missing folder for the archive")
        << QStringList{QStringLiteral("a.txt")} << QStringLiteral("nowhere/out.zip")
        << QStringLiteral("cannot create %1/nowhere/out.zip");
}

void TestZipWriter::failuresLeaveNothingBehind()
{
    QFETCH(QStringList, files);
    QFETCH(QString, archive);
    QFETCH(QString, error);
    const QString folder = _dir->path();
    // Every row gets the same folder with a file, a subfolder, a pipe and a huge file, and picks
    // from it by name. The missing names gone.txt and nowhere are never created.
    QVERIFY(!make(folder, {{QStringLiteral("a.txt"), "a", 0600, someTime(0)}}).isEmpty());
    QVERIFY(QDir(folder).mkdir(QStringLiteral("folder")));
    QCOMPARE(::mkfifo(QFile::encodeName(folder + QStringLiteral("/pipe")).constData(), 0600), 0);
    QFile huge(folder + QStringLiteral("/huge.bin"));
    QVERIFY(huge.open(QIODevice::WriteOnly));
    // The size is 4294967295 bytes, the largest value of a 32-bit field, which ZIP reserves as a
    // marker for its 64-bit extension.
    QVERIFY(huge.resize(qint64(0xFFFFFFFFu)));
    huge.close();
    // Taken after all the preparation and just before the call. Hidden entries are listed so that
    // a temporary file with a leading dot would show up as well.
    const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    QStringList paths;
    for (const QString &file : files)
        paths.append(folder + QLatin1Char('/') + file);
    const Status written = writeZip(folder + QLatin1Char('/') + archive, paths);

    QVERIFY(!written);
    // Only the start is compared, which leaves room for a reason from the system after the path.
    QVERIFY2(written.error().startsWith(error.arg(folder)), qPrintable(written.error()));
    // No archive, and no temporary file beside it.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

void TestZipWriter::failureKeepsTheEarlierArchive()
{
    const QStringList paths = make(_dir->path(), several());
    QVERIFY(writeZip(archivePath(), paths));
    const QByteArray earlier = readFile(archivePath());

    // Three good files come before the missing one, so the failure may strike when entries have
    // already been written. The earlier archive must still survive byte for byte, which rules out
    // writing over it directly.
    QVERIFY(!writeZip(archivePath(), paths + QStringList{_dir->path() + QStringLiteral("/gone.txt")}));
    QCOMPARE(readFile(archivePath()), earlier);
}

void TestZipWriter::systemUnzipExtractsTheArchive()
{
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    // The test depends on a tool of the machine, so it is skipped instead of failing where the
    // tool is absent.
    if (unzip.isEmpty())
        QSKIP("unzip is not installed");
    SourceFiles files = several();
    // Adds a name beyond ASCII and bytes that do not compress, so a foreign reader meets these
    // cases too.
    files.append({QStringLiteral("журнал.txt"), randomBytes(70 * 1024), 0600, someTime(3)});
    files.append({QStringLiteral("empty.txt"), "", 0644, someTime(4)});
    QVERIFY(writeZip(archivePath(), make(_dir->path(), files)));

    QProcess test;
    // The t option checks every entry without extracting it. The tool exits with 1 for mere
    // warnings, so demanding 0 rejects an archive it only tolerates.
    test.start(unzip, {QStringLiteral("-tq"), archivePath()});
    QVERIFY(test.waitForFinished());
    QVERIFY2(test.exitCode() == 0, test.readAll().constData());

    const QString target = _dir->path() + QStringLiteral("/extracted");
    QProcess extract;
    // Extracted into a folder of its own, because the sources still lie in the temporary folder
    // and unzip would stop to ask before overwriting them.
    extract.start(unzip, {QStringLiteral("-q"), archivePath(), QStringLiteral("-d"), target});
    QVERIFY(extract.waitForFinished());
    QVERIFY2(extract.exitCode() == 0, extract.readAll().constData());
    for (const SourceFile &file : files) {
        const QString path = target + QLatin1Char('/') + file.name;
        QCOMPARE(readFile(path), file.content);
        // The times have odd seconds, so they match only if unzip used the exact time and not the
        // MS-DOS one.
        QCOMPARE(mtimeOf(path), file.mtime);
        QCOMPARE(modeOf(path), quint32(S_IFREG | file.mode));
    }
}

QTEST_GUILESS_MAIN(TestZipWriter)
#include "test_zip_writer.moc"
