// A second process for the box tests:
//   box_test_helper write <folder>        appends the crash batches until killed,
//                                         printing "ack <n>" after each
//   box_test_helper hold <folder> <name>  opens the box, prints "holding", waits
//   box_test_helper open <folder> <name>  opens the box; exit 0, or 3 with the error
#include "shared/local/box_database.h"

#include "box_crash_batches.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

QCoro::Task<int> run(QStringList arguments)
{
    const QString mode = arguments.value(1);
    BoxDatabase database(arguments.value(2));
    const QString name = mode == QLatin1String("write") ? QString::fromLatin1(BoxCrash::boxName) : arguments.value(3);
    Result<Box> opened = co_await database.openBox(name);
    if (!opened) {
        std::printf("%s\n", qPrintable(opened.error()));
        co_return 3;
    }
    Box box = opened.value();
    if (mode == QLatin1String("open"))
        co_return 0;
    if (mode == QLatin1String("hold")) {
        std::printf("holding\n");
        std::fflush(stdout);
        std::getchar();
        co_return 0;
    }
    for (int i = 0;; ++i) {
        const BoxCrash::Batch batch = BoxCrash::batch(i);
        Status status;
        if (batch.deletions.isEmpty())
            status = co_await box.putAll(batch.puts);
        else
            status = co_await box.deleteAll(batch.deletions);
        if (!status) {
            std::printf("error %s\n", qPrintable(status.error()));
            co_return 4;
        }
        std::printf("ack %d\n", i);
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return QCoro::waitFor(run(app.arguments()));
}
