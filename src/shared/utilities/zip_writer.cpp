#include "shared/utilities/zip_writer.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <zip.h>

namespace {

QString zipError(zip_t *archive)
{
    return QString::fromUtf8(zip_strerror(archive));
}

Error failed(zip_t *archive, const QString &what)
{
    Error error{what + QStringLiteral(": ") + zipError(archive)};
    zip_discard(archive);
    return error;
}

} // namespace

Status writeZip(const QString &archivePath, const QStringList &files)
{
    if (files.isEmpty())
        return Error{QStringLiteral("no files for %1").arg(archivePath)};
    if (QFileInfo::exists(archivePath) && !QFile::remove(archivePath))
        return Error{QStringLiteral("cannot replace %1").arg(archivePath)};

    int code = 0;
    const QByteArray archiveName = QFile::encodeName(archivePath);
    zip_t *archive = zip_open(archiveName.constData(), ZIP_CREATE | ZIP_EXCL, &code);
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString message = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        return Error{QStringLiteral("cannot create %1: %2").arg(archivePath, message)};
    }

    for (const QString &path : files) {
        const QByteArray name = QFile::encodeName(path);
        struct stat info {};
        if (::stat(name.constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
            zip_discard(archive);
            return Error{QStringLiteral("cannot read %1").arg(path)};
        }
        zip_source_t *source = zip_source_file(archive, name.constData(), 0, -1);
        if (!source)
            return failed(archive, QStringLiteral("cannot read %1").arg(path));
        const QByteArray entry = QFileInfo(path).fileName().toUtf8();
        const zip_int64_t index = zip_file_add(archive, entry.constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            return failed(archive, QStringLiteral("cannot add %1").arg(path));
        }
        const auto at = zip_uint64_t(index);
        // The mode goes to the upper half of the external attributes, as unzip reads it.
        if (zip_file_set_mtime(archive, at, info.st_mtime, 0) != 0 ||
            zip_file_set_external_attributes(archive, at, 0, ZIP_OPSYS_UNIX, zip_uint32_t(info.st_mode) << 16) != 0 ||
            zip_set_file_compression(archive, at, ZIP_CM_DEFLATE, 0) != 0)
            return failed(archive, QStringLiteral("cannot describe %1").arg(path));
    }

    if (zip_close(archive) != 0)
        return failed(archive, QStringLiteral("cannot write %1").arg(archivePath));
    if (!QFile::setPermissions(archivePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return Error{QStringLiteral("cannot protect %1").arg(archivePath)};
    return {};
}
