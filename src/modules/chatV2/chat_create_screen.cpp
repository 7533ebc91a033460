#include "modules/chatV2/chat_create_screen.h"

ChatCreateScreen::ChatCreateScreen(QWidget *parent)
    : PlainScreen(QStringLiteral("Contacts"), QStringLiteral("ChatCreateScreen"), parent)
{
}
