#pragma once

#include "shared/components/generic_table_widget.h"
#include "shared/utilities/json.h"

#include <QDateTime>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QStringList>
#include <QVariantList>

#include <functional>

// What one ticket looks like in the ticket list: its table row and its card.
namespace TicketListParts {

using TicketAction = std::function<void(const Json::Object &ticket)>;

// Avatars in a row of the table; the card shows every owner.
inline constexpr int tableOwners = 3;
inline constexpr int avatarSide = 40;
inline constexpr int avatarGap = 4;
inline constexpr int cardHeight = 250;
inline constexpr int cardGap = 4;
inline constexpr int shimmerHeight = 110;

// The nine headers: days, number, subject, status, type, priority, owners, by, "Actions".
QStringList columns();
// Components in cells; status, type and priority as purple, green and blue badges.
GenericTableOptions tableOptions();

// One row's cells in the order of the columns. The owners cell holds up to
// three avatars (an empty text without owners), the last an outlined "Edit"
// button that runs onEdit and not the row's tap.
QVariantList tableCells(const Json::Object &ticket, const Json::Object &priorities, const QDateTime &now,
                        const TicketAction &onEdit);

// The owners as a row of 40 by 40 avatars, 4 apart; at most limit of them (0: all).
QWidget *ownerAvatars(const Json::Object &ticket, int limit);
// The "subject" ("N/A" without one) in bold, cut after two lines.
QLabel *subjectText(const Json::Object &ticket, QWidget *parent);
// Every owner's avatar in one line that scrolls sideways.
QScrollArea *ownerStrip(const Json::Object &ticket, QWidget *parent);

// The card of the ticket at that index of the shown rows: even ones tinted,
// odd ones near-white with a border. A tap anywhere on it runs onTap.
class TicketCard : public QFrame {
    Q_OBJECT
public:
    TicketCard(const Json::Object &ticket, int index, const Json::Object &priorities, const QDateTime &now,
               TicketAction onTap, QWidget *parent = nullptr);

    const Json::Object &ticket() const { return _ticket; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Json::Object _ticket;
    TicketAction _onTap;
};

} // namespace TicketListParts
