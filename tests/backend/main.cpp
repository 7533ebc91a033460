// The stand-in backend in demo mode, for running the client locally.
#include "demo_backend.h"
#include "demo_chat_server.h"
#include "demo_phone.h"
#include "stand_in_sip_server.h"
#ifdef ORVANE_DEMO_FRONT_DESK
#include "demo_front_desk.h"
#endif

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

// Brings up the HTTP, chat and SIP servers in turn and gives up with exit code 1 at the first that
// cannot listen. The demo objects are declared after the servers they are given, so they are
// destroyed before them.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Orvane stand-in backend (demo data) on 127.0.0.1"));
    parser.addHelpOption();
    QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on (0 picks one)."),
                                  QStringLiteral("port"), QStringLiteral("8765"));
    parser.addOption(portOption);
    QCommandLineOption chatPortOption(QStringLiteral("chat-port"),
                                      QStringLiteral("Port of the chat server (0 picks one)."), QStringLiteral("port"),
                                      QStringLiteral("8766"));
    parser.addOption(chatPortOption);
    QCommandLineOption sipPortOption(QStringLiteral("sip-port"),
                                     QStringLiteral("Port of the SIP server (0 picks one)."), QStringLiteral("port"),
                                     QStringLiteral("8767"));
    parser.addOption(sipPortOption);
    parser.process(app);

    StandInBackend server;
    // start() returns the port it got, and 0 only on failure, so a requested port of 0 is still
    // told apart from an error. Text that is no number also reads as 0 and picks a free port.
    if (server.start(quint16(parser.value(portOption).toUInt())) == 0) {
        std::fprintf(stderr, "orvane-backend: cannot listen on 127.0.0.1:%s\n", qPrintable(parser.value(portOption)));
        return 1;
    }
    DemoBackend demo(server);
    StandInChatServer chat;
    if (chat.start(quint16(parser.value(chatPortOption).toUInt())) == 0) {
        std::fprintf(stderr, "orvane-backend: cannot listen on 127.0.0.1:%s for the chat\n",
                     qPrintable(parser.value(chatPortOption)));
        return 1;
    }
    DemoChatServer demoChat(chat);
    // The chat address contains the port, so it can be passed on only after the chat server has
    // started.
    demo.setChatServer(chat.chatServer());
    // The demo's SIP accounts register with the stand-in SIP server.
    StandInSipServer sip;
    // The accounts are set up before the SIP server starts to listen, so no client can reach it
    // without them.
    configureDemoSipServer(sip);
#ifdef ORVANE_DEMO_FRONT_DESK
    DemoFrontDesk frontDesk(sip);
#endif
    if (sip.start(quint16(parser.value(sipPortOption).toUInt())) == 0) {
        std::fprintf(stderr, "orvane-backend: cannot listen on 127.0.0.1:%s for SIP\n",
                     qPrintable(parser.value(sipPortOption)));
        return 1;
    }
    // Passes on the port in use, which differs from the option when that was 0.
    setDemoSipPort(sip.port());
    std::printf("orvane-backend listening on %s\n", qPrintable(server.baseUrl().toString()));
    std::printf("Chat server on %s/%s/\n", qPrintable(chat.chatServer()), qPrintable(StandInChatServer::chatPath()));
    std::printf("SIP server on %s\n", qPrintable(sip.url()));
#ifdef ORVANE_DEMO_FRONT_DESK
    std::printf("Front desk on extension %s (a 440 Hz tone)\n", qPrintable(DemoFrontDesk::extension()));
#endif
    std::printf("Demo users (user name / password):\n");
    for (const DemoUser &user : DemoBackend::demoUsers())
        std::printf("  %-8s / %-16s %s\n", qPrintable(user.username), qPrintable(user.password),
                    qPrintable(user.description));
    // Output to a pipe is buffered, and exec() does not return while the servers run. Without the
    // flush a reader of the pipe could wait for these lines in vain.
    std::fflush(stdout);
    return app.exec();
}
