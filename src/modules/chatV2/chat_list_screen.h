#pragma once

#include "platform/titled_page.h"

// The list of chat rooms. Not built yet: the page shows only its title.
class ChatListScreen : public TitledPage {
    Q_OBJECT
public:
    explicit ChatListScreen(QWidget *parent = nullptr);
};
