/*
 * Fetches a list of teams and shows each as a card with its manager and first members. getData
 * runs the request, keeps the answer in _teams and rebuilds the cards; _redraw then picks what is
 * visible from _isLoading, _isError and _teams, so these are set before it is called.
 * _buildTeamCard puts a card together from _buildManager and _buildMembers, which both draw people
 * through _buildAvatar. These builders return widgets without a parent, and the caller gives them
 * one through a layout or setParent.
 */
#include "modules/manager/teams_information_screen.h"

#include "Api/get_list_api.h"
#include "modules/employees/employee_form_widgets.h"
#include "modules/home/home_screen.h"
#include "modules/manager/team_avatar.h"
#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "platform/progress_circle.h"
#include "shared/components/app_bars/schedule_app_bar.h"
#include "shared/components/default_button.h"
#include "shared/components/screen_drawers.h"
#include "shared/components/scroll_column.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/initials.h"
#include "widgets/text/plain_label.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QSvgRenderer>
#include <QToolButton>

Q_LOGGING_CATEGORY(lcMyTeams, "orvane.teams.mine")

namespace {

using Glyph = MaterialIcon::Glyph;
constexpr Glyph star = Glyph(0xe838);
constexpr Glyph personOff = Glyph(0xe510);
constexpr Glyph groupOff = Glyph(0xe747);
constexpr int shownMembers = 4;

// A missing key and a null both give nullopt, so callers can add their own fallback with value_or.
// An empty string counts as present and is returned as it is. Values of other types are turned
// into text by Json::mapText rather than dropped.
std::optional<QString> textOf(const Json::Object &object, std::string_view key)
{
    const Json::Value *value = object.if_contains(key);
    if (!value || value->is_null())
        return std::nullopt;
    return value->is_string() ? Json::toQString(value->get_string()) : QString::fromStdString(Json::mapText(*value));
}

QLabel *label(const QString &text, int points, bool bold, const QString &name, QWidget *parent)
{
    auto *shown = new QLabel(text, parent);
    shown->setObjectName(name);
    // Names from the server are shown through this label. Under Qt's automatic detection, a name
    // holding markup would be rendered as rich text instead of being shown letter by letter.
    shown->setTextFormat(Qt::PlainText);
    QFont font = shown->font();
    font.setPointSize(points);
    font.setBold(bold);
    shown->setFont(font);
    return shown;
}

// The team's "members" when it is a list; none otherwise.
Json::Array membersOf(const Json::Object &team)
{
    const Json::Array *members = Json::array(team, "members");
    return members ? *members : Json::Array();
}

QPixmap groupPicture(int side)
{
    QPixmap picture(side, side);
    // A new QPixmap holds undefined pixels, so it is cleared before the drawing is laid over it.
    // render() then fits the SVG to the whole square.
    picture.fill(Qt::transparent);
    QSvgRenderer svg(QStringLiteral(":/assets/icons/duotone-icons/communication/group.svg"));
    QPainter painter(&picture);
    svg.render(&painter);
    return picture;
}

} // namespace

// The loading, empty and cards views are built once and share the scrolling column; later only
// their visibility changes. _redraw comes after both stack pages exist, since it switches between
// them, and getData comes last, since it starts running at once and touches these widgets.
TeamsInformationScreen::TeamsInformationScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TeamsInformationScreen"));
    setAutoFillBackground(true);
    _stack = new QStackedLayout(this);

    _page = new QWidget(this);
    auto *column = new QVBoxLayout(_page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new ScheduleAppBar(QStringLiteral("Teams"), _page);
    hostDrawers(this, bar);
    column->addWidget(bar);
    const ScrollColumn body = scrollColumn(_page, 16, 16);
    column->addWidget(body.area, 1);

    _loadingView = new ProgressCircle(36, 4, ColorManager::mainColor, body.content);
    _loadingView->setObjectName(QStringLiteral("loading"));
    _loadingView->setAccessibleName(QStringLiteral("Loading"));
    body.column->addWidget(_loadingView, 0, Qt::AlignHCenter);

    _emptyView = new QWidget(body.content);
    _emptyView->setObjectName(QStringLiteral("noTeams"));
    auto *empty = new QVBoxLayout(_emptyView);
    empty->setSpacing(16);
    auto *circle = new PlainLabel(_emptyView);
    circle->setFixedSize(96, 96);
    circle->setAlignment(Qt::AlignCenter);
    circle->setPixmap(groupPicture(48));
    QColor tint = ColorManager::mainColor;
    // 26 of 255 is about a tenth, a faint tint behind the picture. The radius of 48 in the style
    // below is half the 96 pixel side, which turns the square into a disc.
    tint.setAlpha(26);
    circle->setStyleSheet(QStringLiteral("background: rgba(%1, %2, %3, %4); border-radius: 48px;")
                              .arg(tint.red())
                              .arg(tint.green())
                              .arg(tint.blue())
                              .arg(tint.alpha()));
    empty->addWidget(circle, 0, Qt::AlignHCenter);
    empty->addWidget(
        label(QStringLiteral("You don't have any teams"), 14, false, QStringLiteral("noTeamsText"), _emptyView), 0,
        Qt::AlignHCenter);
    body.column->addWidget(_emptyView);

    _cards = new QWidget(body.content);
    _cardsColumn = new QVBoxLayout(_cards);
    _cardsColumn->setContentsMargins(0, 0, 0, 0);
    _cardsColumn->setSpacing(16);
    body.column->addWidget(_cards);
    body.column->addStretch(1);
    _stack->addWidget(_page);

    _busy = _buildBusyView();
    _stack->addWidget(_busy);

    _redraw();
    getData();
}

// The fallback is the one TeamAvatar uses, so both give the same initials for a name.
QString TeamsInformationScreen::getInitials(const QString &name)
{
    return Initials::of(name, QStringLiteral("?"));
}

QWidget *TeamsInformationScreen::_buildBusyView()
{
    auto *busy = new QWidget(this);
    busy->setObjectName(QStringLiteral("busy"));
    auto *column = new QVBoxLayout(busy);
    column->setSpacing(16);
    column->addStretch(1);
    column->addWidget(MaterialIcon::label(MaterialIcon::warning, 64, ColorManager::red, busy), 0, Qt::AlignHCenter);
    column->addWidget(label(QStringLiteral("Server is busy"), 20, true, QStringLiteral("busyTitle"), busy), 0,
                      Qt::AlignHCenter);
    column->addWidget(
        label(QStringLiteral("Please wait a moment and try again."), 14, false, QStringLiteral("busyText"), busy), 0,
        Qt::AlignHCenter);
    DefaultButtonOptions look;
    look.weight = 240;
    // The navigator is looked up at the click, as the screen may not stand under one yet while it
    // is being built. HomeScreen is created only once a navigator is found, so none is left
    // without an owner.
    DefaultButton *home = defaultButton(
        [busy] {
            if (Navigator *navigator = Navigator::of(busy))
                navigator->pushAndRemoveAll(new HomeScreen);
        },
        QStringLiteral("Go To Home"), look);
    home->setObjectName(QStringLiteral("goToHome"));
    column->addWidget(home, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return busy;
}

// Each path after the reply lowers _isLoading and calls _redraw last, once _teams and _isError are
// settled. If the screen was closed meanwhile, nothing more is done.
QCoro::Task<> TeamsInformationScreen::getData()
{
    const QPointer<TeamsInformationScreen> self(this);
    _isLoading = true;
    _redraw();
    GetListApi::LookupRequest request{QStringLiteral("getAuthEmployeeTeams")};
    request.sendsContentType = true;
    const GetListApi::LookupOutcome outcome = co_await GetListApi::lookup(std::move(request));
    // The screen may have been deleted during the wait, so this check comes before any member is
    // touched. outcome lives in the coroutine's frame and does not depend on the screen.
    if (!self)
        co_return;
    _isLoading = false;
    using Kind = GetListApi::LookupOutcome::Kind;
    // A refusal or a rate limit leaves _teams and the cards as they were, while the failures
    // handled further down empty _teams. Both raise _isError, which brings up the busy page.
    if (outcome.kind == Kind::Refused || outcome.kind == Kind::RateLimited) {
        qCDebug(lcMyTeams).noquote() << QStringLiteral("Error ") + outcome.error;
        _isError = true;
        _redraw();
        co_return;
    }
    // The list sits three levels down, as in {"data": {"original": {"data": [...]}}}. Each step
    // passes a null on, so a gap at any level ends in the single check below. The pointers lead
    // into outcome, which ends with the coroutine, so the list is copied into _teams.
    const Json::Object *data = outcome.kind == Kind::Read ? Json::object(outcome.answer, "data") : nullptr;
    const Json::Object *original = data ? Json::object(*data, "original") : nullptr;
    const Json::Array *teams = original ? Json::array(*original, "data") : nullptr;
    if (!teams) {
        // A reply that was read but holds no list is logged with a fixed text; the other failures
        // bring theirs in outcome.error.
        qCDebug(lcMyTeams).noquote() << QStringLiteral("Error Fetching: ") + (outcome.kind == Kind::Read
                                                                                  ? QStringLiteral("no list of teams")
                                                                                  : outcome.error);
        _teams.clear();
        _isError = true;
        _redraw();
        co_return;
    }
    _teams = *teams;
    // takeAt only detaches the item. The item and the card it holds are separate objects, and
    // without deleting both the old cards would remain as children of _cards.
    while (QLayoutItem *item = _cardsColumn->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // An entry that is not an object still gets a card, filled with the fallbacks of an empty team
    // ("No Name", "No Manager", "0 members"), so there are as many cards as entries.
    for (const Json::Value &team : _teams)
        _cardsColumn->addWidget(_buildTeamCard(team.is_object() ? team.get_object() : Json::Object()));
    _redraw();
}

// _isError outranks the rest because it swaps the whole page. Within the page exactly one of three
// views is visible: the ring while loading, otherwise the empty notice or the cards, depending on
// _teams.
void TeamsInformationScreen::_redraw()
{
    _stack->setCurrentWidget(_isError ? _busy : _page);
    _loadingView->setVisible(_isLoading);
    _emptyView->setVisible(!_isLoading && _teams.empty());
    _cards->setVisible(!_isLoading && !_teams.empty());
}

// The caller must give the avatar a parent before it is shown, or it would be a window of its own
// without an owner. The sizes leave 4 pixels on each side in the frames that hold it: 52 in a ring
// of 60, 40 in a disc of 48.
QWidget *TeamsInformationScreen::_buildAvatar(const std::optional<QString> &image, bool manager,
                                              const std::optional<QString> &name)
{
    auto *avatar = new TeamAvatar(image, name, manager ? 52 : 40, manager ? 18 : 14);
    avatar->setObjectName(manager ? QStringLiteral("managerAvatar") : QStringLiteral("memberAvatar"));
    return avatar;
}

// Name and picture are read from the manager's "user" object, so a manager without one is shown as
// "No Manager", just like a team without a manager.
QWidget *TeamsInformationScreen::_buildManager(const Json::Object &team)
{
    auto *block = new QWidget;
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    const Json::Object *manager = Json::object(team, "manager");
    const Json::Object *user = manager ? Json::object(*manager, "user") : nullptr;
    if (!user) {
        auto *circle = MaterialIcon::label(personOff, 28, QColor(0x75, 0x75, 0x75), block);
        circle->setFixedSize(52, 52);
        circle->setAlignment(Qt::AlignCenter);
        circle->setStyleSheet(QStringLiteral("background: #E0E0E0; border-radius: 26px;"));
        column->addWidget(circle, 0, Qt::AlignHCenter);
        column->addWidget(label(QStringLiteral("No Manager"), 10, false, QStringLiteral("noManager"), block), 0,
                          Qt::AlignHCenter);
        return block;
    }
    auto *ring = new QFrame(block);
    ring->setObjectName(QStringLiteral("managerRing"));
    ring->setFixedSize(60, 60);
    // A style sheet also reaches child widgets, and QLabel is itself a QFrame. Naming the object
    // in the rule keeps the border off the star.
    ring->setStyleSheet(QStringLiteral("QFrame#managerRing { border: 2px solid %1; border-radius: 30px; }")
                            .arg(ColorManager::mainColor.name()));
    QWidget *avatar = _buildAvatar(textOf(*user, "image"), true, textOf(*user, "name"));
    avatar->setParent(ring);
    // The border takes 2 of the 4 pixels, which leaves a gap of 2 between it and the picture.
    avatar->move(4, 4);
    // The star is created after the avatar has joined the ring, so it is stacked above it. Placed
    // at 42 with a side of 18, it ends at 60, flush with the ring's lower right corner.
    auto *badge = MaterialIcon::label(star, 12, Qt::white, ring);
    badge->setObjectName(QStringLiteral("managerStar"));
    badge->setFixedSize(18, 18);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("background: #F59E0B; border-radius: 9px;"));
    badge->move(42, 42);
    column->addWidget(ring, 0, Qt::AlignHCenter);
    column->addWidget(label(QStringLiteral("Manager"), 9, false, QStringLiteral("managerCaption"), block), 0,
                      Qt::AlignHCenter);
    QLabel *name =
        label(textOf(*user, "name").value_or(QStringLiteral("N/A")), 11, true, QStringLiteral("managerName"), block);
    column->addWidget(name, 0, Qt::AlignHCenter);
    return block;
}

// The heading counts all members, but only the first shownMembers get a tile. With 6 members the
// chip reads "6 members", four tiles follow and the pill says "+2 more"; with 4 there is no pill.
QWidget *TeamsInformationScreen::_buildMembers(const Json::Object &team)
{
    const Json::Array members = membersOf(team);
    auto *panel = new QFrame;
    panel->setObjectName(QStringLiteral("membersPanel"));
    panel->setStyleSheet(QStringLiteral("QFrame#membersPanel { border: 1px solid #E0E0E0; border-radius: 12px; }"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    auto *header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(MaterialIcon::label(MaterialIcon::people, 18, ColorManager::mainColor, panel));
    header->addWidget(label(QStringLiteral("MEMBERS"), 10, true, QStringLiteral("membersHeading"), panel));
    header->addStretch(1);
    const qsizetype count = qsizetype(members.size());
    // Only a count of exactly one takes the singular, so an empty team reads "0 members".
    QLabel *chip =
        label(QStringLiteral("%1 %2").arg(count).arg(count == 1 ? QStringLiteral("member") : QStringLiteral("members")),
              9, true, QStringLiteral("memberCount"), panel);
    chip->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 10px; padding: 2px 8px; }")
                            .arg(ColorManager::secondColor.name(), ColorManager::mainColor.name()));
    header->addWidget(chip);
    column->addLayout(header);

    // An empty list ends here with a notice, so the code below has at least one member to show.
    if (members.empty()) {
        auto *none = new QHBoxLayout;
        none->addWidget(MaterialIcon::label(groupOff, 20, QColor(0x9E, 0x9E, 0x9E), panel));
        none->addWidget(label(QStringLiteral("No members yet"), 10, false, QStringLiteral("noMembers"), panel), 1);
        column->addLayout(none);
        return panel;
    }
    auto *tiles = new QWidget(panel);
    auto *flow = new FlowLayout(12, 12, tiles);
    for (qsizetype i = 0; i < std::min<qsizetype>(count, shownMembers); ++i) {
        // A member that is not an object still takes a tile, named "No Name", so that the tiles
        // and the number in the pill add up to the count.
        const Json::Object member =
            members[std::size_t(i)].is_object() ? members[std::size_t(i)].get_object() : Json::Object();
        auto *tile = new QWidget(tiles);
        tile->setObjectName(QStringLiteral("memberTile"));
        // The fixed width makes long names wrap inside the tile and keeps the tiles equally wide
        // in the flow.
        tile->setFixedWidth(70);
        auto *stacked = new QVBoxLayout(tile);
        stacked->setContentsMargins(0, 0, 0, 0);
        stacked->setSpacing(4);
        auto *disc = new QFrame(tile);
        disc->setObjectName(QStringLiteral("memberDisc"));
        disc->setFixedSize(48, 48);
        disc->setStyleSheet(QStringLiteral("QFrame#memberDisc { background: white; border-radius: 24px; }"));
        QWidget *avatar = _buildAvatar(textOf(member, "image"), false, textOf(member, "name"));
        avatar->setParent(disc);
        avatar->move(4, 4);
        stacked->addWidget(disc, 0, Qt::AlignHCenter);
        QLabel *name = label(textOf(member, "name").value_or(QStringLiteral("No Name")), 9, false,
                             QStringLiteral("memberName"), tile);
        name->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        name->setWordWrap(true);
        // At most two lines of the label's own font are shown; a longer name is cut off rather
        // than stretching the tile. The line height is right only because label() has already set
        // the font size.
        name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2);
        stacked->addWidget(name);
        flow->addWidget(tile);
    }
    if (count > shownMembers) {
        auto *more = new QFrame(tiles);
        more->setObjectName(QStringLiteral("moreMembers"));
        more->setStyleSheet(QStringLiteral("QFrame#moreMembers { background: %1; border-radius: 14px; }")
                                .arg(ColorManager::secondColor.name()));
        auto *line = new QHBoxLayout(more);
        line->setContentsMargins(8, 4, 10, 4);
        line->setSpacing(4);
        line->addWidget(MaterialIcon::label(MaterialIcon::add, 14, ColorManager::mainColor, more));
        line->addWidget(label(QStringLiteral("+%1 more").arg(count - shownMembers), 9, true,
                              QStringLiteral("moreMembersText"), more));
        // The pill joins the same flow as the tiles, so it follows the last one and wraps with
        // them.
        flow->addWidget(more);
    }
    column->addWidget(tiles);
    return panel;
}

// Each value read from the team has a fallback, so even an empty object gives a complete card.
QWidget *TeamsInformationScreen::_buildTeamCard(const Json::Object &team)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("teamCard"));
    card->setStyleSheet(QStringLiteral("QFrame#teamCard { background: white; border: 1px solid #E5E7EB;"
                                       " border-radius: 16px; }"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 8);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    QLabel *caption = label(QStringLiteral("TEAM"), 9, true, QStringLiteral("teamCaption"), card);
    // The font is copied from the label so that the size and weight set by label() stay, with 2
    // pixels added between the letters.
    QFont spaced = caption->font();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    caption->setFont(spaced);
    titles->addWidget(caption);
    QLabel *name =
        label(textOf(team, "name").value_or(QStringLiteral("No Name")), 18, true, QStringLiteral("teamName"), card);
    name->setWordWrap(true);
    name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2);
    titles->addWidget(name);
    // When the manager's block is taller than the titles, the stretch takes up the difference and
    // the titles stay at the top.
    titles->addStretch(1);
    header->addLayout(titles, 1);
    // The header is not part of the card yet, so the manager's block gets its parent when
    // addLayout joins the two on the next line.
    header->addWidget(_buildManager(team), 0, Qt::AlignTop);
    column->addLayout(header);
    column->addWidget(_buildMembers(team));

    // No action is given to these two yet.
    auto *footer = new QHBoxLayout;
    auto *details = new QToolButton(card);
    details->setObjectName(QStringLiteral("viewDetails"));
    details->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    details->setAutoRaise(true);
    details->setIcon(MaterialIcon::icon(MaterialIcon::visibility, 18, ColorManager::mainColor));
    details->setText(QStringLiteral("View Details"));
    details->setEnabled(false);
    footer->addWidget(details);
    footer->addStretch(1);
    auto *dots = new QToolButton(card);
    dots->setObjectName(QStringLiteral("moreActions"));
    dots->setAutoRaise(true);
    dots->setIcon(MaterialIcon::icon(MaterialIcon::moreVert, 20, QColor(0x75, 0x75, 0x75)));
    dots->setEnabled(false);
    footer->addWidget(dots);
    column->addLayout(footer);
    return card;
}
