/*
 * Signs a screen on to the chat socket and offers small helpers for its listener, stored values
 * and error texts. signOn() checks the stored user before it touches the connection, and reports
 * each failure as an Error in its Status instead of throwing it.
 */
#include "modules/chatV2/chat_sign_on.h"

#include "modules/chatV2/chat_protocol.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"

#include <QPointer>

namespace ChatSignOn {

QCoro::Task<Status> signOn(WebSocketManager &manager, QString key, WebSocketManager::Listener listener)
{
    // The manager comes by reference and may be destroyed during either co_await, so this pointer
    // is tested after each one.
    const QPointer<WebSocketManager> alive(&manager);
    const Json::Value authUser = co_await HiveService::readData(QStringLiteral("authUser"));
    const std::optional<ChatProtocol::ChatUser> user = ChatProtocol::ChatUser::fromAuthUser(authUser);
    if (!user)
        co_return Error{QStringLiteral("Authentication data not found")};
    if (!user->hasCredentials())
        co_return Error{QStringLiteral("Invalid credentials")};
    if (!alive)
        co_return Error{QStringLiteral("Not connected to server")};
    if (manager.connectionState() != ConnectionState::connected) {
        const QString address = ChatProtocol::endpointAddress(*user);
        co_await manager.connect(address);
    }
    if (!alive)
        co_return Error{QStringLiteral("Not connected to server")};
    // Added before the Register goes out, so that the listener is in place when the answer comes.
    manager.addListener(key, std::move(listener));
    manager.send(ChatProtocol::registerFrame(user->username, user->token));
    co_return Status();
}

WebSocketManager::Listener guarded(QObject *screen, std::function<void(const Json::Object &)> handle)
{
    return [alive = QPointer<QObject>(screen), handle = std::move(handle)](const Json::Object &frame) {
        if (alive)
            handle(frame);
        // A frame that arrives after the screen is gone is dropped and still counts as handled.
        return Status();
    };
}

QString storedText(const QString &key)
{
    const Json::Value value = CacheHelper::getData(key);
    return value.is_null() ? QString() : ChatProtocol::valueText(&value);
}

QString ownFailure(const QString &message)
{
    return QStringLiteral("Exception: ") + message;
}

} // namespace ChatSignOn
