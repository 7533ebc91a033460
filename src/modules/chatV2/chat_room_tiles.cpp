/*
 * Paints the chat rooms as rows of a list view and puts off the work for a row until it is needed.
 * setRooms stores the room pointers and empties the row cache; a repaint then asks drawn() for the
 * row, which builds the tile through the maker and lays its texts out for the current width.
 * Avatars go through a second cache that outlives setRooms: a hidden widget is rendered into a
 * pixmap, and rendered again when its picture settles. The model and the delegate hold no rooms of
 * their own but read them from the list.
 */
#include "modules/chatV2/chat_room_tiles.h"

#include "shared/network/color_manager.h"
#include "widgets/chat/initials_avatar.h"

#include <QAbstractListModel>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QtMath>

namespace {

constexpr int padding = 16;
constexpr int gap = 16;
constexpr int dotDiameter = 10;
const QColor titleColor = ColorManager::black;
const QColor greyText = QColor::fromRgba(0xFF757575);
const QColor dividerColor = QColor::fromRgba(0xFFE0E0E0);
const QColor hoverColor = QColor::fromRgba(0xFFF5F5F5);
const QColor dotColor = QColor::fromRgba(0xFFF44336);

QFont sized(QFont font, int pixels, QFont::Weight weight = QFont::Normal)
{
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

QFont titleFont(const QFont &base)
{
    return sized(base, 16, QFont::DemiBold);
}
QFont previewFont(const QFont &base)
{
    return sized(base, 14);
}
QFont timeFont(const QFont &base)
{
    return sized(base, 12);
}

// The text on one line, cut with an ellipsis to the width when one is given.
QStaticText laidOut(const QString &text, const QFont &font, std::optional<int> width)
{
    QStaticText laid(width ? QFontMetrics(font).elidedText(text, Qt::ElideRight, std::max(0, *width)) : text);
    // Plain text keeps a title or preview that contains markup from being read as rich text.
    laid.setTextFormat(Qt::PlainText);
    // Preparing with the font makes size() valid for measuring before anything is painted; paint()
    // has to set the same font, or the text is laid out again.
    laid.prepare(QTransform(), font);
    return laid;
}

// The x of a box of that width at `left` from the start edge of the row.
int startX(const QRect &row, int left, int width, Qt::LayoutDirection direction)
{
    // For a row 400 wide starting at 0, a 40 wide box at 16 gets x 16 left to right, and 399 + 1 -
    // 16 - 40 = 344 right to left, which leaves the same 16 on the other side. The + 1 is there
    // because QRect::right() is the last pixel inside.
    return direction == Qt::RightToLeft ? row.right() + 1 - left - width : row.left() + left;
}

} // namespace

class ChatRoomTileModel : public QAbstractListModel {
public:
    explicit ChatRoomTileModel(const ChatRoomTileList &list) : QAbstractListModel(nullptr), _list(list) {}

    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : _list.count(); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || role != Qt::DisplayRole)
            return {};
        return _list.tile(index.row()).title;
    }

    // The change runs between begin and end, so views never see a row count that differs from what
    // they were told.
    void reset(const std::function<void()> &change)
    {
        beginResetModel();
        change();
        endResetModel();
    }
    // Needs at least one row: with none, index(0) is invalid, so setRooms checks first.
    void changed() { emit dataChanged(index(0), index(std::max(0, rowCount({}) - 1))); }

private:
    const ChatRoomTileList &_list;
};

namespace {

class ChatRoomTileDelegate : public QStyledItemDelegate {
public:
    explicit ChatRoomTileDelegate(ChatRoomTileList *list) : QStyledItemDelegate(list), _list(list) {}

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // A width of 0 lets the view stretch the row to its own width; the fixed height fits the
        // uniform item sizes the list turns on.
        return {0, ChatRoomTileList::tileHeight};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QRect row = option.rect;
        const Qt::LayoutDirection direction = option.direction;
        const int textLeft = padding + ChatRoomTileList::avatarDiameter + gap;
        // A row 400 wide leaves 400 - 72 - 16 = 312 for title, preview and time together.
        const int textWidth = row.width() - textLeft - padding;
        // This reference stays good through the painting, as avatarPicture() below fills caches
        // but does not resize the row cache.
        const ChatRoomTileList::Drawn &drawn = _list->drawn(index.row(), textWidth);

        painter->save();
        if (option.state & QStyle::State_MouseOver)
            painter->fillRect(row, hoverColor);
        const int avatarTop = row.top() + (ChatRoomTileList::tileHeight - ChatRoomTileList::avatarDiameter) / 2;
        painter->drawPixmap(startX(row, padding, ChatRoomTileList::avatarDiameter, direction), avatarTop,
                            _list->avatarPicture(index.row()));

        const int timeWidth = qCeil(drawn.time.size().width());
        const int trailing = drawn.trailing;
        const int titleHeight = qCeil(drawn.title.size().height());
        const int previewHeight = qCeil(drawn.preview.size().height());
        // Title and preview are centred as one block with 4 pixels between them; without a preview
        // the title is centred alone.
        const int block = drawn.tile.preview ? titleHeight + 4 + previewHeight : titleHeight;
        const int titleTop = row.top() + (ChatRoomTileList::tileHeight - block) / 2;
        // The real text width is needed so that a short title sits against the start edge in
        // right-to-left layouts too.
        const int titleWidth = std::min(qCeil(drawn.title.size().width()), textWidth - trailing);

        painter->setPen(titleColor);
        painter->setFont(titleFont(option.font));
        // The clip keeps a title that is still wider than its space out of the time and dot
        // column.
        painter->setClipRect(QRect(startX(row, textLeft, textWidth - trailing, direction), row.top(),
                                   std::max(0, textWidth - trailing), row.height()));
        painter->drawStaticText(startX(row, textLeft, titleWidth, direction), titleTop, drawn.title);
        painter->setClipping(false);
        if (drawn.tile.preview) {
            painter->setPen(greyText);
            painter->setFont(previewFont(option.font));
            const int previewWidth = qCeil(drawn.preview.size().width());
            painter->drawStaticText(startX(row, textLeft, previewWidth, direction), titleTop + titleHeight + 4,
                                    drawn.preview);
            painter->setFont(timeFont(option.font));
            const int timeTop = row.top() + 16;
            // With a row of 400 and a time 35 wide, the offset is 349, so the text ends 16 before
            // the edge; startX mirrors this for right to left.
            painter->drawStaticText(startX(row, row.width() - padding - timeWidth, timeWidth, direction), timeTop,
                                    drawn.time);
            if (drawn.tile.unread) {
                painter->setRenderHint(QPainter::Antialiasing);
                painter->setPen(Qt::NoPen);
                painter->setBrush(dotColor);
                painter->drawEllipse(startX(row, row.width() - padding - dotDiameter, dotDiameter, direction),
                                     timeTop + qCeil(drawn.time.size().height()) + 6, dotDiameter, dotDiameter);
            }
        }
        // The last row gets no divider.
        if (index.row() + 1 < _list->count()) {
            painter->setPen(dividerColor);
            painter->drawLine(row.left(), row.bottom(), row.right(), row.bottom());
        }
        painter->restore();
    }

private:
    ChatRoomTileList *_list;
};

} // namespace

// The model is built before _rooms, which is declared later in the class; that works because its
// constructor merely keeps the reference to the list.
ChatRoomTileList::ChatRoomTileList(TileMaker makeTile, QWidget *parent)
    : QListView(parent), _makeTile(std::move(makeTile)), _model(new ChatRoomTileModel(*this)),
      _avatarHolder(new QWidget(this))
{
    setObjectName(QStringLiteral("roomTiles"));
    _model->setParent(this);
    // The avatar widgets live under this hidden holder, so they never appear themselves; their
    // rendered pictures do.
    _avatarHolder->hide();
    setModel(_model);
    setItemDelegate(new ChatRoomTileDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMouseTracking(true);
    // Hover is what makes the view report State_MouseOver, which the delegate turns into the row's
    // background.
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setCursor(Qt::PointingHandCursor);
    connect(this, &QListView::clicked, this, [this](const QModelIndex &index) { emit roomTapped(index.row()); });
}

ChatRoomTileList::~ChatRoomTileList() = default;

// Drops every cached tile, even for rooms that were there before, since their contents may have
// changed.
void ChatRoomTileList::setRooms(std::vector<const Json::Object *> rooms)
{
    // Compared before the change runs, because moving the argument empties it.
    const bool sameCount = rooms.size() == _rooms.size();
    const auto change = [&] {
        _rooms = std::move(rooms);
        // Both vectors always get the same length; tile() and drawn() index the cache by the
        // room's row.
        _drawn.assign(_rooms.size(), std::nullopt);
    };
    // The same number of rows keeps the scroll position.
    if (sameCount) {
        change();
        if (!_rooms.empty())
            _model->changed();
    } else {
        _model->reset(change);
    }
}

// Makes the tile on first use and returns the cached one until the next setRooms, which also ends
// the reference. A row out of range throws.
const ChatRoomTile &ChatRoomTileList::tile(int row) const
{
    std::optional<Drawn> &drawn = _drawn.at(std::size_t(row));
    if (!drawn) {
        drawn.emplace();
        drawn->tile = _makeTile(room(row));
    }
    return drawn->tile;
}

const ChatRoomTileList::Drawn &ChatRoomTileList::drawn(int row, int width) const
{
    // Fills the cache entry, so the dereference below is valid.
    tile(row);
    Drawn &drawn = *_drawn.at(std::size_t(row));
    // Texts are laid out again when the width changes, for example on a resize, while the tile
    // itself is kept.
    if (drawn.width != width) {
        drawn.width = width;
        drawn.time = laidOut(drawn.tile.time, timeFont(font()), std::nullopt);
        // The time and the dot stand at the end of the row.
        const int timeWidth = qCeil(drawn.time.size().width());
        // A time 35 wide gives max(35, 10) + 16 = 51, so of 312 the title and preview keep 261.
        // Without a preview there is no time or dot, and the title gets the full width.
        drawn.trailing = drawn.tile.preview ? std::max(timeWidth, dotDiameter) + gap : 0;
        drawn.title = laidOut(drawn.tile.title, titleFont(font()), width - drawn.trailing);
        drawn.preview = laidOut(drawn.tile.preview.value_or(QString()), previewFont(font()), width - drawn.trailing);
    }
    return drawn;
}

ChatRoomTileList::Avatar &ChatRoomTileList::_avatar(int row) const
{
    const ChatRoomTile &shown = tile(row);
    // The separator keeps the parts apart: name "ab" with image "c" and name "a" with image "bc"
    // would otherwise share a key.
    const QString key = (shown.direct ? QStringLiteral("d") : QStringLiteral("g")) + QChar(0x1F) + shown.avatarName +
                        QChar(0x1F) + shown.avatarImage;
    const auto found = _avatars.find(key);
    if (found != _avatars.end())
        return *found;
    InitialsAvatar::Look look;
    look.diameter = avatarDiameter;
    if (!shown.direct) {
        look.background = ColorManager::mainColorDark;
        look.foreground = Qt::white;
    }
    auto *widget = new InitialsAvatar(
        shown.avatarName, shown.direct ? shown.avatarImage : QString(), look,
        QLatin1String(shown.direct ? InitialsAvatar::personFallback : InitialsAvatar::roomFallback), _avatarHolder);
    // The reference points into the hash and may break at the next insertion, so callers use it at
    // once and don't keep it.
    Avatar &avatar = *_avatars.insert(key, Avatar{widget, {}});
    // Drawn right away, so the row has a picture before the widget's own has settled.
    _drawAvatar(avatar);
    connect(widget, &InitialsAvatar::pictureSettled, this, [this, key] {
        // Looked up again by key, as the entry may have moved while the hash grew.
        const auto settled = _avatars.find(key);
        if (settled == _avatars.end())
            return;
        _drawAvatar(*settled);
        viewport()->update();
    });
    return avatar;
}

void ChatRoomTileList::_drawAvatar(Avatar &avatar) const
{
    const qreal ratio = devicePixelRatioF();
    // At a ratio of 2 the pixmap is 80 by 80 device pixels but still drawn as 40 by 40, which
    // keeps it sharp.
    QPixmap picture(QSize(avatarDiameter, avatarDiameter) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    // Without the window background flag, whatever the avatar doesn't paint stays transparent and
    // the hover colour shows through.
    avatar.widget->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    avatar.picture = picture;
}

InitialsAvatar *ChatRoomTileList::avatar(int row) const
{
    return _avatar(row).widget;
}

QPixmap ChatRoomTileList::avatarPicture(int row) const
{
    return _avatar(row).picture;
}
