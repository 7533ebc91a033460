// A working day's memory: the application signs in as the demo's
// administrator against the stand-in backend in its own process, opens every
// entry of the side menu through the navigator, each until its first page
// shows, goes back home, and does it all again. Prints the resident memory at
// the painted sign-in screen, and the peak and final figures of each round.
#include "ratio_reporter.h"
#include "upload_bench_support.h"

#include "demo_backend.h"
#include "modules/home/home_screen.h"
#include "modules/login/cubit/login_cubit.h"
#include "modules/login/login_form.h"
#include "platform/app_startup.h"
#include "platform/navigator.h"
#include "platform/progress_circle.h"
#include "shared/components/shimmer_card.h"
#include "shared/components/slide_menu_drawer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int rounds = 2;
constexpr int screenTimeoutMs = 10000;
// A screen counts as shown once nothing on it has been loading for this long.
constexpr int quietMs = 300;

class AlwaysOnline : public ReachabilityMonitor {
public:
    QCoro::Task<QStringList> checkConnectivity() override { co_return QStringList{QStringLiteral("wifi")}; }
};

// Runs the event loop until the condition holds or the time is up; whether it held.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = screenTimeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

bool loading(const QWidget *screen)
{
    for (const QWidget *child : screen->findChildren<QWidget *>()) {
        if ((qobject_cast<const ShimmerCard *>(child) || qobject_cast<const ProgressCircle *>(child)) &&
            child->isVisible())
            return true;
    }
    return false;
}

// The top screen painted with nothing loading on it for a while.
void waitShown(Navigator &navigator)
{
    QElapsedTimer quiet;
    quiet.start();
    waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QWidget *top = navigator.top();
        if (!top || loading(top))
            quiet.restart();
        return quiet.elapsed() >= quietMs;
    });
}

// The side menu opened over the top screen, once its entries are drawn.
SideMenuDrawer *openMenu(Navigator &navigator, const QString &route)
{
    SideMenuDrawer::open(navigator.top(), route);
    auto *menu = qobject_cast<SideMenuDrawer *>(navigator.top());
    if (!menu || !waitUntil([menu] { return menu->isLoaded(); }))
        return nullptr;
    return menu;
}

// Presses the menu's entry of the route; false when it has none.
struct Round {
    double peakKiB = 0;
    double finalKiB = 0;
    int screens = 0;
    qsizetype widgets = 0; // alive at the end of the round
};

// Every entry of the menu one after another, then home again.
Round goRound(Navigator &navigator, const QStringList &routes)
{
    Round round;
    round.peakKiB = residentKiB();
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] { round.peakKiB = std::max(round.peakKiB, residentKiB()); });
    sampler.start(10);
    QString current = QStringLiteral("home");
    for (const QString &route : routes + QStringList{QStringLiteral("home")}) {
        if (route == current)
            continue;
        SideMenuDrawer *menu = openMenu(navigator, current);
        QPushButton *entry = menu ? menu->entry(route) : nullptr;
        if (!entry) {
            std::fprintf(stderr, "no entry for %s\n", qPrintable(route));
            continue;
        }
        entry->click();
        waitUntil([&] { return !qobject_cast<SideMenuDrawer *>(navigator.top()); });
        waitShown(navigator);
        std::printf("  %s: %s, %.0f KiB\n", qPrintable(route), navigator.top()->metaObject()->className(),
                    residentKiB());
        current = route;
        ++round.screens;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    round.peakKiB = std::max(round.peakKiB, residentKiB());
    round.finalKiB = residentKiB();
    round.widgets = QApplication::allWidgets().size();
    return round;
}

void printTarget(const char *label, double ratio, double limit)
{
    std::printf("%s = %.3f (target <= %.2f: %s)\n", label, ratio, limit, ratio <= limit ? "met" : "MISSED");
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvane"));
    QApplication::setOrganizationName(QStringLiteral("Orvane"));
    QApplication::setQuitOnLastWindowClosed(false);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));

    QProcess backend;
    const QString base = startStandInBackend(backend, QStringLiteral(BACKEND_PATH));
    if (base.isEmpty()) {
        std::fprintf(stderr, "the stand-in backend did not start\n");
        return 1;
    }
    const QUrl server(base);
    LoginCubit::setCandidatesForTesting(
        LoginCubit::Candidates{server.resolved(QUrl(QStringLiteral("domains.txt"))), {}});

    AppStartup::Platform platform;
    platform.makeTray = []() -> Result<std::unique_ptr<Tray>> { return Error{QStringLiteral("no tray here")}; };
    platform.makeMonitor = [] { return std::make_unique<AlwaysOnline>(); };
    platform.probeUrl = server.resolved(QUrl(QStringLiteral("probe")));
    platform.assetsFolder = QStringLiteral(ORVANE_ASSETS);
    platform.exit = [](int) {};
    auto startup = std::make_unique<AppStartup>(platform);
    bool painted = false;
    QObject::connect(startup.get(), &AppStartup::firstScreenShown, [&] { painted = true; });
    QCoro::Task<> running = startup->run();
    auto form = [&] { return startup->root() ? startup->root()->findChild<LoginForm *>() : nullptr; };
    if (!waitUntil([&] { return painted && form(); })) {
        std::fprintf(stderr, "no sign-in screen\n");
        return 1;
    }
    const double signInKiB = residentKiB();

    const DemoUser &administrator = DemoBackend::demoUsers().first();
    QTest::keyClicks(form()->findChild<QLineEdit *>(QStringLiteral("login_username")), administrator.username);
    QTest::keyClicks(form()->findChild<QLineEdit *>(QStringLiteral("login_password")), administrator.password);
    QTest::mouseClick(form()->submitButton(), Qt::LeftButton);
    Navigator *navigator = nullptr;
    if (!waitUntil([&] {
            navigator = startup->root()->findChild<Navigator *>();
            return navigator && qobject_cast<HomeScreen *>(navigator->top());
        })) {
        std::fprintf(stderr, "no home screen after signing in\n");
        return 1;
    }
    waitShown(*navigator);
    SideMenuDrawer *menu = openMenu(*navigator, QStringLiteral("home"));
    if (!menu) {
        std::fprintf(stderr, "no side menu\n");
        return 1;
    }
    const QStringList routes = menu->entryRoutes();
    navigator->close(menu);

    std::printf("sign-in screen painted: %.0f KiB resident\n", signInKiB);
    QList<Round> done;
    for (int i = 0; i < rounds; ++i) {
        done.append(goRound(*navigator, routes));
        std::printf("round %d (%d screens): peak %.0f KiB, final %.0f KiB, %lld widgets alive\n", i + 1,
                    done.last().screens, done.last().peakKiB, done.last().finalKiB,
                    static_cast<long long>(done.last().widgets));
        std::fflush(stdout);
    }
    printTarget("ratio second round final / first round final", done[1].finalKiB / done[0].finalKiB, 1.05);
    const double peak = std::max(done[0].peakKiB, done[1].peakKiB);
    printTarget("ratio peak / sign-in screen", peak / signInKiB, 3.0);

    startup.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    LoginCubit::setCandidatesForTesting(std::nullopt);
    backend.terminate();
    backend.waitForFinished(5000);
    return 0;
}
