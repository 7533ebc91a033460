#pragma once

#include "platform/plain_screen.h"

// The page that will name a new group room and pick its members; not built yet.
class ChatListUsers : public PlainScreen {
    Q_OBJECT
public:
    explicit ChatListUsers(QString sessionToken, QWidget *parent = nullptr);

    QString sessionToken() const { return _sessionToken; }

private:
    QString _sessionToken;
};
