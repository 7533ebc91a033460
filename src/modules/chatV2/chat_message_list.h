#pragma once

#include "modules/chatV2/chat_room_messages.h"

#include <QHash>
#include <QImage>
#include <QListView>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

class ChatMessageModel;
class InitialsAvatar;
class ProgressCircle;
class QVariantAnimation;
class WindowsAudioPlayerWidget;

// What one message row shows, and where, for one width. Rectangles are in
// the row's own coordinates for a left-to-right row; a right-to-left row
// mirrors them.
struct ChatBubble {
    struct Quote {
        QString id;
        QString name;
        QString text;
    };
    struct Tile {
        QString address;
        QString more; // "+2" on the fourth tile of more than four
    };
    struct Document {
        QString name;
        QString address; // as the message gives it
    };

    std::optional<QString> separator; // the date label above the bubble
    bool own = false;
    bool pending = false;
    QString sender;     // the author's chat user name
    QString senderName; // shown above another user's message
    std::optional<Quote> quote;
    Json::Array images; // the "photo" items without nulls
    std::vector<Tile> tiles;
    std::vector<Document> documents;
    std::optional<QString> audio; // the voice note's address
    QString text;
    QString time;

    int width = -1;
    int height = 0;
    QRect separatorRect;
    QRect avatarRect;
    QRect bubbleRect;
    QRect senderRect;
    QRect quoteRect;
    std::vector<QRect> tileRects;
    std::vector<QRect> documentRects;
    QRect audioRect;
    QRect textRect;
    QRect timeRect;
};

// The rows of a room's messages, oldest at the top: a bubble per message
// with its date separator when due, and a ring above them while older
// messages are awaited. Rows are laid out and drawn only as they come into
// view; a voice note's card, an avatar and a picture are made the first time
// their row is drawn.
class ChatMessageListView : public QListView {
    Q_OBJECT
public:
    // What the rows are made from.
    struct Source {
        std::function<const ChatRoomMessageList &()> messages;
        std::function<bool()> loadingMore;
        std::function<QString()> ownUsername;
        // The chat partner record of a user name ({"name": the name} for a stranger).
        std::function<Json::Object(const QString &)> user;
        std::function<QString()> storageBaseUrl;
        std::function<QDateTime()> now;
    };

    static constexpr int avatarDiameter = 32;
    static constexpr int tileSize = 120;
    static constexpr QSize audioSize{350, 100};
    static constexpr int loadingRowHeight = 48;

    explicit ChatMessageListView(Source source, QWidget *parent = nullptr);
    ~ChatMessageListView() override;

    // The messages changed: the rows are made again.
    void reload();
    // Likewise, with the rows in view kept in place when rows come or go above them.
    void reloadKeepingPlace();

    // Rows: with the ring, message i is row i + 1.
    int rowOfMessage(std::size_t message) const;
    std::optional<std::size_t> messageOfRow(int row) const;
    const ChatBubble &bubble(std::size_t message, int width) const;
    const ChatBubble &bubble(std::size_t message) const { return bubble(message, viewport()->width()); }
    // The row's rectangle in viewport coordinates.
    QRect rowRect(std::size_t message) const;

    // The voice-note card of a message, once its row has come into view.
    WindowsAudioPlayerWidget *audioCard(std::size_t message) const;
    ProgressCircle *loadingRing() const { return _ring; }
    // The avatar of a user name once a row of theirs has come into view.
    InitialsAvatar *avatar(const QString &username) const;
    int avatarCount() const { return int(_avatarsByName.size()); }
    // Message ids whose bubble has been drawn.
    const QSet<QString> &messageKeys() const { return _messageKeys; }

    // What a tap on the message's parts does.
    void tapSender(std::size_t message);
    void tapQuote(std::size_t message);
    void tapTile(std::size_t message, int tile);
    void tapDocument(std::size_t message, int document);
    // A press held 500 ms on the bubble, or a right click on it.
    void longPress(std::size_t message);

    // For the painting.
    QPixmap avatarPicture(const QString &username) const;
    // A picture cropped to a tile; null while loading, an invalid image when it failed.
    std::optional<QPixmap> tilePicture(const QString &address) const;
    void noteDrawn(std::size_t message);

signals:
    // The list was scrolled to this offset from its top (not by a reload).
    void offsetChanged(int offset);
    void senderTapped(const QString &username);
    void imageTapped(std::size_t message, int index);
    void documentTapped(const QString &address, const QString &name);
    void messageLongPressed(std::size_t message);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Picture {
        bool failed = false;
        QPixmap tile; // null while loading
    };
    struct Avatar {
        InitialsAvatar *widget = nullptr;
        QPixmap picture;
    };

    void _fill(ChatBubble &bubble, std::size_t message) const;
    void _layout(ChatBubble &bubble, int width) const;
    QRect _mirrored(const QRect &rect, const QRect &row) const;
    void _placeOverlays();
    void _clearBubbles();
    Avatar &_avatar(const QString &username) const;
    // The message whose bubble is under the point of the viewport.
    std::optional<std::size_t> _bubbleAt(const QPoint &at) const;

    Source _source;
    ChatMessageModel *_model;
    mutable std::vector<std::optional<ChatBubble>> _bubbles;
    mutable std::optional<QHash<QString, std::size_t>> _rowsById;
    mutable QHash<QString, Picture> _pictures;
    QWidget *_avatarHolder;
    mutable QHash<QString, Avatar> _avatarsByName;
    mutable QHash<QString, QPointer<WindowsAudioPlayerWidget>> _audioCards;
    QSet<QString> _messageKeys;
    ProgressCircle *_ring;
    QVariantAnimation *_quoteScroll = nullptr;
    bool _reloading = false;
    QTimer *_longPress;
    std::optional<std::size_t> _pressed;
    bool _longPressed = false;
};
