#pragma once

#include "platform/plain_screen.h"
#include "shared/utilities/json.h"

// The page of a room's name, description and members; not built yet: it
// keeps what the room screen opened it with.
class ChatProfileScreen : public PlainScreen {
    Q_OBJECT
public:
    ChatProfileScreen(QString roomId, QString roomName, Json::Array clients, QString sessionToken, Json::Array users,
                      Json::Array owners, QString description, QWidget *parent = nullptr);

    QString roomId() const { return _roomId; }
    QString roomName() const { return _roomName; }
    const Json::Array &clients() const { return _clients; }
    QString sessionToken() const { return _sessionToken; }
    const Json::Array &users() const { return _users; }
    const Json::Array &owners() const { return _owners; }
    QString description() const { return _description; }

private:
    QString _roomId;
    QString _roomName;
    Json::Array _clients;
    QString _sessionToken;
    Json::Array _users;
    Json::Array _owners;
    QString _description;
};
