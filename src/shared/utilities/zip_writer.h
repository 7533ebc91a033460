#pragma once

#include "shared/utilities/result.h"

#include <QString>
#include <QStringList>

// Writes a ZIP archive holding each file (at least one), in the given order, as one entry
// named with the file's own name and carrying its last-modified time and file
// mode. An earlier file at the archive's path is replaced; the archive is
// complete (and owner-only) when this returns with success.
Status writeZip(const QString &archivePath, const QStringList &files);
