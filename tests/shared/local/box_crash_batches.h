// The batches that the crash writer appends, one write each, and the entries
// that a box holds after the first n of them.
#pragma once

#include "shared/local/box_value.h"

#include <QList>

#include <map>
#include <utility>

namespace BoxCrash {

inline constexpr auto boxName = "crash";

struct Batch {
    QList<std::pair<BoxKey, BoxValue>> puts;
    QList<BoxKey> deletions;
};

inline BoxKey slot(int i)
{
    return BoxKey(QStringLiteral("slot%1").arg(i % 5));
}

// Values of up to 150 KB, so that writes span many pages and a kill can land
// inside one; the same keys come back, so the box compacts every few batches.
inline Batch batch(int i)
{
    Batch b;
    if (i % 7 == 6) {
        b.deletions = {slot(i), slot(i + 2)};
        return b;
    }
    const int size = int((qint64(i) * 7919) % 150000) + 1;
    b.puts = {
        {QStringLiteral("counter"), BoxValue::integer(i)},
        {slot(i), BoxValue::text(QString::number(i) + QString(size, QChar(u'a' + i % 26)))},
        {QStringLiteral("marker%1").arg(i % 3),
         BoxValue::of<BoxValue::Map>(BoxValue::Map{{BoxValue::text(QStringLiteral("i")), BoxValue::integer(i)}})},
    };
    return b;
}

inline std::map<BoxKey, BoxValue> after(int count)
{
    std::map<BoxKey, BoxValue> entries;
    for (int i = 0; i < count; ++i) {
        const Batch b = batch(i);
        for (const auto &[key, value] : b.puts)
            entries.insert_or_assign(key, value);
        for (const BoxKey &key : b.deletions)
            entries.erase(key);
    }
    return entries;
}

} // namespace BoxCrash
