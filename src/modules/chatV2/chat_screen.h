#pragma once

#include "platform/titled_page.h"

// The page of one chat room. The conversation itself is not built yet: the
// page shows the room's name.
class ChatScreen : public TitledPage {
    Q_OBJECT
public:
    // roomImage: the stored picture path of a direct room's partner; empty for none.
    ChatScreen(QString roomId, QString roomName, QString roomImage, QString userName, QString chatSessionToken,
               QString description, QWidget *parent = nullptr);

    QString roomId() const { return _roomId; }
    QString roomName() const { return _roomName; }
    QString roomImage() const { return _roomImage; }
    QString userName() const { return _userName; }
    QString chatSessionToken() const { return _chatSessionToken; }
    QString description() const { return _description; }

private:
    QString _roomId;
    QString _roomName;
    QString _roomImage;
    QString _userName;
    QString _chatSessionToken;
    QString _description;
};
