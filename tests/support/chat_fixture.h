// A chat connection manager on fake timers, installed as the application's,
// against a fresh stand-in chat server. Needs the stores of an ApiFixture.
#pragma once

#include "modules/chatV2/chat_protocol.h"
#include "modules/chatV2/web_socket_manager.h"
#include "stand_in_chat_server.h"
#include "support/api_fixture.h"
#include "support/fake_timer_source.h"

#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(Json::Object)

class ChatFixture {
public:
    bool setUp()
    {
        timers = std::make_unique<FakeTimerSource>();
        server = std::make_unique<StandInChatServer>(*timers);
        manager = std::make_unique<WebSocketManager>(*timers);
        WebSocketManager::setInstanceForTesting(manager.get());
        return server->start() != 0;
    }

    ~ChatFixture() { tearDown(); }

    void tearDown()
    {
        if (!manager && !server)
            return;
        WebSocketManager::setInstanceForTesting(nullptr);
        manager.reset();
        server.reset();
        settleEventLoop();
        timers.reset();
    }

    // Moves the fake clock to this many milliseconds after the start.
    void advanceTo(std::chrono::milliseconds at) { timers->advanceTo(at); }

    // The address the chat list forms from a user record pointing at the server.
    QString address() const
    {
        return ChatProtocol::endpointAddress(server->chatServer(), StandInChatServer::chatPath());
    }

    // What the chat list does on opening: stores the user record, connects
    // and sends Register; false when the Register could not be written.
    bool startChat(const QString &username = QStringLiteral("dana"),
                   const QString &token = QStringLiteral("dana-chat-token"))
    {
        run(HiveService::writeData(QStringLiteral("authUser"), server->authUser(username, token)));
        run(manager->connect(address()));
        return run(manager->send(ChatProtocol::registerFrame(username, token))).ok();
    }
    // startChat, then true once the session token has arrived.
    bool signInToChat(const QString &username = QStringLiteral("dana"),
                      const QString &token = QStringLiteral("dana-chat-token"))
    {
        return startChat(username, token) &&
               QTest::qWaitFor([this] { return manager->sessionToken().has_value(); }, 5000);
    }

    // Waits for the server to have received `count` frames.
    bool waitForFrames(qsizetype count) const
    {
        return QTest::qWaitFor([this, count] { return server->frames().size() >= count; }, 5000);
    }

    std::unique_ptr<FakeTimerSource> timers;
    std::unique_ptr<StandInChatServer> server;
    std::unique_ptr<WebSocketManager> manager;
};

// Keeps every frame a listener key receives.
struct ListenerLog {
    QList<QPair<QString, Json::Object>> received;

    WebSocketManager::Listener listener(const QString &key)
    {
        return [this, key](const Json::Object &frame) {
            received.append({key, frame});
            return Status();
        };
    }
    // The keys that received frames of the event, in order.
    QStringList keysOf(const QString &event) const
    {
        QStringList keys;
        for (const auto &[key, frame] : received) {
            if (ChatProtocol::eventOf(frame) == event)
                keys.append(key);
        }
        return keys;
    }
};
