/*
 * Packs files into a ZIP archive with zlib and QSaveFile. writeZip opens an ArchiveWriter, adds
 * the files one by one and finishes; the first error ends the run before the commit. For each
 * file, add writes a header, the compressed data and then the header again, and remembers the
 * entry. finish turns the remembered entries into the central directory and the end record, which
 * must come last. Numbers go out low byte first through put16 and put32.
 */
#include "shared/utilities/zip_writer.h"

#include "shared/local/box_files.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <zlib.h>

namespace {

constexpr qsizetype chunkSize = 64 * 1024;
// All-ones in a 32-bit size or offset field, and more entries than a 16-bit
// count holds, would call for the 64-bit extension this writer does not write.
constexpr quint64 sizeLimit = 0xFFFFFFFFu;
constexpr qsizetype entryLimit = 0xFFFF;
constexpr quint16 versionNeeded = 20; // deflate
// The high byte 3 names Unix as the host system, which tells readers to look for a Unix file mode
// in the external attributes.
constexpr quint16 madeByUnix = (3 << 8) | versionNeeded;
// Bit 11 declares the names to be UTF-8, which holds because add encodes them with toUtf8.
constexpr quint16 utf8Names = 1 << 11;
constexpr quint16 deflated = 8;
constexpr quint16 timestampTag = 0x5455;
constexpr quint8 timestampHasMtime = 1;

// The comparison is strict: 4294967294 is the largest value accepted, and the all-ones value is
// refused.
bool fits(quint64 value)
{
    return value < sizeLimit;
}

struct Entry {
    QByteArray name;
    quint32 crc = 0;
    quint64 compressedSize = 0;
    quint64 size = 0;
    quint64 offset = 0;
    qint64 mtime = 0;
    quint32 mode = 0;
};

void put16(QByteArray &out, quint16 value)
{
    out.append(char(value & 0xFF));
    out.append(char(value >> 8));
}

void put32(QByteArray &out, quint32 value)
{
    put16(out, quint16(value & 0xFFFF));
    put16(out, quint16(value >> 16));
}

// MS-DOS local date and time, in 2 s steps, held to the years it can express.
std::pair<quint16, quint16> dosDateTime(qint64 mtime)
{
    const time_t seconds = time_t(mtime);
    struct tm local {};
    localtime_r(&seconds, &local);
    // Years before 1980 become 1 January 1980 at midnight; years after 2107 become 31 December
    // 2107, 23:59:58.
    if (local.tm_year < 80)
        return {(1 << 5) | 1, 0};
    if (local.tm_year > 207)
        return {quint16((127 << 9) | (12 << 5) | 31), quint16((23 << 11) | (59 << 5) | 29)};
    // For 5 March 2024, 14:30:11 local time, the date is (44 << 9) | (3 << 5) | 5 = 22629 and the
    // time is (14 << 11) | (30 << 5) | 5 = 29637; the odd second is lost, so it reads back as
    // 14:30:10.
    const auto date = quint16(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    const auto time = quint16((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    return {date, time};
}

// The extended-timestamp extra field with the modification time alone, the
// same in both headers.
QByteArray timestampField(qint64 mtime)
{
    // The field holds a signed 32-bit count of seconds, so times past January 2038 are held at the
    // maximum instead of wrapping round to negative ones.
    const qint64 held =
        std::clamp<qint64>(mtime, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    QByteArray field;
    put16(field, timestampTag);
    // Five bytes follow: one for the flags and four for the time.
    put16(field, 5);
    field.append(char(timestampHasMtime));
    put32(field, quint32(qint32(held)));
    return field;
}

// What the local and the central header share, from "version needed" to the
// extra field's length.
void putCommon(QByteArray &out, const Entry &entry, const QByteArray &extra)
{
    const auto [date, time] = dosDateTime(entry.mtime);
    put16(out, versionNeeded);
    put16(out, utf8Names);
    put16(out, deflated);
    put16(out, time);
    put16(out, date);
    put32(out, entry.crc);
    put32(out, quint32(entry.compressedSize));
    put32(out, quint32(entry.size));
    put16(out, quint16(entry.name.size()));
    put16(out, quint16(extra.size()));
}

// The length depends only on the name and the fixed-size extra field, not on the sizes or the CRC.
// That lets add write the header a second time over the first without touching the data behind it.
QByteArray localHeader(const Entry &entry)
{
    const QByteArray extra = timestampField(entry.mtime);
    QByteArray out;
    put32(out, 0x04034b50);
    putCommon(out, entry, extra);
    return out + entry.name + extra;
}

QByteArray centralHeader(const Entry &entry)
{
    const QByteArray extra = timestampField(entry.mtime);
    QByteArray out;
    put32(out, 0x02014b50);
    put16(out, madeByUnix);
    putCommon(out, entry, extra);
    put16(out, 0); // comment length
    put16(out, 0); // disk number
    put16(out, 0); // internal attributes
    // The Unix mode belongs in the upper 16 bits: a regular file with mode 0100644 (0x81A4) gives
    // 0x81A40000.
    put32(out, entry.mode << 16);
    put32(out, quint32(entry.offset));
    return out + entry.name + extra;
}

QByteArray endOfCentralDirectory(qsizetype entries, quint64 size, quint64 offset)
{
    QByteArray out;
    put32(out, 0x06054b50);
    put16(out, 0); // this disk
    put16(out, 0); // disk of the directory
    // The count appears twice, once for this disk and once for the whole archive; with a single
    // disk the two are equal.
    put16(out, quint16(entries));
    put16(out, quint16(entries));
    put32(out, quint32(size));
    put32(out, quint32(offset));
    put16(out, 0); // comment length
    return out;
}

class Deflater {
public:
    // Negative window bits make zlib produce a raw deflate stream without its own header and
    // checksum, as ZIP entries require.
    Deflater() { _ok = deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK; }
    Deflater(const Deflater &) = delete;
    Deflater &operator=(const Deflater &) = delete;
    ~Deflater()
    {
        if (_ok)
            deflateEnd(&stream);
    }

    bool ok() const { return _ok; }
    // Zeroed before the constructor body runs, because deflateInit2 reads the allocator pointers;
    // null ones select zlib's own allocator.
    z_stream stream{};

private:
    bool _ok = false;
};

class ArchiveWriter {
public:
    explicit ArchiveWriter(const QString &archivePath) : _path(archivePath), _out(archivePath) {}

    Status open()
    {
        if (!_out.open(QIODevice::WriteOnly))
            return Error{QStringLiteral("cannot create %1: %2").arg(_path, _out.errorString())};
        // Done before any content is written, so file data never sits in the temporary file under
        // wider permissions.
        if (!_out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return Error{QStringLiteral("cannot protect %1").arg(_path)};
        return {};
    }

    Status add(const QString &path)
    {
        // Non-blocking so that a FIFO does not stall the open; regular files ignore it.
        const BoxFiles::Descriptor input(
            ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        struct stat info {};
        if (!input.isValid() || ::fstat(input.get(), &info) != 0 || !S_ISREG(info.st_mode))
            return Error{QStringLiteral("cannot read %1").arg(path)};
        // Refuses a large file before reading it. deflateInto counts the bytes again, since the
        // file can grow in the meantime.
        if (!fits(quint64(info.st_size)))
            return tooLarge(path);

        Entry entry;
        entry.name = QFileInfo(path).fileName().toUtf8();
        entry.mtime = qint64(info.st_mtime);
        entry.mode = quint32(info.st_mode);
        entry.offset = quint64(_out.pos());
        if (!fits(entry.offset))
            return archiveTooLarge();
        // The header goes out with zero sizes and CRC and is written again once the
        // data is in: the temporary file can seek, and headers with their real
        // values suit readers that walk the local headers without a descriptor.
        if (!write(localHeader(entry)))
            return cannotWrite();
        if (Status streamed = deflateInto(input.get(), entry, path); !streamed)
            return streamed;
        // The end is kept so that the position can return there after the header is rewritten;
        // otherwise the next entry would overwrite this one's data.
        const qint64 end = _out.pos();
        if (!_out.seek(qint64(entry.offset)) || !write(localHeader(entry)) || !_out.seek(end))
            return cannotWrite();
        // Appended only once data and final header are written, so the directory lists complete
        // entries alone.
        _entries.append(entry);
        return {};
    }

    Status finish()
    {
        const auto offset = quint64(_out.pos());
        QByteArray directory;
        for (const Entry &entry : _entries)
            directory += centralHeader(entry);
        // Both the start of the directory and its end must fit; the small end record after it is
        // not counted.
        if (!fits(offset) || !fits(offset + quint64(directory.size())))
            return archiveTooLarge();
        if (!write(directory + endOfCentralDirectory(_entries.size(), quint64(directory.size()), offset)))
            return cannotWrite();
        if (!_out.commit())
            return cannotWrite();
        return {};
    }

private:
    Status deflateInto(int fd, Entry &entry, const QString &path)
    {
        Deflater deflater;
        if (!deflater.ok())
            return Error{QStringLiteral("cannot compress %1").arg(path)};
        z_stream &stream = deflater.stream;
        QByteArray input(chunkSize, Qt::Uninitialized);
        QByteArray output(chunkSize, Qt::Uninitialized);
        uLong crc = crc32(0, nullptr, 0);
        int flush = Z_NO_FLUSH;
        // An empty read switches to Z_FINISH, and the body then runs one last time without input
        // to flush what zlib still holds. An empty file takes this path at once and still gets a
        // valid deflate stream.
        while (flush != Z_FINISH) {
            const ssize_t got = ::read(fd, input.data(), size_t(input.size()));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return Error{QStringLiteral("cannot read %1").arg(path)};
            crc = crc32(crc, reinterpret_cast<const Bytef *>(input.constData()), uInt(got));
            entry.size += quint64(got);
            if (!fits(entry.size))
                return tooLarge(path);
            flush = got == 0 ? Z_FINISH : Z_NO_FLUSH;
            stream.next_in = reinterpret_cast<Bytef *>(input.data());
            stream.avail_in = uInt(got);
            // A completely filled output buffer may mean that more is waiting, so deflate is
            // called again until it leaves room. If nothing was left after all, that call reports
            // Z_BUF_ERROR, which is harmless here; hence only Z_STREAM_ERROR counts as failure.
            do {
                stream.next_out = reinterpret_cast<Bytef *>(output.data());
                stream.avail_out = uInt(output.size());
                if (deflate(&stream, flush) == Z_STREAM_ERROR)
                    return Error{QStringLiteral("cannot compress %1").arg(path)};
                const qint64 produced = output.size() - qint64(stream.avail_out);
                entry.compressedSize += quint64(produced);
                if (!fits(entry.compressedSize))
                    return tooLarge(path);
                if (!write(output.constData(), produced))
                    return cannotWrite();
            } while (stream.avail_out == 0);
        }
        entry.crc = quint32(crc);
        return {};
    }

    // A short write counts as a failure too.
    bool write(const char *data, qint64 size) { return _out.write(data, size) == size; }
    bool write(const QByteArray &bytes) { return write(bytes.constData(), bytes.size()); }

    Error cannotWrite() const { return Error{QStringLiteral("cannot write %1: %2").arg(_path, _out.errorString())}; }

    Error archiveTooLarge() const
    {
        return Error{QStringLiteral("%1 would be too large for a ZIP archive").arg(_path)};
    }

    static Error tooLarge(const QString &path)
    {
        return Error{QStringLiteral("%1 is too large for a ZIP archive").arg(path)};
    }

    QString _path;
    QSaveFile _out;
    QList<Entry> _entries;
};

} // namespace

Status writeZip(const QString &archivePath, const QStringList &files)
{
    if (files.isEmpty())
        return Error{QStringLiteral("no files for %1").arg(archivePath)};
    // Exactly 65535 files still pass.
    if (files.size() > entryLimit)
        return Error{QStringLiteral("too many files for %1").arg(archivePath)};
    // Everything goes to a temporary file beside the archive, which replaces it
    // only once complete; a failure leaves the path as it was.
    ArchiveWriter writer(archivePath);
    if (Status opened = writer.open(); !opened)
        return opened;
    for (const QString &path : files)
        if (Status added = writer.add(path); !added)
            return added;
    return writer.finish();
}
