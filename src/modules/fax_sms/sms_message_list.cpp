/*
 * Shows a conversation's messages as chat bubbles in a list view and lets the text under the mouse
 * be selected. The constructor turns the JSON messages into SmsBubble entries, the model exposes
 * their text, and the delegate takes heights and rectangles from bubble(), which measures on
 * demand and caches the result. The row last entered by the mouse carries a read-only text editor
 * over its bubble, and paint() leaves that row's text out.
 */
#include "modules/fax_sms/sms_message_list.h"

#include "modules/fax_sms/sms_chat_records.h"
#include "modules/fax_sms/smschat_details_screen.h"
#include "shared/network/color_manager.h"
#include "widgets/text/wrapped_text.h"

#include <QAbstractListModel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include <cmath>

namespace {

const QColor lavender = QColor::fromRgba(0xFFEDE7F6);
const QColor offWhite = QColor::fromRgba(0xFFFAFAFA);
const QColor timeGrey = QColor::fromRgba(0xFF757575);

// Long words break anywhere, so no text runs out of its bubble.
QTextOption wrapping(Qt::LayoutDirection direction)
{
    return WrappedText::option(QStyle::visualAlignment(direction, Qt::AlignLeft));
}

class SmsMessageModel : public QAbstractListModel {
public:
    SmsMessageModel(const SmsMessageList &list, QObject *parent) : QAbstractListModel(parent), _list(list) {}

    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : _list.count(); }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= _list.count())
            return {};
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return _list.text(index.row());
        return {};
    }

private:
    const SmsMessageList &_list;
};

class SmsBubbleDelegate : public QStyledItemDelegate {
public:
    explicit SmsBubbleDelegate(SmsMessageList *list) : QStyledItemDelegate(list), _list(list) {}

    // The height comes from the same cached bubble that paint() draws, so the two agree.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        return {0, _list->bubble(index.row()).height};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const SmsBubble &bubble = _list->bubble(index.row());
        const auto place = [&](const QRect &rect) {
            return SmsMessageList::placed(rect, option.rect, option.direction);
        };
        const QRectF frame = QRectF(place(bubble.bubbleRect)).adjusted(0.5, 0.5, -0.5, -0.5);
        // The corner toward the sender's edge is square.
        const bool squareRight = bubble.mine == (option.direction == Qt::LeftToRight);
        const qreal corner = SmsMessageList::radius;
        QPainterPath outline;
        outline.addRoundedRect(frame, corner, corner);
        // Uniting a square of the radius' size with the outline fills one rounded top corner: the
        // right one for own messages in a left-to-right layout and for the client's in a
        // right-to-left one, else the left.
        QPainterPath square;
        square.addRect(squareRight ? QRectF(frame.right() - corner, frame.top(), corner, corner)
                                   : QRectF(frame.left(), frame.top(), corner, corner));
        outline = outline.united(square);

        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(ColorManager::mainColor, 1));
        painter->setBrush(bubble.mine ? lavender : offWhite);
        painter->drawPath(outline);
        painter->restore();

        // The row with the open editor draws no text here, as the editor's background is
        // transparent and the text would show twice. The "row" property set in createEditor()
        // tells which row that is.
        if (_list->selectableText() == nullptr || _list->selectableText()->property("row").toInt() != index.row()) {
            const QRect text = place(bubble.textRect);
            QTextLayout layout(bubble.text, option.font);
            layout.setTextOption(wrapping(option.direction));
            WrappedText::layOut(layout, text.width());
            painter->save();
            painter->setPen(option.palette.color(QPalette::Text));
            layout.draw(painter, text.topLeft());
            painter->restore();
        }

        painter->save();
        painter->setFont(_list->infoFont());
        const QFontMetricsF metrics(painter->font());
        painter->setPen(ColorManager::red);
        const QRect status = place(bubble.statusRect);
        painter->drawText(status, Qt::AlignVCenter | Qt::AlignLeading,
                          metrics.elidedText(bubble.status, Qt::ElideRight, status.width()));
        painter->setPen(timeGrey);
        const QRect time = place(bubble.timeRect);
        painter->drawText(time, Qt::AlignVCenter | Qt::AlignTrailing,
                          metrics.elidedText(bubble.time, Qt::ElideRight, time.width()));
        painter->restore();
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        auto *text = new QTextEdit(parent);
        text->setObjectName(QStringLiteral("selectableText"));
        text->setProperty("row", index.row());
        text->setReadOnly(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        text->setFrameShape(QFrame::NoFrame);
        text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        text->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        text->document()->setDocumentMargin(0);
        text->setFont(option.font);
        text->viewport()->setAutoFillBackground(false);
        text->setAutoFillBackground(false);
        text->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
        text->setPlainText(_list->text(index.row()));
        return text;
    }

    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override
    {
        // A little room at the end: the document breaks lines a pixel sooner than a bare layout.
        QRect text = _list->bubble(index.row()).textRect;
        // Widened before placed() mirrors it, so the extra room lies at the reading end in a
        // right-to-left layout too.
        text.setRight(text.right() + SmsMessageList::padding.right() / 2);
        editor->setGeometry(SmsMessageList::placed(text, option.rect, option.direction));
    }

    // Does nothing because createEditor() has already set the plain text; the base version would
    // write it to QTextEdit's user property, its HTML, and tags in a message would be rendered.
    void setEditorData(QWidget *, const QModelIndex &) const override {}
    void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const override {}

private:
    SmsMessageList *_list;
};

} // namespace

// The bubbles are filled before the model is set, since the model takes its row count from them. A
// null array gives an empty list.
SmsMessageList::SmsMessageList(const Json::Array *messages, QWidget *parent) : QListView(parent)
{
    setObjectName(QStringLiteral("messages"));
    if (messages) {
        _bubbles.reserve(messages->size());
        for (const Json::Value &message : *messages) {
            // Entries that are no objects are skipped, so a row number can be lower than the
            // message's place in the array.
            const Json::Object *fields = message.if_object();
            if (!fields)
                continue;
            SmsBubble &bubble = _bubbles.emplace_back();
            bubble.mine = Json::integer(*fields, "by", -1) == 0;
            bubble.text = SmsChat::messageText(*fields);
            bubble.status = SmschatDetailsScreen::getStatusText(*fields);
            bubble.time = SmsChat::dateText(*fields);
        }
    }
    setModel(new SmsMessageModel(*this, this));
    setItemDelegate(new SmsBubbleDelegate(this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalScrollBar()->setSingleStep(24);
    // Without mouse tracking, entered() is sent only while a button is held, and merely hovering
    // would not make a text selectable.
    setMouseTracking(true);
    connect(this, &QAbstractItemView::entered, this, [this](const QModelIndex &index) { selectText(index.row()); });
}

QFont SmsMessageList::infoFont() const
{
    QFont small = font();
    small.setPixelSize(infoPixelSize);
    return small;
}

// Brings the cached bubble up to date before returning it: a changed width limit measures it
// again, then _place() follows the viewport's width. The message must lie in 0 to count() - 1, as
// at() throws otherwise. The first bubble has a margin above it and the last one a margin below;
// the others end with the gap.
const SmsBubble &SmsMessageList::bubble(int message) const
{
    SmsBubble &held = _bubbles.at(std::size_t(message));
    if (held.widest != _widest)
        _buildChatMessage(held);
    _place(held, message == 0, viewport()->width());
    const bool last = message + 1 == count();
    held.height = held.offset.y() + held.bubbleRect.height() + (last ? margin : gap);
    return held;
}

// Measures at the origin and leaves the position to _place(). The inner width is the wider of text
// and info line, up to the limit: with a text 80 wide, a status of 60 and a time of 110, both
// within _infoWidth, it is 170 plus infoGap if the limit allows that. The status starts at the
// left end of that width, the time finishes at its right end.
void SmsMessageList::_buildChatMessage(SmsBubble &bubble) const
{
    const int innerWidest = std::max(1, _widest - padding.left() - padding.right());
    QTextLayout text(bubble.text, font());
    text.setTextOption(wrapping(Qt::LeftToRight));
    const QSizeF textSize = WrappedText::layOut(text, innerWidest);
    const int textWidth = std::min(innerWidest, int(std::ceil(textSize.width())));
    const int textHeight = int(std::ceil(textSize.height()));

    const QFontMetricsF info(infoFont());
    const auto advance = [&](const QString &text) { return int(std::ceil(info.horizontalAdvance(text))); };
    const int infoHeight = int(std::ceil(info.height()));
    const int statusWidth = std::min({_infoWidth, advance(bubble.status), innerWidest});
    const int timeWidth = std::min({_infoWidth, advance(bubble.time), innerWidest});
    const int inner = std::min(innerWidest, std::max(textWidth, statusWidth + infoGap + timeWidth));
    const int infoTop = padding.top() + textHeight + lineGap;

    bubble.widest = _widest;
    bubble.offset = {};
    // No viewport has a width of -1, so the next _place() is sure to move the fresh rectangles.
    bubble.rowWidth = -1;
    bubble.bubbleRect = QRect(0, 0, inner + padding.left() + padding.right(), infoTop + infoHeight + padding.bottom());
    bubble.textRect = QRect(padding.left(), padding.top(), textWidth, textHeight);
    bubble.statusRect = QRect(padding.left(), infoTop, statusWidth, infoHeight);
    bubble.timeRect = QRect(padding.left() + inner - timeWidth, infoTop, timeWidth, infoHeight);
}

// The own messages stand at the end of the row, the client's at its start.
void SmsMessageList::_place(SmsBubble &bubble, bool first, int rowWidth) const
{
    const QPoint offset(bubble.mine ? rowWidth - margin - bubble.bubbleRect.width() : margin, first ? margin : 0);
    if (bubble.rowWidth == rowWidth && offset == bubble.offset)
        return;
    // The rectangles already contain the old offset, so they move by the difference: when the row
    // grows from 400 to 500, an own bubble goes 100 to the right and a client's stays.
    const QPoint by = offset - bubble.offset;
    for (QRect *rect : {&bubble.bubbleRect, &bubble.textRect, &bubble.statusRect, &bubble.timeRect})
        rect->translate(by);
    bubble.offset = offset;
    bubble.rowWidth = rowWidth;
}

// Takes a rectangle from row to view coordinates and mirrors it within the row for right-to-left.
// In a row from 0 to 399, a rectangle from 10 to 109 gets its left at 0 + 399 - 109 = 290 and ends
// at 389, again 10 from the edge.
QRect SmsMessageList::placed(const QRect &rect, const QRect &row, Qt::LayoutDirection direction)
{
    QRect placed = rect.translated(row.topLeft());
    if (direction == Qt::RightToLeft)
        placed.moveLeft(row.left() + row.right() - placed.right());
    return placed;
}

QRect SmsMessageList::bubbleRectInView(int message) const
{
    return placed(bubble(message).bubbleRect, visualRect(model()->index(message, 0)), layoutDirection());
}

void SmsMessageList::setWidths(int widest, int infoWidth)
{
    if (widest == _widest && infoWidth == _infoWidth)
        return;
    _widest = widest;
    _infoWidth = infoWidth;
    // This asks for a new layout and measures nothing itself; bubble() measures an entry again
    // once its stored limit differs from _widest.
    scheduleDelayedItemsLayout();
}

// Staying on the same row keeps the editor and with it the selection. Otherwise the old editor is
// closed before the next is opened, so two rows never hold one together; a row outside the model
// opens none.
void SmsMessageList::selectText(int message)
{
    if (_selectable.isValid() && _selectable.row() == message)
        return;
    if (_selectable.isValid())
        closePersistentEditor(_selectable);
    _selectable = QPersistentModelIndex(model()->index(message, 0));
    if (_selectable.isValid())
        openPersistentEditor(_selectable);
}

// Null until a row has been entered, and when the remembered index is no longer valid.
QTextEdit *SmsMessageList::selectableText() const
{
    return _selectable.isValid() ? qobject_cast<QTextEdit *>(indexWidget(_selectable)) : nullptr;
}
