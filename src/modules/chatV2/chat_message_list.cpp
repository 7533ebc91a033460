/*
 * Shows a room's messages as painted bubbles in a list view whose model supplies nothing but a row
 * count. The delegate and the mouse handlers turn a row into a message index and ask the view for
 * that message's bubble, which is filled from the source on first request and laid out again when
 * the width differs. Painting, hit testing and overlay placement share the bubble's rectangles,
 * which are relative to the row, written left to right and mirrored on use. Bubbles are dropped by
 * a reload while avatars, tile pictures and audio cards stay cached, so a change in the source's
 * messages has to be followed by a reload.
 */
#include "modules/chatV2/chat_message_list.h"

#include "platform/material_icon.h"
#include "platform/network_image_loader.h"
#include "platform/progress_circle.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/bidi_text.h"
#include "widgets/chat/initials_avatar.h"
#include "widgets/chat/windows_audio_player.h"

#include <QAbstractListModel>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

constexpr int rowGap = 4;    // above and below a bubble
constexpr int edge = 8;      // towards the edge the bubble sits at
constexpr int farEdge = 48;  // towards the other edge
constexpr int avatarGap = 8; // between the avatar and the bubble
constexpr int paddingX = 14; // inside the bubble
constexpr int paddingY = 10;
constexpr int partGap = 6; // between the parts of a bubble
// Between image tiles, both across and down.
constexpr int tileGap = 4;
constexpr int imageBlock = 250; // two tiles side by side
constexpr int documentHeight = 40;
// Applied above and below the pill, so a separator takes 16 + 24 + 16 = 56 pixels at the top of
// its row.
constexpr int separatorSpace = 16;
constexpr int separatorPill = 24;
constexpr int quotePadding = 8;
constexpr int quoteBar = 3;

// The top byte is the alpha, so these colours are opaque; translucent ones are built where they
// are painted.
const QColor othersBubble = QColor::fromRgba(0xFFEEEEEE);
const QColor nearBlack = QColor::fromRgba(0xFF212121);
const QColor grey = QColor::fromRgba(0xFF757575);
const QColor lightGrey = QColor::fromRgba(0xFFE0E0E0);
const QColor nameBlue = QColor::fromRgba(0xFF1E88E5);
const QColor avatarBlue = QColor::fromRgba(0xFFBBDEFB);
const QColor separatorLine = QColor::fromRgba(0xFFD6D6D6);
const QColor separatorFill = QColor::fromRgba(0xFFEDEDED);

// The font comes by value, so the caller's stays as it was. A pixel size replaces any point size
// the base had.
QFont sized(QFont font, int pixels, QFont::Weight weight = QFont::Normal)
{
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

// The message text: the application's font with the colour-emoji fonts
// behind it. The families a name stands for come first, so that only what
// they lack is taken from the emoji fonts.
QFont textFont(const QFont &base)
{
    QFont font = sized(base, 16);
    QStringList families;
    // A base font that lists no families still has its single family name. A family A with
    // substitutes B and C gives A, B, C, and the emoji names follow after all of those.
    for (const QString &family : base.families().isEmpty() ? QStringList{base.family()} : base.families())
        families << family << QFont::substitutes(family);
    families << QStringLiteral("Apple Color Emoji") << QStringLiteral("Segoe UI Emoji")
             << QStringLiteral("Noto Color Emoji") << QStringLiteral("Android Emoji");
    font.setFamilies(families);
    return font;
}
// _layout measures with these same font helpers that the delegate paints with. A size or weight
// set in one place only would make text overflow its rectangle.
QFont nameFont(const QFont &base)
{
    QFont font = sized(base, 12, QFont::DemiBold);
    font.setUnderline(true);
    return font;
}
QFont quoteNameFont(const QFont &base)
{
    return sized(base, 12, QFont::DemiBold);
}
QFont quoteTextFont(const QFont &base)
{
    QFont font = sized(base, 12);
    font.setItalic(true);
    return font;
}
QFont documentFont(const QFont &base)
{
    return sized(base, 14);
}
QFont timeFont(const QFont &base)
{
    return sized(base, 10);
}
QFont separatorFont(const QFont &base)
{
    return sized(base, 12);
}

// A text runs in its own direction, whatever the page's.
int directionOf(const QString &text)
{
    // The result is a text flag to be combined with alignment flags, both when measuring and when
    // drawing. Text with no strongly directional character counts as left to right.
    return text.isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
}

// The size of wrapped text at most `width` wide.
QSize wrapped(const QFont &font, const QString &text, int width)
{
    if (text.isEmpty())
        return {0, 0};
    // The box is about a million pixels high, so only the width limits the wrapping. A width below
    // 1 is raised to 1 for the measurement.
    const QRect bounds = QFontMetrics(font).boundingRect(QRect(0, 0, std::max(1, width), 1 << 20),
                                                         Qt::TextWordWrap | directionOf(text), text);
    // The spare pixel keeps text drawn into a box of this size from wrapping earlier than it was
    // measured. The cap holds the result to the given width even when one long word sticks out.
    return {std::min(bounds.width() + 1, width), bounds.height()};
}

// A bubble's outline: corners of 20 but the bottom one on the sender's side.
QPainterPath bubblePath(const QRectF &box, bool smallBottomRight)
{
    // The path runs clockwise from the end of the top left corner. In arcTo, angles count
    // anticlockwise from three o'clock, so each corner sweeps -90, and the arc's rectangle is
    // twice the radius on each side.
    const qreal big = 20;
    const qreal small = 4;
    const qreal bottomRight = smallBottomRight ? small : big;
    const qreal bottomLeft = smallBottomRight ? big : small;
    QPainterPath path;
    path.moveTo(box.left() + big, box.top());
    path.lineTo(box.right() - big, box.top());
    path.arcTo(QRectF(box.right() - 2 * big, box.top(), 2 * big, 2 * big), 90, -90);
    path.lineTo(box.right(), box.bottom() - bottomRight);
    path.arcTo(QRectF(box.right() - 2 * bottomRight, box.bottom() - 2 * bottomRight, 2 * bottomRight, 2 * bottomRight),
               0, -90);
    path.lineTo(box.left() + bottomLeft, box.bottom());
    path.arcTo(QRectF(box.left(), box.bottom() - 2 * bottomLeft, 2 * bottomLeft, 2 * bottomLeft), 270, -90);
    path.lineTo(box.left(), box.top() + big);
    path.arcTo(QRectF(box.left(), box.top(), 2 * big, 2 * big), 180, -90);
    path.closeSubpath();
    return path;
}

// Identifies a voice-note card across reloads. A message without an id is known by its index, for
// example "#3", and the control character keeps the id and the address from running together.
QString cardKey(const ChatMessage &message, std::size_t index, const QString &address)
{
    return (message.hasId() ? message.idText() : QStringLiteral("#%1").arg(index)) + QChar(0x1F) + address;
}

} // namespace

// Tells the list view how many rows there are and nothing more. data() stays empty because the
// delegate fetches bubbles straight from the view.
class ChatMessageModel : public QAbstractListModel {
public:
    explicit ChatMessageModel(const ChatMessageListView &list) : QAbstractListModel(nullptr), _list(list) {}

    int rowCount(const QModelIndex &parent) const override
    {
        // The list is flat, so a valid parent has no children.
        if (parent.isValid())
            return 0;
        // rowOfMessage(0) is 1 while older messages are loading and 0 otherwise, so 20 messages
        // give 21 or 20 rows. The loading state is read live, which is why a change of it needs a
        // reload to keep the view's rows in step.
        return _list.rowOfMessage(0) + int(_rows);
    }
    QVariant data(const QModelIndex &, int) const override { return {}; }

    void reset(std::size_t rows)
    {
        // The row count changes between the two reset calls, so the view discards what it knew
        // about the old rows.
        beginResetModel();
        _rows = rows;
        endResetModel();
    }

private:
    const ChatMessageListView &_list;
    std::size_t _rows = 0;
};

namespace {

// Sizes and paints rows from the bubbles the view holds. It keeps no message state of its own.
class ChatBubbleDelegate : public QStyledItemDelegate {
public:
    explicit ChatBubbleDelegate(ChatMessageListView *list) : QStyledItemDelegate(list), _list(list) {}

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const std::optional<std::size_t> message = _list->messageOfRow(index.row());
        // The one row without a message is the loading row, which has a fixed height.
        if (!message)
            return {0, ChatMessageListView::loadingRowHeight};
        // A width of 0 asks for no horizontal room; the real width arrives in paint() with the
        // row's rectangle. The height covers the separator, the bubble and the gaps around it.
        return {0, _list->bubble(*message).height};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const std::optional<std::size_t> message = _list->messageOfRow(index.row());
        // Nothing is painted for the loading row, since its ring is a widget placed over the list.
        if (!message)
            return;
        const QRect row = option.rect;
        // This refers to the view's own copy, whose rectangles change if the bubble is requested
        // at another width, so the width must stay the same for the whole of this method.
        const ChatBubble &bubble = _list->bubble(*message, row.width());
        // tapQuote() later scrolls only to messages recorded here.
        _list->noteDrawn(*message);
        const bool rtl = option.direction == Qt::RightToLeft;
        // Moves a rectangle from row to viewport coordinates and mirrors it for right-to-left
        // pages. In a row spanning 0 to 399, a rectangle from 10 to 59 lands at 0 + 399 - 59 = 340
        // and ends at 389.
        const auto place = [&](const QRect &rect) {
            QRect placed = rect.translated(row.topLeft());
            if (rtl)
                placed.moveLeft(row.left() + row.right() - placed.right());
            return placed;
        };
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (bubble.separator)
            _paintSeparator(painter, place(bubble.separatorRect), row, *bubble.separator, option.font);

        // The picture carries its device pixel ratio, so drawing it at a point gives the avatar's
        // logical size on dense screens too.
        painter->drawPixmap(place(bubble.avatarRect).topLeft(), _list->avatarPicture(bubble.sender));

        const QRect box = place(bubble.bubbleRect);
        // An own message is painted in the full main colour while it is pending and at 204 of 255,
        // or 80 percent, afterwards.
        const QColor fill = !bubble.own      ? othersBubble
                            : bubble.pending ? ColorManager::mainColor
                                             : QColor(ColorManager::mainColor.red(), ColorManager::mainColor.green(),
                                                      ColorManager::mainColor.blue(), 204);
        // The small corner is on the side the bubble sits at.
        const bool smallBottomRight = bubble.own != rtl;
        // The shadow is the same outline 1.5 pixels lower in faint black. It has to come before
        // the fill, which then leaves just a rim of it below the bubble.
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0, 0, 0, 22));
        painter->drawPath(bubblePath(QRectF(box).translated(0, 1.5), smallBottomRight));
        painter->setBrush(fill);
        painter->drawPath(bubblePath(box, smallBottomRight));

        const QColor ink = bubble.own ? Qt::white : nearBlack;
        const int align = rtl ? Qt::AlignRight : Qt::AlignLeft;
        // The condition matches the one in _layout, which leaves senderRect null when there is no
        // name line.
        if (!bubble.own && !bubble.senderName.isEmpty()) {
            painter->setPen(nameBlue);
            painter->setFont(nameFont(option.font));
            painter->drawText(place(bubble.senderRect), align | Qt::AlignVCenter | directionOf(bubble.senderName),
                              bubble.senderName);
        }
        if (bubble.quote)
            _paintQuote(painter, place(bubble.quoteRect), bubble, rtl, option.font);
        // _layout makes one rectangle per tile and per document in the same order, so a shared
        // index is enough.
        for (std::size_t i = 0; i < bubble.tiles.size(); ++i)
            _paintTile(painter, place(bubble.tileRects[i]), bubble.tiles[i], option.font);
        for (std::size_t i = 0; i < bubble.documents.size(); ++i)
            _paintDocument(painter, place(bubble.documentRects[i]), bubble, bubble.documents[i].name, rtl, option.font);
        if (!bubble.text.isEmpty()) {
            painter->setPen(ink);
            painter->setFont(textFont(option.font));
            // The rectangle has the full content width, at least what the text was measured with,
            // so it needs no more lines than were reserved.
            painter->drawText(place(bubble.textRect), align | Qt::TextWordWrap | directionOf(bubble.text), bubble.text);
        }
        painter->setPen(bubble.own ? QColor(255, 255, 255, 179) : grey);
        painter->setFont(timeFont(option.font));
        // The time sits at the far end of the line: right on a left-to-right page, left on a
        // mirrored one.
        painter->drawText(place(bubble.timeRect),
                          (rtl ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter | directionOf(bubble.time),
                          bubble.time);
        painter->restore();
    }

private:
    void _paintSeparator(QPainter *painter, const QRect &pill, const QRect &row, const QString &label,
                         const QFont &font) const
    {
        const int middle = pill.center().y();
        painter->setPen(QPen(separatorLine, 1));
        // The rules start 16 pixels inside the row's edges and stop 8 pixels short of the pill on
        // either side.
        painter->drawLine(row.left() + 16, middle, pill.left() - 8, middle);
        painter->drawLine(pill.right() + 8, middle, row.right() - 16, middle);
        painter->setPen(Qt::NoPen);
        painter->setBrush(separatorFill);
        painter->drawRoundedRect(pill, pill.height() / 2.0, pill.height() / 2.0);
        painter->setPen(grey);
        painter->setFont(separatorFont(font));
        painter->drawText(pill, Qt::AlignCenter, label);
    }

    void _paintQuote(QPainter *painter, const QRect &box, const ChatBubble &bubble, bool rtl, const QFont &font) const
    {
        painter->setPen(Qt::NoPen);
        // On an own bubble the panel is white at 51 of 255, about 20 percent; on another's it is
        // the main colour at 26, about 10 percent.
        painter->setBrush(bubble.own ? QColor(255, 255, 255, 51)
                                     : QColor(ColorManager::mainColor.red(), ColorManager::mainColor.green(),
                                              ColorManager::mainColor.blue(), 26));
        painter->drawRoundedRect(box, 6, 6);
        painter->setBrush(bubble.own ? QColor(Qt::white) : ColorManager::mainColor);
        // The bar marks the side where reading begins. QRect::right() is the last pixel inside the
        // box, hence the + 1 that keeps all three pixels of the bar within it.
        painter->drawRect(rtl ? QRect(box.right() - quoteBar + 1, box.top(), quoteBar, box.height())
                              : QRect(box.left(), box.top(), quoteBar, box.height()));
        // This takes 3 + 8 + 8 = 19 pixels off the width, the same sum _layout added around the
        // measured quote.
        const QRect inner = box.adjusted(quoteBar + quotePadding, quotePadding, -quotePadding, -quotePadding);
        const int align = rtl ? Qt::AlignRight : Qt::AlignLeft;
        const QColor ink = bubble.own ? Qt::white : nearBlack;
        painter->setPen(ink);
        painter->setFont(quoteNameFont(font));
        const int nameHeight = QFontMetrics(quoteNameFont(font)).height();
        painter->drawText(QRect(inner.left(), inner.top(), inner.width(), nameHeight),
                          align | directionOf(bubble.quote->name), bubble.quote->name);
        painter->setFont(quoteTextFont(font));
        // The text starts 2 pixels below the name, as _layout reserved. Changing that gap means
        // changing it in both places.
        painter->drawText(
            QRect(inner.left(), inner.top() + nameHeight + 2, inner.width(), inner.height() - nameHeight - 2),
            align | Qt::TextWordWrap | directionOf(bubble.quote->text), bubble.quote->text);
    }

    void _paintTile(QPainter *painter, const QRect &box, const ChatBubble::Tile &tile, const QFont &font) const
    {
        QPainterPath clip;
        clip.addRoundedRect(box, 8, 8);
        // The save and restore keep the rounded clip from cutting off whatever is painted after
        // this tile.
        painter->save();
        painter->setClipPath(clip);
        // There are three answers: no value while the picture is loading, a null pixmap once
        // loading failed, and otherwise the finished tile. The first two get a grey box, the
        // second also an icon.
        const std::optional<QPixmap> picture = _list->tilePicture(tile.address);
        if (picture && !picture->isNull()) {
            painter->drawPixmap(box, *picture);
        } else {
            painter->fillRect(box, lightGrey);
            if (picture) // it could not be loaded
                painter->drawPixmap(box.center() - QPoint(16, 16),
                                    MaterialIcon::pixmap(MaterialIcon::brokenImage, 32, grey));
        }
        // Only the fourth tile of a longer set has this label. The picture beneath is dimmed with
        // black at 153 of 255, or 60 percent, so that the white count stays readable.
        if (!tile.more.isEmpty()) {
            painter->fillRect(box, QColor(0, 0, 0, 153));
            painter->setPen(Qt::white);
            painter->setFont(sized(font, 18, QFont::Bold));
            painter->drawText(box, Qt::AlignCenter, BidiText::isolated(tile.more));
        }
        painter->restore();
    }

    void _paintDocument(QPainter *painter, const QRect &box, const ChatBubble &bubble, const QString &name, bool rtl,
                        const QFont &font) const
    {
        painter->setPen(Qt::NoPen);
        painter->setBrush(bubble.own ? QColor(255, 255, 255, 51) : lightGrey);
        painter->drawRoundedRect(box, 8, 8);
        const QColor iconColor = bubble.own ? QColor(Qt::white) : grey;
        // The icon is 20 pixels wide and sits 10 pixels in from the side where reading begins; the
        // + 1 again allows for the inclusive right edge.
        const int iconX = rtl ? box.right() - 10 - 20 + 1 : box.left() + 10;
        painter->drawPixmap(iconX, box.top() + (box.height() - 20) / 2,
                            MaterialIcon::pixmap(MaterialIcon::insertDriveFile, 20, iconColor));
        // The 38 pixels are the 10 of padding, the 20 of the icon and a gap of 8.
        const QRect label = rtl ? box.adjusted(10, 0, -38, 0) : box.adjusted(38, 0, -10, 0);
        painter->setPen(bubble.own ? QColor(Qt::white) : nearBlack);
        painter->setFont(documentFont(font));
        // The direction is taken from the whole name, so shortening it with an ellipsis can't flip
        // it.
        painter->drawText(label, (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter | directionOf(name),
                          QFontMetrics(documentFont(font)).elidedText(name, Qt::ElideRight, label.width()));
    }

    ChatMessageListView *_list;
};

} // namespace

// The model is handed a reference to a view still under construction. It merely stores it here;
// the view starts asking for rows at setModel(), when the source is already in place.
ChatMessageListView::ChatMessageListView(Source source, QWidget *parent)
    : QListView(parent), _source(std::move(source)), _model(new ChatMessageModel(*this)),
      _avatarHolder(new QWidget(this)), _ring(new ProgressCircle(28, 3, ColorManager::mainColor, viewport())),
      _longPress(new QTimer(this))
{
    setObjectName(QStringLiteral("messageList"));
    _longPress->setSingleShot(true);
    _longPress->setInterval(500);
    // The flag is raised before the signal goes out, so the release that ends this press isn't
    // taken for a tap as well.
    connect(_longPress, &QTimer::timeout, this, [this] {
        _longPressed = true;
        if (_pressed)
            longPress(*_pressed);
    });
    // The model was created without a parent, and this makes the view its owner.
    _model->setParent(this);
    // Avatar widgets live in this hidden holder and are seen solely as the pictures rendered from
    // them.
    _avatarHolder->hide();
    _ring->hide();
    setModel(_model);
    setItemDelegate(new ChatBubbleDelegate(this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Per-pixel scrolling makes the bar's value a pixel offset. reloadKeepingPlace() and
    // tapQuote() do their sums on that basis.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalScrollBar()->setSingleStep(24);
    // Jumps of the bar caused by a reload are not reported as scrolling. The animated scroll to a
    // quote is.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!_reloading)
            emit offsetChanged(value);
    });
    // Row heights depend on the width through text wrapping, so a resize has to lay the rows out
    // again.
    setResizeMode(QListView::Adjust);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
}

ChatMessageListView::~ChatMessageListView() = default;

int ChatMessageListView::rowOfMessage(std::size_t message) const
{
    // The loading row, when present, is row 0 and pushes every message down by one.
    return (_source.loadingMore() ? 1 : 0) + int(message);
}

std::optional<std::size_t> ChatMessageListView::messageOfRow(int row) const
{
    // While loading, row 0 gives -1 and so no message, and row 1 gives message 0. Rows past the
    // held bubbles give none either.
    const int message = row - (_source.loadingMore() ? 1 : 0);
    if (message < 0 || std::size_t(message) >= _bubbles.size())
        return std::nullopt;
    return std::size_t(message);
}

void ChatMessageListView::_clearBubbles()
{
    // Leaves one empty slot per message, to be filled on request. The id lookup goes too, because
    // it maps ids to indexes that may have shifted.
    _bubbles.assign(_source.messages().size(), std::nullopt);
    _rowsById.reset();
}

void ChatMessageListView::reload()
{
    // The bubbles are resized before the model reset, because the view may ask for row sizes as
    // soon as the reset is announced.
    _reloading = true;
    _clearBubbles();
    _model->reset(_bubbles.size());
    _placeOverlays();
    _reloading = false;
}

// What changes above the rows in view is at the top: the distance to the end stays.
void ChatMessageListView::reloadKeepingPlace()
{
    QScrollBar *bar = verticalScrollBar();
    // With a maximum of 1000 and a value of 0 the distance is 1000. If older messages raise the
    // maximum to 1600, the value becomes 600 and the same rows stay in view.
    const int fromEnd = bar->maximum() - bar->value();
    reload();
    // reload() has just cleared the flag, so it is raised again for the jump below.
    _reloading = true;
    // A model reset only schedules the layout. Without forcing it here, the bar's maximum would
    // still be the old one.
    doItemsLayout();
    bar->setValue(bar->maximum() - fromEnd);
    _reloading = false;
}

// The reference lasts until the next reload, and a later request at another width rewrites its
// rectangles in place. An index out of range throws.
const ChatBubble &ChatMessageListView::bubble(std::size_t message, int width) const
{
    std::optional<ChatBubble> &held = _bubbles.at(message);
    if (!held) {
        held.emplace();
        _fill(*held, message);
    }
    // Content doesn't depend on the width, so a resize repeats just the layout and not the fill.
    if (held->width != width)
        _layout(*held, width);
    return *held;
}

// Gathers all that doesn't depend on the width; sizes and positions are left to _layout.
void ChatMessageListView::_fill(ChatBubble &bubble, std::size_t index) const
{
    const ChatRoomMessageList &messages = _source.messages();
    const ChatMessage &message = messages[index];
    const QString own = _source.ownUsername();
    if (ChatRoomMessages::shouldShowDateSeparator(messages.all(), index))
        bubble.separator = ChatRoomMessages::dateSeparatorLabel(message.time, _source.now());
    bubble.sender = message.username;
    bubble.own = message.username == own;
    bubble.pending = message.pending();
    // Own messages keep an empty name, which leaves out the name line and its tap area.
    if (!bubble.own)
        bubble.senderName = Json::text(_source.user(message.username), "name");

    if (const std::optional<QString> replyTo = ChatRoomMessages::replyTo(message.messageInformation);
        replyTo && !messages.empty()) {
        // Built at the first reply after a reload and shared by the later ones, so they need no
        // scan of the whole list each.
        if (!_rowsById) {
            _rowsById.emplace();
            // Going backwards lets the earliest message win when an id occurs twice: with the same
            // id at 5 and 2, index 2 is inserted last and replaces 5. The test before the
            // decrement ends the loop at 0 without wrapping the unsigned index.
            for (std::size_t i = messages.size(); i-- > 0;) {
                if (messages[i].hasId())
                    _rowsById->insert(messages[i].idText(), i);
            }
        }
        const auto found = _rowsById->constFind(*replyTo);
        // A reply to a message that isn't in the list is shown without a quote.
        if (found != _rowsById->cend()) {
            const ChatMessage &quoted = messages[*found];
            bubble.quote = ChatBubble::Quote{*replyTo, Json::text(_source.user(quoted.username), "name"),
                                             ChatRoomMessages::quoted(ChatRoomMessages::textOf(quoted.message))};
            if (bubble.quote->name.isEmpty())
                bubble.quote->name = QStringLiteral("Unknown");
        }
    }

    const QString storage = _source.storageBaseUrl();
    bubble.images = ChatRoomMessages::items(message.message.if_contains("photo"));
    // At most four tiles are drawn, while bubble.images keeps the whole set.
    const std::size_t shown = std::min<std::size_t>(bubble.images.size(), 4);
    for (std::size_t i = 0; i < shown; ++i) {
        ChatBubble::Tile tile{
            ChatRoomMessages::storedAddress(ChatRoomMessages::itemAddress(bubble.images[i], "imageUrl"), storage), {}};
        // The fourth tile is dimmed and counts itself as hidden: 7 images show three plain tiles
        // and "+4", while exactly 4 images show no label.
        if (i == 3 && bubble.images.size() > 4)
            tile.more = QStringLiteral("+%1").arg(bubble.images.size() - 3);
        bubble.tiles.push_back(std::move(tile));
    }
    // The document's address is kept as the item gives it, without the storage base used for
    // images and audio.
    for (const Json::Value &item : ChatRoomMessages::items(message.message.if_contains("document")))
        bubble.documents.push_back(
            {ChatRoomMessages::documentName(item), ChatRoomMessages::itemAddress(item, "fileUrl")});
    // An audio entry that is present but null counts as no audio.
    if (const Json::Value *audio = message.message.if_contains("audio"); audio && !audio->is_null())
        bubble.audio = ChatRoomMessages::storedAddress(ChatRoomMessages::itemAddress(*audio, "audio"), storage);
    bubble.text = ChatRoomMessages::textOf(message.message);
    bubble.time = ChatRoomMessages::timeLabel(message.time);
}

// Measures the parts, sizes the bubble to the widest one and then places them from top to bottom.
// It may run repeatedly on one bubble, so it must overwrite or clear what an earlier width left
// behind.
void ChatMessageListView::_layout(ChatBubble &bubble, int width) const
{
    bubble.width = width;
    const QFont base = font();
    int y = 0;
    if (bubble.separator) {
        // The 24 extra pixels give the label 12 on either side.
        const int pillWidth = QFontMetrics(separatorFont(base)).horizontalAdvance(*bubble.separator) + 24;
        bubble.separatorRect = QRect((width - pillWidth) / 2, separatorSpace, pillWidth, separatorPill);
        y = separatorSpace * 2 + separatorPill;
    }
    y += rowGap;
    // The width left after the avatar, margins and padding, but at least 40 so that wrapping still
    // works in a very narrow view. At 400 pixels it is 308 less the avatar's diameter.
    const int maxContent = std::max(40, width - edge - avatarDiameter - avatarGap - farEdge - 2 * paddingX);

    // The parts from the top, each as wide as it needs.
    struct Part {
        QRect *rect;
        QSize size;
    };
    // Each part points at the rectangle it will fill, so those rectangles must stay where they are
    // until the placing loop is done.
    std::vector<Part> parts;
    const QFontMetrics names(nameFont(base));
    if (!bubble.own && !bubble.senderName.isEmpty())
        parts.push_back({&bubble.senderRect,
                         {std::min(maxContent, names.horizontalAdvance(bubble.senderName) + 1), names.height()}});
    else
        bubble.senderRect = {};
    if (bubble.quote) {
        const int inner = maxContent - quoteBar - 2 * quotePadding;
        const QFontMetrics quoteNames(quoteNameFont(base));
        const QSize text = wrapped(quoteTextFont(base), bubble.quote->text, inner);
        const int textWidth =
            std::max(std::min(inner, quoteNames.horizontalAdvance(bubble.quote->name) + 1), text.width());
        // The height allows at least one line for the text, so an empty quote keeps its shape. The
        // 2 is the gap below the name.
        parts.push_back({&bubble.quoteRect,
                         {textWidth + quoteBar + 2 * quotePadding,
                          quoteNames.height() + 2 +
                              std::max(text.height(), QFontMetrics(quoteTextFont(base)).height()) + 2 * quotePadding}});
    }
    QRect images;
    if (!bubble.tiles.empty()) {
        // Two columns need more than one tile and room for both. The row count rounds up: 3 tiles
        // in 2 columns give (3 + 1) / 2 = 2 rows.
        const int columns = bubble.tiles.size() > 1 && maxContent >= 2 * tileSize + tileGap ? 2 : 1;
        const int rows = int((bubble.tiles.size() + columns - 1) / columns);
        parts.push_back({&images,
                         {std::min(imageBlock, columns * tileSize + (columns - 1) * tileGap),
                          rows * tileSize + (rows - 1) * tileGap}});
    }
    // Sized once, before pointers to its elements are taken; growing it later would leave those
    // pointers dangling.
    std::vector<QRect> documents(bubble.documents.size());
    const QFontMetrics documentText(documentFont(base));
    // The 52 covers what _paintDocument sets aside, 38 before the name and 10 after it, plus 4 to
    // spare. A longer name is cut to the content width and shortened when painted.
    for (std::size_t i = 0; i < bubble.documents.size(); ++i)
        parts.push_back(
            {&documents[i],
             {std::min(maxContent, documentText.horizontalAdvance(bubble.documents[i].name) + 52), documentHeight}});
    if (bubble.audio)
        parts.push_back({&bubble.audioRect, {std::min(maxContent, audioSize.width()), audioSize.height()}});
    if (!bubble.text.isEmpty())
        parts.push_back({&bubble.textRect, wrapped(textFont(base), bubble.text, maxContent)});
    const QFontMetrics times(timeFont(base));
    const QSize time(times.horizontalAdvance(bubble.time) + 1, times.height());

    // Starting from the time's width makes room for it even when every other part is narrower.
    int content = time.width();
    for (const Part &part : parts)
        content = std::max(content, part.size.width());
    // Gaps go between parts, not before the first. Parts of 20 and 30 give 20 + 6 + 30 = 56, then
    // 4 more and the time line.
    int height = 0;
    for (const Part &part : parts)
        height += part.size.height() + (height > 0 ? partGap : 0);
    height += (height > 0 ? 4 : 0) + time.height();

    const int bubbleWidth = content + 2 * paddingX;
    const int bubbleHeight = height + 2 * paddingY;
    // An own bubble is placed by its right edge, next to the avatar, so a narrower one starts
    // further right.
    const int bubbleLeft =
        bubble.own ? width - edge - avatarDiameter - avatarGap - bubbleWidth : edge + avatarDiameter + avatarGap;
    bubble.bubbleRect = QRect(bubbleLeft, y, bubbleWidth, bubbleHeight);
    // The avatar's bottom lines up with the bubble's bottom, however tall the bubble is.
    bubble.avatarRect = QRect(bubble.own ? width - edge - avatarDiameter : edge, y + bubbleHeight - avatarDiameter,
                              avatarDiameter, avatarDiameter);
    int top = y + paddingY;
    const int left = bubbleLeft + paddingX;
    for (const Part &part : parts) {
        // The quote and the text take the whole width of the bubble's content.
        const bool fill = part.rect == &bubble.quoteRect || part.rect == &bubble.textRect;
        *part.rect = QRect(left, top, fill ? content : part.size.width(), part.size.height());
        top += part.size.height() + partGap;
    }
    // The loop left a full gap after the last part; this swaps its 6 pixels for the 4 counted in
    // the height. Parts of 20 and 30 starting at 14 end at 76, and the time goes to 74.
    if (!parts.empty())
        top += 4 - partGap;
    bubble.timeRect = QRect(left, top, content, time.height());

    // Emptied first because a new width may arrange the same tiles differently.
    bubble.tileRects.clear();
    // The column count is read back from the block's width, which exceeds one tile only when two
    // stand side by side. Tile 2 of such a block then goes to column 0 of the second row.
    const int columns = images.width() > tileSize ? 2 : 1;
    for (std::size_t i = 0; i < bubble.tiles.size(); ++i)
        bubble.tileRects.push_back(QRect(images.left() + int(i % columns) * (tileSize + tileGap),
                                         images.top() + int(i / columns) * (tileSize + tileGap), tileSize, tileSize));
    bubble.documentRects = std::move(documents);
    bubble.height = y + bubbleHeight + rowGap;
}

// The same mapping the delegate applies when painting. The two must agree, or taps and audio cards
// would miss what is drawn.
QRect ChatMessageListView::_mirrored(const QRect &rect, const QRect &row) const
{
    QRect placed = rect.translated(row.topLeft());
    if (layoutDirection() == Qt::RightToLeft)
        placed.moveLeft(row.left() + row.right() - placed.right());
    return placed;
}

QRect ChatMessageListView::rowRect(std::size_t message) const
{
    // In viewport coordinates, so the result shifts with scrolling and is negative at the top for
    // rows above the view.
    return visualRect(_model->index(rowOfMessage(message), 0));
}

void ChatMessageListView::noteDrawn(std::size_t message)
{
    // Messages without an id can't be quoted by one, so they aren't recorded.
    const ChatMessage &record = _source.messages()[message];
    if (record.hasId())
        _messageKeys.insert(record.idText());
}

// Returns the user's cached avatar, creating it on first request. The widget does the drawing and
// the list paints the picture taken of it.
ChatMessageListView::Avatar &ChatMessageListView::_avatar(const QString &username) const
{
    const auto found = _avatarsByName.find(username);
    if (found != _avatarsByName.end())
        return *found;
    const Json::Object user = _source.user(username);
    const QString name = Json::text(user, "name");
    InitialsAvatar::Look look;
    look.diameter = avatarDiameter;
    look.background = avatarBlue;
    look.foreground = nameBlue;
    look.fontSize = 14;
    auto *widget = new InitialsAvatar(name.isEmpty() ? username : name, Json::text(user, "image"), look,
                                      QLatin1String(InitialsAvatar::personFallback), _avatarHolder);
    // The entry goes in before the first draw(), which looks it up by name.
    Avatar &avatar = *_avatarsByName.insert(username, Avatar{widget, {}});
    // The closure holds the name and not a reference to the entry, since later inserts may move
    // entries about.
    const auto draw = [this, username] {
        Avatar &drawn = _avatarsByName[username];
        const qreal ratio = devicePixelRatioF();
        QPixmap picture(QSize(avatarDiameter, avatarDiameter) * ratio);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        // Leaving out the window background keeps the pixels around the avatar transparent.
        drawn.widget->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
        drawn.picture = picture;
    };
    // Drawn at once so there is something to paint, and again when the widget reports that its
    // picture has settled.
    draw();
    connect(widget, &InitialsAvatar::pictureSettled, this, [this, draw] {
        draw();
        viewport()->update();
    });
    return avatar;
}

InitialsAvatar *ChatMessageListView::avatar(const QString &username) const
{
    // A plain lookup: a user whose avatar hasn't been requested yet gives null, and nothing is
    // created.
    const auto found = _avatarsByName.constFind(username);
    return found != _avatarsByName.cend() ? found->widget : nullptr;
}

QPixmap ChatMessageListView::avatarPicture(const QString &username) const
{
    return _avatar(username).picture;
}

std::optional<QPixmap> ChatMessageListView::tilePicture(const QString &address) const
{
    const auto found = _pictures.constFind(address);
    if (found != _pictures.cend()) {
        if (found->failed)
            return QPixmap();
        if (found->tile.isNull())
            return std::nullopt;
        return found->tile;
    }
    // The empty entry marks the address as requested. Without it, every repaint during the
    // download would start another load.
    _pictures.insert(address, Picture{});
    // Painting gets here through a const method, while the loader and the connections need a
    // non-const object.
    auto *self = const_cast<ChatMessageListView *>(this);
    const ImageWait *wait = NetworkImageLoader::instance().load(QUrl(address), self);
    connect(wait, &ImageWait::loaded, self, [self, address](const QImage &image) {
        const qreal ratio = self->devicePixelRatioF();
        const QSize size = QSize(tileSize, tileSize) * ratio;
        // Scales until the tile is covered and then cuts out the middle. For a 100 by 100 tile, an
        // 800 by 400 image becomes 200 by 100 and is cut from x = 50.
        const QImage cover = image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        QPixmap tile = QPixmap::fromImage(cover.copy(
            (cover.width() - size.width()) / 2, (cover.height() - size.height()) / 2, size.width(), size.height()));
        tile.setDevicePixelRatio(ratio);
        self->_pictures[address].tile = tile;
        self->viewport()->update();
    });
    connect(wait, &ImageWait::failed, self, [self, address] {
        // The failure stays in the cache, so the address isn't requested again by later repaints.
        self->_pictures[address].failed = true;
        self->viewport()->update();
    });
    return std::nullopt;
}

WindowsAudioPlayerWidget *ChatMessageListView::audioCard(std::size_t message) const
{
    if (message >= _bubbles.size())
        return nullptr;
    const ChatBubble &shown = bubble(message);
    if (!shown.audio)
        return nullptr;
    // Null as well while no card has been made; that happens when the row first comes into view.
    return _audioCards.value(cardKey(_source.messages()[message], message, *shown.audio));
}

// The ring and the voice-note cards of the rows in view go over them; the
// cards of the other rows are hidden, and kept.
void ChatMessageListView::_placeOverlays()
{
    // Has to run after whatever moves rows, since the overlays are child widgets that don't follow
    // the painted rows by themselves.
    const QRect view = viewport()->rect();
    const bool ring = _source.loadingMore();
    if (ring) {
        const QRect row = visualRect(_model->index(0, 0));
        _ring->move(row.center() - QPoint(_ring->width() / 2, _ring->height() / 2));
    }
    _ring->setVisible(ring && visualRect(_model->index(0, 0)).intersects(view));

    QSet<QWidget *> shown;
    // Starts at the row under the top left corner. If there is none, as in an empty list, the last
    // loop hides all the cards.
    const QModelIndex first = indexAt(view.topLeft());
    if (first.isValid()) {
        for (int row = first.row(); row < _model->rowCount({}); ++row) {
            const QRect rect = visualRect(_model->index(row, 0));
            if (rect.top() > view.bottom())
                break;
            const std::optional<std::size_t> message = messageOfRow(row);
            if (!message)
                continue;
            const ChatBubble &drawn = bubble(*message, rect.width());
            if (!drawn.audio)
                continue;
            const QString key = cardKey(_source.messages()[*message], *message, *drawn.audio);
            // The lookup adds an empty entry for a new key. The pointer also turns null if its
            // card is destroyed elsewhere, and a new card is then made.
            QPointer<WindowsAudioPlayerWidget> &card = _audioCards[key];
            if (!card)
                card = new WindowsAudioPlayerWidget(*drawn.audio, false, viewport());
            card->setGeometry(_mirrored(drawn.audioRect, rect));
            card->show();
            shown.insert(card);
        }
    }
    // This also reaches cards whose messages are no longer in the list.
    for (const QPointer<WindowsAudioPlayerWidget> &card : std::as_const(_audioCards)) {
        if (card && !shown.contains(card))
            card->hide();
    }
}

void ChatMessageListView::scrollContentsBy(int dx, int dy)
{
    // The base class moves the rows first, so that the positions read afterwards are the new ones.
    QListView::scrollContentsBy(dx, dy);
    _placeOverlays();
}

void ChatMessageListView::updateGeometries()
{
    QListView::updateGeometries();
    _placeOverlays();
}

void ChatMessageListView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    _placeOverlays();
}

std::optional<std::size_t> ChatMessageListView::_bubbleAt(const QPoint &at) const
{
    const QModelIndex index = indexAt(at);
    const std::optional<std::size_t> message = index.isValid() ? messageOfRow(index.row()) : std::nullopt;
    if (!message)
        return std::nullopt;
    const QRect row = visualRect(index);
    // A point in the row but outside the bubble, such as on the avatar or the date, counts as no
    // hit.
    if (!_mirrored(bubble(*message, row.width()).bubbleRect, row).contains(at))
        return std::nullopt;
    return message;
}

void ChatMessageListView::mousePressEvent(QMouseEvent *event)
{
    QListView::mousePressEvent(event);
    // Cleared on each press, so a flag left from an earlier press can't swallow the next tap.
    _longPressed = false;
    // The timer starts only for a left press that lands on a bubble.
    _pressed = event->button() == Qt::LeftButton ? _bubbleAt(event->position().toPoint()) : std::nullopt;
    if (_pressed)
        _longPress->start();
}

void ChatMessageListView::contextMenuEvent(QContextMenuEvent *event)
{
    // The context menu request gives the same signal as a long press, without the wait.
    if (const std::optional<std::size_t> message = _bubbleAt(event->pos()))
        longPress(*message);
}

void ChatMessageListView::longPress(std::size_t message)
{
    emit messageLongPressed(message);
}

void ChatMessageListView::mouseReleaseEvent(QMouseEvent *event)
{
    QListView::mouseReleaseEvent(event);
    // Stopping the timer keeps a short tap from turning into a long press after the button is up.
    _longPress->stop();
    // The exchange reads the flag and clears it in one step; a release that follows a long press
    // ends here.
    if (event->button() != Qt::LeftButton || std::exchange(_longPressed, false))
        return;
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    const std::optional<std::size_t> message = index.isValid() ? messageOfRow(index.row()) : std::nullopt;
    if (!message)
        return;
    const QRect row = visualRect(index);
    const ChatBubble &shown = bubble(*message, row.width());
    // Own messages have a null name rectangle. The parts are stacked without overlap, so at most
    // one test matches, and a tap on the text or the time does nothing.
    if (!shown.senderRect.isNull() && _mirrored(shown.senderRect, row).contains(at))
        return tapSender(*message);
    if (shown.quote && _mirrored(shown.quoteRect, row).contains(at))
        return tapQuote(*message);
    for (std::size_t i = 0; i < shown.tileRects.size(); ++i) {
        if (_mirrored(shown.tileRects[i], row).contains(at))
            return tapTile(*message, int(i));
    }
    for (std::size_t i = 0; i < shown.documentRects.size(); ++i) {
        if (_mirrored(shown.documentRects[i], row).contains(at))
            return tapDocument(*message, int(i));
    }
}

void ChatMessageListView::tapSender(std::size_t message)
{
    emit senderTapped(bubble(message).sender);
}

void ChatMessageListView::tapTile(std::size_t message, int tile)
{
    // The fourth tile reports index 3 whether or not it carries a count.
    emit imageTapped(message, tile);
}

void ChatMessageListView::tapDocument(std::size_t message, int document)
{
    // The index must belong to this message's documents, otherwise at() throws.
    const ChatBubble::Document &shown = bubble(message).documents.at(std::size_t(document));
    emit documentTapped(shown.address, shown.name);
}

// Brings the quoted bubble into view when its row is built: in view, or
// within a screenful of it.
void ChatMessageListView::tapQuote(std::size_t message)
{
    const ChatBubble &shown = bubble(message);
    // Besides having a quote, the message needs its quoted one to have been painted at some time.
    if (!shown.quote || !_messageKeys.contains(shown.quote->id))
        return;
    const std::optional<std::size_t> quoted = _source.messages().indexOf(shown.quote->id);
    if (!quoted)
        return;
    const QRect target = rowRect(*quoted);
    // The visible area stretched by its own height both ways: for a 600 pixel view, from 600 above
    // it to 600 below.
    const QRect built = viewport()->rect().adjusted(0, -viewport()->height(), 0, viewport()->height());
    if (!target.intersects(built))
        return;
    QScrollBar *bar = verticalScrollBar();
    // The row's top is relative to the viewport, so adding it to the offset brings the row to the
    // upper edge: 900 with a top of -300 gives 600. The clamp matters near either end of the list.
    const int to = std::clamp(bar->value() + target.top(), bar->minimum(), bar->maximum());
    // A scroll still running is removed first, or both animations would set the bar in turn.
    delete _quoteScroll;
    _quoteScroll = new QVariantAnimation(this);
    _quoteScroll->setDuration(300);
    _quoteScroll->setEasingCurve(QEasingCurve::InOutCubic);
    _quoteScroll->setStartValue(bar->value());
    _quoteScroll->setEndValue(to);
    connect(_quoteScroll, &QVariantAnimation::valueChanged, bar,
            [bar](const QVariant &value) { bar->setValue(value.toInt()); });
    _quoteScroll->start();
}
