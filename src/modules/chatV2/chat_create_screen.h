#pragma once

#include "platform/plain_screen.h"

// The chat list's "Contacts" tab, where a user will open a direct room with
// a colleague; not built yet.
class ChatCreateScreen : public PlainScreen {
    Q_OBJECT
public:
    explicit ChatCreateScreen(QWidget *parent = nullptr);
};
