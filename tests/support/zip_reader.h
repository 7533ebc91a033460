// Reads an archive back with libzip, a reader independent of the writer under test.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

struct ZipEntry {
    // Read strictly: a name not flagged as UTF-8 comes back decoded as CP437.
    QString name;
    QByteArray content;
    // The MS-DOS time of the headers, in 2 s steps.
    qint64 mtime = 0;
    // The extended-timestamp field's modification time, when the entry has one.
    std::optional<qint64> exactMtime;
    quint32 mode = 0;
    quint8 system = 0;
    quint16 method = 0;
};

struct ZipContents {
    QList<ZipEntry> entries;
    // Empty when the archive and every entry read back cleanly (headers that
    // agree, CRCs that match).
    QString error;
};

ZipContents readZip(const QByteArray &bytes);
