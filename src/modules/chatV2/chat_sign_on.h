#pragma once

#include "modules/chatV2/web_socket_manager.h"
#include "shared/utilities/result.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>

namespace ChatSignOn {

// The sign-on of the room-creation screens: the chat credentials of
// "authUser", a connection unless one stands, the listener under `key`
// (replacing an earlier one) and a Register that nobody waits for. The
// failure names what was missing.
QCoro::Task<Status> signOn(WebSocketManager &manager, QString key, WebSocketManager::Listener listener);

// A listener that hands every frame to `handle` while `screen` lives.
WebSocketManager::Listener guarded(QObject *screen, std::function<void(const Json::Object &)> handle);

// A key-value entry as text; empty when absent.
QString storedText(const QString &key);

// How a screen shows a failure it raised itself: "Exception: " and the message.
QString ownFailure(const QString &message);

} // namespace ChatSignOn
