#pragma once

#include <QtGlobal>

// CRC-32 of the box frames: the IEEE 802.3 polynomial in reflected form,
// initial value all ones, result complemented.
namespace BoxCrc {

quint32 checksum(const char *data, qsizetype size);

// The table-driven form that checksum() uses on short input and on processors
// without carry-less multiplication; the tests compare the two.
quint32 checksumPortable(const char *data, qsizetype size);

} // namespace BoxCrc
