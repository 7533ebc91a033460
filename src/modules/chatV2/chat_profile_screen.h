#pragma once

#include "platform/material_icon.h"
#include "platform/titled_page.h"
#include "shared/utilities/json.h"
#include "shared/utilities/result.h"

#include <QCoroTask>
#include <QPointer>
#include <QStringList>

#include <functional>

class ChatAddMembersSheet;
class QLabel;
class QVBoxLayout;
class WebSocketManager;

// The page of one chat room: its name, description and members with their
// online and owner marks. An owner adds and removes members, anyone leaves;
// each change is one frame on the shared chat connection, shown at once and
// taken back when the frame could not be sent.
class ChatProfileScreen : public TitledPage {
    Q_OBJECT
public:
    // users: maps of "id", "username", "online"; owners: "id", "username";
    // clients: the chat partners the room screen read from "clients".
    ChatProfileScreen(QString roomId, QString roomName, QString sessionToken, QString description, Json::Array users,
                      Json::Array owners, Json::Array clients, QWidget *parent = nullptr);

    QString roomId() const { return _roomId; }
    QString roomName() const { return _roomName; }
    QString sessionToken() const { return _sessionToken; }
    QString description() const { return _description; }
    // The members as the page shows them now.
    const Json::Array &users() const { return _users; }
    const Json::Array &owners() const { return _owners; }
    const Json::Array &clients() const { return _clients; }

    bool isLoading() const { return _isLoading; }
    // The partner list of the server, empty until it has arrived.
    const Json::Array &chatClients() const { return _chatClients; }
    // The user names last sent as the room's members.
    const QStringList &selectedUsers() const { return _selectedUsers; }
    // The stored "username"; empty when none is stored.
    QString ownUsername() const;
    bool isOwner() const;
    int onlineCount() const;

    // The page's parts.
    QLabel *memberCountLabel() const { return _memberCount; }
    QWidget *descriptionBox() const { return _descriptionBox; }
    QWidget *addMembersTile() const { return _addTile; }
    QWidget *leaveRoomTile() const { return _leaveTile; }
    QLabel *membersHeading() const { return _membersHeading; }
    QLabel *onlinePill() const { return _onlinePill; }
    QWidget *membersSpinner() const { return _membersSpinner; }
    // One row per member, in order; each holds its "username" property.
    QList<QWidget *> memberRows() const { return _rows; }
    // The add-members sheet while it is open.
    ChatAddMembersSheet *addMembersSheet() const;

    QCoro::Task<> getClients();
    // The partner of that user name; a map holding only "name" for a stranger.
    Json::Object getUserByUsername(const QString &username) const;
    QWidget *_buildAvatar(const QString &username, int width, int height, int fontSize, QWidget *parent);
    QWidget *_buildActionTile(MaterialIcon::Glyph icon, const QColor &color, std::function<void()> action,
                              const QString &label);
    QCoro::Task<> _showRemoveMemberDialog(Json::Object member);
    QCoro::Task<> _removeMember(QString username);
    QCoro::Task<> _showLeaveRoomDialog();
    QCoro::Task<> _leaveRoom();
    void _showAddMembersBottomSheet();
    // The sheet's "Add Members": the current members and then the picks.
    QCoro::Task<> _addMembers(QStringList picks);
    void _showSuccessSnackBar(const QString &text);

signals:
    // The state changed: the page redraws.
    void changed();

private:
    bool _isMemberOwner(const Json::Object &member) const;
    QStringList _memberNames() const;
    QString _tokenToSend() const;
    // Sends the frame; on failure shows why and runs the undo.
    QCoro::Task<bool> _sendChange(Json::Object frame, QString failure, std::function<void()> undo);
    // Takes every member of that user name out; the removed maps with their places.
    QList<QPair<qsizetype, Json::Value>> _takeMembers(const QString &username);
    void _putBack(const QList<QPair<qsizetype, Json::Value>> &removed);
    void build();
    void _buildRows();
    QWidget *_buildMemberRow(const Json::Object &member);

    WebSocketManager &_webSocketManager;
    QString _roomId;
    QString _roomName;
    QString _sessionToken;
    QString _description;
    Json::Array _users;
    Json::Array _owners;
    Json::Array _clients;
    bool _isLoading = true;
    Json::Array _chatClients;
    QStringList _selectedUsers;

    QLabel *_memberCount = nullptr;
    QWidget *_descriptionBox = nullptr;
    QWidget *_addTile = nullptr;
    QWidget *_leaveTile = nullptr;
    QLabel *_membersHeading = nullptr;
    QLabel *_onlinePill = nullptr;
    QWidget *_membersSpinner = nullptr;
    QWidget *_rowsBox = nullptr;
    QVBoxLayout *_rowsColumn = nullptr;
    QList<QWidget *> _rows;
    QPointer<ChatAddMembersSheet> _sheet;
};
