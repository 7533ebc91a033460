#include "modules/chatV2/chat_list_users.h"

ChatListUsers::ChatListUsers(QString sessionToken, QWidget *parent)
    : PlainScreen(QStringLiteral("New Channel"), QStringLiteral("ChatListUsers"), parent),
      _sessionToken(std::move(sessionToken))
{
}
