#include "modules/chatV2/chat_screen.h"

ChatScreen::ChatScreen(QString roomId, QString roomName, QString roomImage, QString userName, QString chatSessionToken,
                       QString description, QWidget *parent)
    : TitledPage(roomName, parent), _roomId(std::move(roomId)), _roomName(std::move(roomName)),
      _roomImage(std::move(roomImage)), _userName(std::move(userName)), _chatSessionToken(std::move(chatSessionToken)),
      _description(std::move(description))
{
}
