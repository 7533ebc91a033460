/*
 * Unpacks a zip archive held in memory into a list of entries with their content and metadata,
 * using libzip. The first entry with a problem ends the walk: it is still appended, and the
 * message is left in the error field, which stays empty on success.
 */
#include "support/zip_reader.h"

#include <zip.h>

namespace {

constexpr zip_uint16_t timestampTag = 0x5455;

// The modification time of an extended-timestamp field in the given header.
std::optional<qint64> timestamp(zip_t *archive, zip_uint64_t index, zip_flags_t header)
{
    zip_uint16_t length = 0;
    const zip_uint8_t *field = zip_file_extra_field_get_by_id(archive, index, timestampTag, 0, &length, header);
    // The field needs a flag byte and a four-byte time, hence at least 5 bytes; bit 0 of the flags
    // tells that the modification time is present.
    if (!field || length < 5 || !(field[0] & 1))
        return std::nullopt;
    // The bytes are little-endian, and the result is read as signed: FF FF FF FF becomes -1, one
    // second before 1970.
    const quint32 raw = quint32(field[1]) | quint32(field[2]) << 8 | quint32(field[3]) << 16 | quint32(field[4]) << 24;
    return qint64(qint32(raw));
}

QString readContent(zip_t *archive, zip_uint64_t index, ZipEntry &entry)
{
    zip_file_t *file = zip_fopen_index(archive, index, 0);
    if (!file)
        return QStringLiteral("cannot open ") + entry.name;
    char buffer[8192];
    zip_int64_t got = 0;
    // Reading to the end makes libzip check the CRC.
    while ((got = zip_fread(file, buffer, sizeof buffer)) > 0)
        entry.content.append(buffer, qsizetype(got));
    // The message is copied before closing, which frees the file it belongs to.
    const QString error = got < 0 ? QString::fromUtf8(zip_file_strerror(file)) : QString();
    zip_fclose(file);
    return error;
}

} // namespace

ZipContents readZip(const QByteArray &bytes)
{
    ZipContents contents;
    zip_error_t error;
    zip_error_init(&error);
    // The zero leaves ownership of the buffer with the caller; libzip reads from it directly, so
    // bytes must outlive the archive.
    zip_source_t *source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    zip_t *archive = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    if (!archive) {
        contents.error = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        // An archive that opened owns its source; after a failed open it must be freed here.
        if (source)
            zip_source_free(source);
        return contents;
    }
    zip_error_fini(&error);
    for (zip_int64_t at = 0; at < zip_get_num_entries(archive, 0) && contents.error.isEmpty(); ++at) {
        const auto index = zip_uint64_t(at);
        zip_stat_t stat;
        zip_stat_init(&stat);
        zip_stat_index(archive, index, ZIP_FL_ENC_STRICT, &stat);
        ZipEntry entry;
        entry.name = QString::fromUtf8(stat.name);
        entry.mtime = qint64(stat.mtime);
        entry.method = stat.comp_method;
        entry.exactMtime = timestamp(archive, index, ZIP_FL_CENTRAL);
        if (timestamp(archive, index, ZIP_FL_LOCAL) != entry.exactMtime)
            contents.error = QStringLiteral("the headers' timestamps differ for ") + entry.name;
        zip_uint32_t attributes = 0;
        zip_file_get_external_attributes(archive, index, 0, &entry.system, &attributes);
        // The upper 16 bits hold the Unix mode when the entry was made on Unix: 0x81A40000 gives
        // 0x81A4, octal 100644.
        entry.mode = attributes >> 16;
        if (const QString failed = readContent(archive, index, entry); !failed.isEmpty())
            contents.error = failed;
        contents.entries.append(entry);
    }
    zip_close(archive);
    return contents;
}
