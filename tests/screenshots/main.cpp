// Renders every registered screen offscreen to PNG files, against the demo backend.
//   orvane-screenshots <output folder> [name filter]
#include "screenshot_registry.h"

#include "demo_backend.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Screens may write their stores: keep them out of the real user's folders.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: orvane-screenshots <output folder> [name filter]\n");
        return 2;
    }
    const QDir output(arguments.at(1));
    const QString filter = arguments.value(2);
    if (!QDir().mkpath(output.path()))
        return 1;

    StandInBackend backend;
    if (backend.start() == 0)
        return 1;
    DemoBackend demo(backend);
    ScreenshotContext context{backend};

    int failures = 0;
    for (const ScreenshotEntry &entry : screenshotEntries()) {
        if (!filter.isEmpty() && !entry.name.contains(filter))
            continue;
        std::unique_ptr<QWidget> screen = entry.make(context);
        screen->resize(entry.size);
        screen->show();
        settle(entry.settleMs);
        const QString file = output.filePath(entry.name + QStringLiteral(".png"));
        const bool saved = screen->grab().save(file);
        std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(file));
        failures += saved ? 0 : 1;
    }
    return failures == 0 ? 0 : 1;
}
