#pragma once

#include "modules/tickets/ticket_lookups.h"
#include "shared/components/generic_table_widget.h"
#include "shared/components/list_frame.h"
#include "shared/utilities/json.h"

#include <QDateTime>
#include <QFrame>
#include <QLabel>
#include <QLoggingCategory>
#include <QScrollArea>
#include <QStringList>
#include <QVariantList>

#include <functional>

class GenericDataFetcher;

// What one ticket looks like in the ticket list: its table row and its card.
namespace TicketListParts {

using TicketAction = std::function<void(const Json::Object &ticket)>;

// Whose list shows the ticket. Staff: a missing value is the empty text and
// the priority a blue chip. Customer: a missing value (also a priority
// without a name, a ticket without owners) is "N/A", the card's heading is
// centred and its priority drawn in the warm yellow on the main colour.
enum class Look { Staff, Customer };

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
// three avatars (the missing text without owners), the last an outlined
// "Edit" button that runs onEdit and not the row's tap.
QVariantList tableCells(const Json::Object &ticket, const Json::Object &priorities, const QDateTime &now,
                        const TicketAction &onEdit, Look look = Look::Staff);

// What a ticket list hands its frame.
struct ListActions {
    const Json::Object *priorities = nullptr; // the screen's priority names, read at each draw
    std::function<QDateTime()> now;
    TicketAction onOpen; // a row's or a card's tap
    TicketAction onEdit; // a row's "Edit"
    std::function<QWidget *()> emptyPanel;
    std::function<void()> onRefresh;
};
// The table and the cards of the look in as many columns as the width
// gives, a 110 high shimmer while a page loads, the footer ("page / last")
// in every state and the empty panel only while the loaded page has no rows.
ListFrameLayout listLayout(Look look, ListActions actions);

// A priority look-up's outcome on a list: read names replace the names and
// the list redraws; a refusal sets the loader's error flag (the server-busy
// block); no answer or another shape changes nothing. Each but a read is said
// on the console of the category.
void applyPriorities(const TicketLookups::Outcome &outcome, Json::Object &names, ListFrame *list,
                     GenericDataFetcher &loader, const QLoggingCategory &(*category)());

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
               TicketAction onTap, Look look = Look::Staff, QWidget *parent = nullptr);

    const Json::Object &ticket() const { return _ticket; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Json::Object _ticket;
    TicketAction _onTap;
};

} // namespace TicketListParts
