#pragma once

#include "shared/components/generic_table_widget.h"
#include "shared/utilities/json.h"

#include <QDateTime>
#include <QFrame>
#include <QStringList>
#include <QVariantList>

#include <functional>

class ElidedLabel;
class QBoxLayout;
class QLabel;

// What one lead looks like in the lead list: its table row and its card.
namespace LeadListParts {

using LeadAction = std::function<void(const Json::Object &lead)>;
// The status name of a lead's "status"; "N/A" when unknown.
using StatusName = std::function<QString(const Json::Object &lead)>;

inline constexpr int cardHeight = 180;
inline constexpr int cardGap = 8;
inline constexpr int shimmerCards = 2;
inline constexpr int shimmerHeight = 110;

inline const QString cardPattern = QStringLiteral("dd MMM yyyy  hh:mm a");
inline const QString tablePattern = QStringLiteral("yyyy-MM-dd hh:mm a");

// The six headers: business, status, name, e-mail, phone, last updated.
QStringList columns();
// The status as a badge in the main colour.
GenericTableOptions tableOptions();
// One row's cells in the order of the columns; "updated_at" missing shows now.
QVariantList tableCells(const Json::Object &lead, const QString &statusName, const QDateTime &now);
// The member as text; "N/A" when it is missing or null.
QString shownText(const Json::Object &lead, std::string_view key);
// A date-time text in the pattern as it was written; empty for a missing value.
QString formatDateTime(const Json::Object &lead, std::string_view key, const QString &pattern);

// The card of the lead at that index of the shown rows: even ones light
// violet without a border, odd ones white with a thin border and a slight
// shadow. A tap anywhere on it runs onTap.
class LeadCard : public QFrame {
    Q_OBJECT
public:
    LeadCard(const Json::Object &lead, int index, const QString &statusName, LeadAction onTap,
             QWidget *parent = nullptr);

    const Json::Object &lead() const { return _lead; }
    ElidedLabel *nameLabel() const { return _name; }
    QLabel *statusPill() const { return _status; }
    ElidedLabel *emailLabel() const { return _email; }
    ElidedLabel *phoneLabel() const { return _phone; }
    ElidedLabel *createdLabel() const { return _created; }
    bool plain() const { return _plain; }
    // The card moved to that index of the shown rows.
    void setIndex(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // One line: a 16-pixel grey icon, an 8-pixel gap and the text cut with an ellipsis.
    ElidedLabel *_infoRow(QBoxLayout *column, char32_t icon, const QString &text, const char *name);

    Json::Object _lead;
    bool _plain;
    LeadAction _onTap;
    ElidedLabel *_name;
    QLabel *_status;
    ElidedLabel *_email;
    ElidedLabel *_phone;
    ElidedLabel *_created;
};

} // namespace LeadListParts
