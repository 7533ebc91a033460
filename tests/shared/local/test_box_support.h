// Helpers shared by the box database tests.
#pragma once

#include "shared/local/box_crc.h"
#include "shared/local/box_database.h"
#include "shared/local/box_value.h"

#include <QCoroTask>

#include <QByteArray>
#include <QFile>
#include <QTest>
#include <QtEndian>

#include <optional>

namespace BoxTest {

template <typename T> QCoro::Task<void> storeResult(QCoro::Task<T> task, std::optional<T> *out)
{
    out->emplace(co_await task);
}

// Runs the event loop until the task ends and gives its result.
template <typename T> T await(QCoro::Task<T> &&task)
{
    std::optional<T> out;
    QCoro::waitFor(storeResult(std::move(task), &out));
    return std::move(*out);
}

inline void await(QCoro::Task<void> &&task)
{
    QCoro::waitFor(std::move(task));
}

// Opens the box or fails the test.
inline Box open(BoxDatabase &database, const QString &name)
{
    Result<Box> box = await(database.openBox(name));
    if (!box)
        qFatal("could not open box %s: %s", qPrintable(name), qPrintable(box.error()));
    return box.value();
}

inline QByteArray hex(const char *spaced)
{
    return QByteArray::fromHex(QByteArray(spaced).replace(' ', ""));
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("could not write %s", qPrintable(path));
}

// A frame with a correct length and checksum around any body.
inline QByteArray frameAround(const QByteArray &body)
{
    QByteArray frame(4, Qt::Uninitialized);
    qToLittleEndian(quint32(body.size() + 8), frame.data());
    frame += body;
    const quint32 checksum = BoxCrc::checksum(frame.constData(), frame.size());
    frame.resize(frame.size() + 4);
    qToLittleEndian(checksum, frame.data() + frame.size() - 4);
    return frame;
}

inline BoxValue text(const char *utf8)
{
    return BoxValue::text(QString::fromUtf8(utf8));
}

inline BoxValue json(const char *jsonText)
{
    const auto parsed = Json::parse(std::string_view(jsonText));
    if (!parsed)
        qFatal("test input is not JSON: %s", jsonText);
    return BoxValue::fromJson(*parsed);
}

inline QByteArray jsonText(const BoxValue &value)
{
    return Json::writeBytes(value.toJson());
}

} // namespace BoxTest

// Printed by QCOMPARE on a mismatch.
inline char *toString(const BoxValue &value)
{
    return QTest::toString(BoxTest::jsonText(value));
}

inline char *toString(const BoxKey &key)
{
    return QTest::toString(key.toString());
}
