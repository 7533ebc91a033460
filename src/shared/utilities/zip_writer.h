#pragma once

#include "shared/utilities/result.h"

#include <QString>
#include <QStringList>

// Writes a ZIP archive holding each file (at least one), in the given order, as one entry
// named with the file's own name and carrying its last-modified time and file
// mode. An earlier file at the archive's path is replaced; the archive is
// complete (and owner-only) when this returns with success; on failure the
// path is left as it was. More than 65535 files, or a file or archive of 4 GiB
// or more, is refused (no 64-bit extension).
Status writeZip(const QString &archivePath, const QStringList &files);
