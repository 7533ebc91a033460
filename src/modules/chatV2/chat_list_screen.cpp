#include "modules/chatV2/chat_list_screen.h"

ChatListScreen::ChatListScreen(QWidget *parent) : TitledPage(QStringLiteral("Chats"), parent) {}
