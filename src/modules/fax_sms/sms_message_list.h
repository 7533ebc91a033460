#pragma once

#include "shared/utilities/json.h"

#include <QListView>
#include <QPersistentModelIndex>
#include <QRect>

#include <vector>

class QTextEdit;

// What one message shows and where, for one widest bubble. Rectangles are in
// the row's own coordinates for a left-to-right row; a right-to-left row
// mirrors them.
struct SmsBubble {
    bool mine = false;
    QString text;
    QString status;
    QString time;

    int widest = -1;   // the widest bubble the rectangles were made for
    int rowWidth = -1; // the width of the row they are placed in
    QPoint offset;     // where the bubble's corner is in its row
    int height = 0;    // the row's height, the gap below it included
    QRect bubbleRect;
    QRect textRect;
    QRect statusRect;
    QRect timeRect;
};

// The messages of one SMS conversation as bubbles, oldest first. A row is
// laid out once per width and drawn only while in view; the text under the
// mouse becomes selectable.
class SmsMessageList : public QListView {
    Q_OBJECT
public:
    static constexpr int margin = 12;
    static constexpr int gap = 8;
    static constexpr int radius = 12;
    static constexpr QMargins padding{10, 8, 10, 6};
    static constexpr int lineGap = 4;
    static constexpr int infoGap = 8;
    static constexpr int infoPixelSize = 11;

    explicit SmsMessageList(const Json::Array *messages, QWidget *parent = nullptr);

    int count() const { return int(_bubbles.size()); }
    const QString &text(int message) const { return _bubbles.at(std::size_t(message)).text; }
    const SmsBubble &bubble(int message) const;
    // The bubble's rectangle in viewport coordinates.
    QRect bubbleRectInView(int message) const;
    // A bubble is at most widest wide; its status and time at most infoWidth each.
    void setWidths(int widest, int infoWidth);

    // Makes the message's text selectable: a read-only text over it.
    void selectText(int message);
    // The selectable text while it is shown, else null.
    QTextEdit *selectableText() const;

    // Places a rectangle of a row's own coordinates into the row, mirrored
    // in a right-to-left layout.
    static QRect placed(const QRect &rect, const QRect &row, Qt::LayoutDirection direction);
    QFont infoFont() const;

private:
    // Lays one message out for the widest bubble.
    void _buildChatMessage(SmsBubble &bubble) const;
    void _place(SmsBubble &bubble, bool first, int rowWidth) const;

    mutable std::vector<SmsBubble> _bubbles;
    int _widest = 0;
    int _infoWidth = 0;
    QPersistentModelIndex _selectable;
};
