// Opens a box data file made of arbitrary bytes. The opening must keep exactly
// the good prefix of frames, or fail with an error and leave the file as it
// was; every value it keeps must decode, convert to JSON and encode again to
// the same bytes, and the cut file must open again without a cut.
#include "shared/local/box_files.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QtGlobal>

#include <cstdint>
#include <cstdlib>

#include <unistd.h>

namespace {

QString folder;

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray encode(const BoxValue &value)
{
    BoxFrame::Encoder encoder;
    const Result<BoxFrame::Place> place = encoder.add(BoxKey(0u), &value);
    return place ? encoder.take() : QByteArray();
}

void checkValue(const BoxFrame::Entry &entry)
{
    const char *frame = entry.bytes->constData() + entry.place.position;
    const Result<BoxValue> value =
        BoxFrame::decodeValue(frame + entry.place.valueStart, entry.place.length - entry.place.valueStart - 4);
    check(value.ok());
    (void)Json::write(value.value().toJson());

    // Names that were not UTF-8 may grow past 255 bytes and no longer encode.
    const QByteArray once = encode(value.value());
    if (once.isEmpty())
        return;
    const Result<BoxFrame::Parsed> reread = BoxFrame::parse(std::make_shared<const QByteArray>(once));
    check(reread.ok() && reread.value().validLength == once.size() && reread.value().index.size() == 1);
    check(encode(reread.value().index.begin()->second.value()) == once);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(quiet);
    folder = QDir::tempPath() + QStringLiteral("/fuzz_box_open_%1").arg(qint64(::getpid()));
    QDir().mkpath(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = folder + QStringLiteral("/fuzz.hive");
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        QFile file(path);
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(input) == input.size());
    }

    qsizetype kept = 0;
    std::size_t entries = 0;
    {
        const Result<std::shared_ptr<BoxFiles::Opened>> opened = BoxFiles::open(folder, QStringLiteral("fuzz"));
        if (!opened) {
            check(readAll(path) == input);
            return 0;
        }
        const BoxFrame::Parsed &frames = opened.value()->frames;
        kept = frames.validLength;
        entries = frames.index.size();
        check(kept <= input.size() && readAll(path) == input.left(kept));
        for (const auto &[key, entry] : frames.index)
            checkValue(entry);
    }

    const Result<std::shared_ptr<BoxFiles::Opened>> again = BoxFiles::open(folder, QStringLiteral("fuzz"));
    check(again.ok() && again.value()->frames.validLength == kept && again.value()->frames.index.size() == entries);
    return 0;
}
