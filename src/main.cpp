#include "app_settings.h"
#include "platform/app_startup.h"
#include "platform/my_app.h"
#include "platform/termination_signals.h"
#include "shared/utilities/console_output.h"
#include "widgets/formFields/form_wheel_guard.h"

#include <QApplication>

#include <memory>

int main(int argc, char *argv[])
{
    installConsoleOutput();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvane"));
    QApplication::setOrganizationName(QStringLiteral("Orvane"));
    QApplication::setApplicationVersion(QString::fromLatin1(AppSettings::applicationVersion));
    // The window stays alive in the tray when it is closed.
    QApplication::setQuitOnLastWindowClosed(false);
    MyApp::applyTheme(app);
    FormWheelGuard::install();

    auto startup = std::make_unique<AppStartup>();
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, startup.get(),
                     &AppStartup::exitApplication);
    QObject::connect(startup.get(), &AppStartup::firstScreenShown, startup.get(), [] { qInfo("Orvane started"); });

    QCoro::Task<> running = startup->run();
    const int code = app.exec();
    // Whatever still waits on a screen of the window is told it is gone.
    startup.reset();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return code;
}
