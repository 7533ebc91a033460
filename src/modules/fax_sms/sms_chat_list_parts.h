#pragma once

#include "shared/utilities/json.h"

#include <QFrame>
#include <QLabel>
#include <QStringList>
#include <QVariantList>

#include <functional>

class ClampedLabel;

// What one conversation looks like in the SMS list: its table row and its card.
namespace SmsChatListParts {

inline constexpr int cardHeight = 200;
inline constexpr int pillWidth = 120;

// Last message, with, status, owner, date.
QStringList columns();
QVariantList tableCells(const Json::Object &record);
// The status as a 120-wide rounded pill, white text on the status colour.
QLabel *statusPill(const Json::Object &record, QWidget *parent = nullptr);
// The decoded newest message in a light-blue rounded box, at most 2 lines.
ClampedLabel *messageBox(const Json::Object &record, QWidget *parent = nullptr);
// The owner label, " : " and the owner's name or the empty-section text.
QString ownerLine(const Json::Object &record);

// One conversation's card: light amber at even positions, off-white at odd
// ones; a chat icon with a red badge while "unread_count" is above 0.
class SmsChatCard : public QFrame {
    Q_OBJECT
public:
    SmsChatCard(const Json::Object &record, int index, std::function<void(const Json::Object &)> onTap,
                QWidget *parent = nullptr);

    bool even() const { return _even; }
    QLabel *titleLabel() const { return _title; }
    QLabel *dateLabel() const { return _date; }
    QLabel *ownerLabel() const { return _owner; }
    QLabel *senderLabel() const { return _sender; }
    ClampedLabel *messageLabel() const { return _message; }
    QLabel *pill() const { return _pill; }
    QLabel *unreadBadge() const { return _badge; } // null without unread messages

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Json::Object _record;
    bool _even;
    std::function<void(const Json::Object &)> _onTap;
    QLabel *_title;
    QLabel *_date;
    QLabel *_owner;
    QLabel *_sender;
    ClampedLabel *_message;
    QLabel *_pill;
    QLabel *_badge = nullptr;
};

} // namespace SmsChatListParts
