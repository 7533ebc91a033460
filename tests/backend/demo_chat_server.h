#pragma once

#include "shared/utilities/result.h"
#include "stand_in_chat_server.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

#include <functional>

// A chat user of the demo, with the chat token Register takes.
struct DemoChatUser {
    qint64 id; // as the backend's chat partner list gives it
    QString username;
    QString name;
    QString image; // stored path of the picture
    QString token;
};

// The demo mode of the chat server: seeded users, rooms and messages served
// over a stand-in chat server. Every request but Register and Ping must carry
// the session token its connection registered with, and a room is served only
// to its members. Each chat area adds its events in the constructor.
class DemoChatServer {
public:
    // Message times are set relative to `now`.
    explicit DemoChatServer(StandInChatServer &server, const QDateTime &now = QDateTime::currentDateTimeUtc());

    static const QList<DemoChatUser> &users();
    // The chat token of a demo user; empty for another name.
    static QString chatToken(const QString &username);
    // The stored files the seeded messages point at, served by the demo backend.
    static QStringList photoPaths();
    static QString documentPath();
    static QString voiceNotePath();

    // Answers of one page of messages.
    static constexpr int pageSize = 30;

private:
    struct Room {
        qint64 id;
        QString name;
        QString type; // "direct" or "group"
        QString description;
        QStringList members;
        QStringList owners;
        QDateTime createdAt;
    };
    struct Message {
        qint64 id;
        qint64 room;
        QString username;
        Json::Object content;
        Json::Object information;
        QDateTime createdAt;
    };
    // A request of a registered connection.
    struct Request {
        const ChatFrameRecord &frame;
        QString username; // who sent it
        Json::Object data;
    };
    using Handler = std::function<ChatAnswer(const Request &)>;

    void _seed(const QDateTime &now);
    void _installRoomEvents();
    void _installMessageEvents();
    void _installUserEvents();
    void _installSendEvents();
    void _installCreateEvents();
    void _installLeaveEvents();
    // Pushes the frame to every open connection of these users.
    void _pushTo(const QStringList &usernames, const Json::Object &frame, int except = 0);
    // Serves the event to registered connections whose frame carries their session token.
    void _handle(const QString &event, Handler handler);
    // The room the request names under `key`, when its sender is a member.
    const Room *_memberRoom(const Request &request, std::string_view key) const;
    bool _isOnline(const QString &username) const;
    Json::Object _roomRecord(const Room &room) const;
    Json::Object _messageRecord(const Message &message) const;
    Json::Object _memberRecord(const QString &username) const;
    Json::Array _membersOf(const Room &room) const;
    Json::Array _messagesOf(qint64 room, std::optional<qint64> before) const;
    static const DemoChatUser *_user(const QString &username);
    static ChatAnswer _error(const QString &message);
    static Result<QStringList> _usersOf(const Request &request);
    ChatAnswer _changeMembers(const Request &request);

    StandInChatServer &_server;
    QList<Room> _rooms;
    QList<Message> _messages; // oldest first
    qint64 _nextMessageId = 0;
    // What a demo user may still delete: own messages of the last 15 minutes.
    static constexpr qint64 deletableMs = 16 * 60 * 1000;
};
