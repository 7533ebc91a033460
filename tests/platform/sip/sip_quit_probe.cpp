// A small program for the quit test: it registers with the SIP server it is
// given, says "registered" and quits, as the application quits.
//   sip_quit_probe <ws address> <password>
#include "platform/sip/web_socket_sip_agent.h"
#include "sip_test_fixture.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace {

class QuitWhenRegistered : public ReportRecorder {
public:
    void registrationStateChanged(SipRegistrationState state) override
    {
        if (state == SipRegistrationState::Registered) {
            std::printf("registered\n");
            std::fflush(stdout);
            QCoreApplication::quit();
        } else {
            std::printf("%s\n", qPrintable(identifierText(state)));
            std::fflush(stdout);
            QCoreApplication::exit(2);
        }
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3)
        return 3;
    WebSocketSipAgent agent;
    QuitWhenRegistered listener;
    agent.addListener(&listener);
    QCoro::Task<Status> starting = agent.start(sipSettings(arguments.at(1), arguments.at(2)));
    // Registered or not, the probe does not hang.
    QTimer::singleShot(30000, &app, [] { QCoreApplication::exit(4); });
    return app.exec();
}
