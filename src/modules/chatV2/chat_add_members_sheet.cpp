/*
 * Builds the sheet's widgets once and redraws its partner rows whenever the search text or the
 * picks change. The room's member names are copied at construction, while partners, names and
 * owners are read from the profile again at each rebuild. A tap on a row goes through toggle to
 * _buildRows, which first has _refresh update the count and the buttons and then replaces the
 * rows. The profile is held by a guarded pointer, so the sheet can outlive it and then shows no
 * rows. Confirming closes the sheet before the picks reach the profile.
 */
#include "modules/chatV2/chat_add_members_sheet.h"

#include "modules/chatV2/chat_profile_screen.h"
#include "modules/chatV2/chat_protocol.h"
#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "shared/components/queue_views.h"
#include "shared/network/color_manager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QColor red = QColor::fromRgba(0xFFF44336);
const QColor amber = QColor::fromRgba(0xFFFFC107);
const QColor darkText = QColor::fromRgba(0xFF212121);
const QColor subtleText = QColor::fromRgba(0xFF757575);

// if_contains gives a null pointer for a missing key, and that pointer is passed on as it is, so
// valueText decides which text stands for an absent field.
QString field(const Json::Object &record, std::string_view key)
{
    return ChatProtocol::valueText(record.if_contains(key));
}

// The ground colour is written with its alpha first, as style sheets read it: amber becomes
// "#ffffc107". The object name is what tells one badge from another, as the look differs only in
// text and colour.
QLabel *badge(const QString &text, const QColor &ground, const QString &name, QWidget *parent)
{
    auto *label = QueueViews::textLabel(text, 11, QFont::Bold, Qt::white, parent);
    label->setObjectName(name);
    label->setStyleSheet(
        QStringLiteral("QLabel { color: white; background: %1; border-radius: 8px; padding: 2px 8px; }")
            .arg(ground.name(QColor::HexArgb)));
    return label;
}

} // namespace

ChatAddMembersSheet::ChatAddMembersSheet(ChatProfileScreen &profile, QWidget *parent)
    : QWidget(parent), _profile(&profile)
{
    setObjectName(QStringLiteral("addMembersSheet"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#addMembersSheet { background: white; }"));
    // Entries that are not objects are skipped. This is a snapshot: users who join or leave while
    // the sheet is open do not change the list, the count or the selection.
    for (const Json::Value &user : profile.users()) {
        if (user.is_object())
            _members.append(field(user.get_object(), "username"));
    }

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 4, 20, 16);
    column->setSpacing(12);

    auto *heading = new QHBoxLayout;
    heading->setSpacing(10);
    heading->addWidget(MaterialIcon::label(MaterialIcon::groupAdd, 26, ColorManager::mainColor, this));
    auto *title = QueueViews::textLabel(QStringLiteral("Add Members"), 20, QFont::Bold, darkText, this);
    title->setObjectName(QStringLiteral("sheetTitle"));
    heading->addWidget(title, 1);
    column->addLayout(heading);

    _search = new QLineEdit(this);
    _search->setObjectName(QStringLiteral("searchMembers"));
    _search->setPlaceholderText(QStringLiteral("Search members..."));
    _search->setClearButtonEnabled(true);
    _search->addAction(MaterialIcon::icon(MaterialIcon::search, 20, subtleText), QLineEdit::LeadingPosition);
    _search->setStyleSheet(QStringLiteral("QLineEdit { background: #F5F6FA; border: 1px solid #E0E0E0; "
                                          "border-radius: 12px; padding: 10px 8px; font-size: 14px; }"));
    // Each edit rebuilds the rows at once, with no delay. _buildRows uses the count label, the
    // buttons and the list column, so no text may be set in the field before the constructor has
    // made them all.
    connect(_search, &QLineEdit::textChanged, this, &ChatAddMembersSheet::_buildRows);
    column->addWidget(_search);

    auto *countLine = new QHBoxLayout;
    _count = QueueViews::textLabel(QString(), 14, QFont::DemiBold, ColorManager::mainColor, this);
    _count->setObjectName(QStringLiteral("selectedCount"));
    countLine->addWidget(_count, 1);
    _clearAll = new QPushButton(QStringLiteral("Clear all"), this);
    _clearAll->setObjectName(QStringLiteral("clearAll"));
    _clearAll->setCursor(Qt::PointingHandCursor);
    _clearAll->setFlat(true);
    _clearAll->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: transparent; border: none; font-weight: 600; }")
            .arg(red.name()));
    connect(_clearAll, &QPushButton::clicked, this, &ChatAddMembersSheet::clearAll);
    countLine->addWidget(_clearAll);
    column->addLayout(countLine);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    _list = new QWidget(scroll);
    _list->setObjectName(QStringLiteral("partnerList"));
    _list->setStyleSheet(QStringLiteral("#partnerList { background: white; }"));
    _column = new QVBoxLayout(_list);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(8);
    // The stretch stays the last item of the column, and _buildRows inserts in front of it. It
    // takes up the spare height, so a short list sits at the top.
    _column->addStretch();
    scroll->setWidget(_list);
    column->addWidget(scroll, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    _cancel = new QPushButton(QStringLiteral("Cancel"), this);
    _cancel->setObjectName(QStringLiteral("cancel"));
    _cancel->setCursor(Qt::PointingHandCursor);
    _cancel->setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid %1; "
                                          "border-radius: 12px; padding: 12px; font-weight: 600; }")
                               .arg(ColorManager::mainColor.name()));
    connect(_cancel, &QPushButton::clicked, this, &ChatAddMembersSheet::_close);
    buttons->addWidget(_cancel, 1);
    _add = new QPushButton(QStringLiteral("Add Members"), this);
    _add->setObjectName(QStringLiteral("addMembers"));
    _add->setCursor(Qt::PointingHandCursor);
    _add->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 12px; "
                                       "padding: 12px; font-weight: 600; }"
                                       "QPushButton:disabled { background: #BDBDBD; }")
                            .arg(ColorManager::mainColor.name()));
    // The picks and the profile pointer are copied to locals first, because closing may be the end
    // of this sheet. After _close() nothing of this object may be read, and the copied pointer
    // still tells whether the profile exists.
    connect(_add, &QPushButton::clicked, this, [this] {
        const QStringList picks = _picks;
        const QPointer<ChatProfileScreen> profile = _profile;
        _close();
        if (profile)
            profile->_addMembers(picks);
    });
    buttons->addWidget(_add, 1);
    column->addLayout(buttons);

    _buildRows();
}

QStringList ChatAddMembersSheet::selection() const
{
    return _members + _picks;
}

// Tells whether a name can't be picked: the user's own, an owner's, or any name at all once the
// profile is gone.
bool ChatAddMembersSheet::_isInert(const QString &username) const
{
    if (!_profile)
        return true;
    if (username == _profile->ownUsername())
        return true;
    // owners() is called separately for each end of the range, so it has to return a reference to
    // one lasting array. Iterators taken from two copies would not belong together.
    return std::any_of(_profile->owners().begin(), _profile->owners().end(), [&](const Json::Value &owner) {
        return owner.is_object() && field(owner.get_object(), "username") == username;
    });
}

void ChatAddMembersSheet::toggle(const QString &username)
{
    // Members are refused here even though they get no row, since toggle can be called from
    // outside. This keeps the picks apart from the members, so no pick repeats a member in
    // selection().
    if (_members.contains(username) || _isInert(username))
        return;
    // New picks go to the end, which keeps them in tap order. Tapping a, b and then a again leaves
    // only b.
    if (_picks.contains(username))
        _picks.removeAll(username);
    else
        _picks.append(username);
    _buildRows();
}

void ChatAddMembersSheet::clearAll()
{
    _picks.clear();
    _buildRows();
}

// Without a navigator around the sheet nothing happens and it stays open.
void ChatAddMembersSheet::_close()
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->close(this);
}

void ChatAddMembersSheet::_refresh()
{
    // The number covers the members as well as the picks: 3 members and 2 picks read "5 selected".
    _count->setText(QString::number(selection().size()) + QStringLiteral(" selected"));
    // Both buttons go by the picks alone, so a room full of members with nothing picked has no
    // "Clear all" and a disabled "Add Members".
    _clearAll->setVisible(!_picks.isEmpty());
    _add->setEnabled(!_picks.isEmpty());
}

void ChatAddMembersSheet::_buildRows()
{
    // This comes before the early return below, so the count and the buttons are right even when
    // the profile is gone and the list stays empty.
    _refresh();
    // A row may be the sender of the tap being handled.
    for (QWidget *row : std::as_const(_rows)) {
        // Deletion waits for the event loop, so the old row is hidden now to keep it from showing
        // beside its replacement.
        row->hide();
        row->deleteLater();
    }
    _rows.clear();
    if (!_profile)
        return;
    // Trimming makes a search of blanks alone count as empty, which shows everyone. " An " becomes
    // "an" and finds "Hanna".
    const QString needle = _search->text().trimmed().toLower();
    const QString own = _profile->ownUsername();
    for (const Json::Value &entry : _profile->chatClients()) {
        const Json::Object *partner = entry.if_object();
        if (!partner)
            continue;
        const QString username = field(*partner, "username");
        // The user and the owners are left out here too when they are in the member snapshot, so
        // their badges further down appear only for those missing from it.
        if (_members.contains(username))
            continue;
        const Json::Object known = _profile->getUserByUsername(username);
        // The name comes from the profile's user record, not from the partner entry. The user name
        // stands in when it is empty, so a row has a title and the search below tests the text
        // that is shown.
        QString name = field(known, "name");
        if (name.isEmpty())
            name = username;
        if (!needle.isEmpty() && !name.toLower().contains(needle) && !username.toLower().contains(needle))
            continue;
        const bool inert = _isInert(username);
        const bool selected = _picks.contains(username);

        auto *row = new QPushButton(_list);
        row->setObjectName(QStringLiteral("partnerRow"));
        row->setProperty("username", username);
        row->setProperty("selected", selected);
        row->setProperty("inert", inert);
        row->setCursor(inert ? Qt::ArrowCursor : Qt::PointingHandCursor);
        row->setFixedHeight(64);
        // An alpha of 20 out of 255 gives a tint of about 8 percent. It is written as HexArgb
        // because the plain name() would drop the alpha and paint the row in the full colour.
        QColor tint = ColorManager::mainColor;
        tint.setAlpha(20);
        row->setStyleSheet(selected ? QStringLiteral("QPushButton { background: %1; border: 2px solid %2; "
                                                     "border-radius: 12px; text-align: left; }")
                                          .arg(tint.name(QColor::HexArgb), ColorManager::mainColor.name())
                                    : QStringLiteral("QPushButton { background: white; border: 1px solid #E0E0E0; "
                                                     "border-radius: 12px; text-align: left; }"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(12, 6, 12, 6);
        line->setSpacing(12);
        line->addWidget(_profile->_buildAvatar(username, 44, 44, 25, row));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto *nameLabel = QueueViews::textLabel(name, 15, QFont::DemiBold, darkText, row);
        nameLabel->setObjectName(QStringLiteral("partnerName"));
        texts->addWidget(nameLabel);
        texts->addWidget(QueueViews::textLabel(QStringLiteral("@") + username, 13, QFont::Normal, subtleText, row));
        line->addLayout(texts, 1);
        // The own name is tested first because it is inert as well and would otherwise be marked
        // "Owner". Past this test, an inert row can only be an owner's.
        if (username == own)
            line->addWidget(badge(QStringLiteral("You"), ColorManager::mainColor, QStringLiteral("youBadge"), row));
        else if (inert)
            line->addWidget(badge(QStringLiteral("Owner"), amber, QStringLiteral("ownerBadge"), row));
        else if (selected)
            line->addWidget(MaterialIcon::label(MaterialIcon::checkCircle, 22, ColorManager::mainColor, row));
        // The user name is captured by value, as the click comes long after this loop turn has
        // ended.
        if (!inert)
            connect(row, &QPushButton::clicked, this, [this, username] { toggle(username); });
        // The last index belongs to the stretch: with two rows the count is 3 and the new row goes
        // in at 2. Old rows still waiting for deletion are counted too, but they also lie before
        // the stretch, so the index holds.
        _column->insertWidget(_column->count() - 1, row);
        _rows.append(row);
    }
}
