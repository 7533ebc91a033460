#include "modules/chatV2/chat_profile_screen.h"

ChatProfileScreen::ChatProfileScreen(QString roomId, QString roomName, Json::Array clients, QString sessionToken,
                                     Json::Array users, Json::Array owners, QString description, QWidget *parent)
    : PlainScreen(roomName, QStringLiteral("ChatProfileScreen"), parent), _roomId(std::move(roomId)),
      _roomName(std::move(roomName)), _clients(std::move(clients)), _sessionToken(std::move(sessionToken)),
      _users(std::move(users)), _owners(std::move(owners)), _description(std::move(description))
{
}
