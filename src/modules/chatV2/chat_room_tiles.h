#pragma once

#include "shared/utilities/json.h"

#include <QHash>
#include <QListView>
#include <QPixmap>
#include <QStaticText>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class InitialsAvatar;
class ChatRoomTileModel;

// What one room's tile shows.
struct ChatRoomTile {
    QString title;
    // The avatar: a direct room's partner picture (its stored path, empty for
    // none) over the initials of the display name; the room's initials on the
    // dark main colour for the other rooms.
    QString avatarName;
    QString avatarImage;
    bool direct = false;
    // With a last message: its preview, its time and whether it is unread.
    std::optional<QString> preview;
    QString time;
    bool unread = false;
};

// The rooms of the chat list, one tile each with thin dividers between
// them. Tiles are made and their avatars fetched only as they come into view.
class ChatRoomTileList : public QListView {
    Q_OBJECT
public:
    static constexpr int tileHeight = 72;
    static constexpr int avatarDiameter = 40;
    using TileMaker = std::function<ChatRoomTile(const Json::Object &room)>;

    explicit ChatRoomTileList(TileMaker makeTile, QWidget *parent = nullptr);
    ~ChatRoomTileList() override;

    // The rooms to show, in order; they must live until the next call.
    void setRooms(std::vector<const Json::Object *> rooms);
    int count() const { return int(_rooms.size()); }
    const Json::Object &room(int row) const { return *_rooms.at(std::size_t(row)); }
    const ChatRoomTile &tile(int row) const;
    InitialsAvatar *avatar(int row) const;

    // For the painting: the tile's texts laid out for that width, and its avatar drawn.
    struct Drawn {
        ChatRoomTile tile;
        int width = -1;
        int trailing = 0; // the room the time and the dot take
        QStaticText title;
        QStaticText preview;
        QStaticText time;
    };
    const Drawn &drawn(int row, int width) const;
    QPixmap avatarPicture(int row) const;

signals:
    void roomTapped(int row);

private:
    struct Avatar {
        InitialsAvatar *widget = nullptr;
        QPixmap picture;
    };
    Avatar &_avatar(int row) const;
    void _drawAvatar(Avatar &avatar) const;

    TileMaker _makeTile;
    ChatRoomTileModel *_model;
    std::vector<const Json::Object *> _rooms;
    mutable std::vector<std::optional<Drawn>> _drawn;
    // Avatars by look, name and picture; kept for the list's life, hidden.
    QWidget *_avatarHolder;
    mutable QHash<QString, Avatar> _avatars;
};
