/*
 * Lists the teams page by page as table rows or cards and opens a team's details on a click. Two
 * loads run independently: the page model fetches the teams, and getEmployeesList fetches a map
 * from employee id to name used for the manager column. Whichever finishes last completes the
 * picture, since the frame is rebuilt when the names arrive. A loader error swaps the list for the
 * busy panel through _redraw, which follows the model's state changes.
 */
#include "modules/employee_team/teams_view_screen.h"

#include "Api/get_list_api.h"
#include "core/translations/app_translations.h"
#include "modules/employee_team/team_details_screen.h"
#include "modules/employee_team/team_form_screen.h"
#include "modules/employee_team/team_records.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "platform/app_session.h"
#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "shared/components/app_bars/custom_screen_bar.h"
#include "shared/components/dialogs.h"
#include "shared/components/list_frame.h"
#include "shared/components/screen_drawers.h"
#include "shared/components/shimmer_card.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/list_page_model.h"
#include "widgets/formFields/text_custom_field.h"
#include "widgets/text/plain_label.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcTeams, "orvane.teams")

namespace {

QString translated(const char *key)
{
    return AppTranslations::tr(QLatin1String(key));
}

QWidget *newTeamForm()
{
    return new TeamFormScreen(TeamsViewScreen::newTeamTitle, std::nullopt);
}

// A card that opens its team on a click.
class TeamCard : public QFrame {
public:
    TeamCard(std::function<void()> onTap, QWidget *parent = nullptr) : QFrame(parent), _onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A press that is dragged off the card and released outside does not count as a click, nor
        // does another mouse button.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap)
            _onTap();
        QFrame::mouseReleaseEvent(event);
    }

private:
    std::function<void()> _onTap;
};

// Caps the width at 300 so that a long name is shortened instead of stretching the card.
QLabel *elided(const QString &text, QWidget *parent)
{
    auto *label = new ElidedLabel(text, parent);
    label->setMaximumWidth(300);
    return label;
}

} // namespace

TeamsViewScreen::TeamsViewScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TeamsViewScreen"));
    setAutoFillBackground(true);
    // Comes first because the list frame and dataFetcher() both work through this model.
    _pages = new ListPageModel(this, QStringLiteral("Team"));

    _stack = new QStackedLayout(this);
    _content = new QWidget(this);
    auto *column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The app bar keeps the refresh callback, so it checks this guard before it calls into the
    // screen.
    const QPointer<TeamsViewScreen> self(this);
    _appBar = new CustomScreenBar(
        icon, Json::Value(), newTeamForm, true,
        [self] {
            if (self)
                self->initialFetch();
        },
        AppSession::instance().notificationCount(), _content);
    hostDrawers(this, _appBar, routeName);
    column->addWidget(_appBar);

    ListFrameLayout layout;
    // The order of these captions must match the order of the values returned by _cells.
    layout.columns = {translated("Models.Team.name"), translated("Models.Team.team_description"),
                      translated("Models.Team.manager"), translated("Models.Team.employees")};
    layout.cells = [this](const Json::Object &team) { return _cells(team); };
    layout.cardAt = [this](const Json::Object &team, int index) { return _buildTeamCard(team, index); };
    layout.onTap = [this](const Json::Object &team) { _openDetails(team); };
    layout.maxCardColumns = 4;
    layout.emptyPanel = [] {
        return new MessageNoDataScreen(QStringLiteral(":/") + icon, newTeamForm, QStringLiteral("Team"), true);
    };
    layout.footerAlways = true;
    layout.emptyFromLoader = true;
    layout.footerPageOfLast = true;
    layout.cardHeight = 300;
    layout.cardGap = 8;
    layout.cardColumnsFromWindow = true;
    layout.loadingPanel = [] {
        auto *shimmer = new ShimmerCard(1, 110);
        shimmer->setContentsMargins(16, 16, 16, 16);
        return shimmer;
    };
    _frame = new ListFrame(_pages, std::move(layout), _content);
    column->addWidget(_frame, 1);
    _stack->addWidget(_content);

    // The dialog is used as a page of the stack, not as a window of its own.
    _busy = rateLimitDialog(this);
    _busy->setParent(this);
    _stack->addWidget(_busy);

    // Connected before the loader is initialised, so that its first state changes already reach
    // _redraw.
    connect(_pages, &ListPageModel::stateChanged, this, &TeamsViewScreen::_redraw);
    _redraw();
    // Side by side; either may finish first.
    initialFetch();
    dataFetcher().initialize();
}

// This body runs before the base class deletes the child objects, so the loader is told to stop
// while the screen's parts still exist.
TeamsViewScreen::~TeamsViewScreen()
{
    dataFetcher().dispose();
}

GenericDataFetcher &TeamsViewScreen::dataFetcher() const
{
    return _pages->loader();
}

// Asks the stack which page is on view, so there is no separate flag to keep in step.
bool TeamsViewScreen::showsServerBusy() const
{
    return _stack->currentWidget() == _busy;
}

QCoro::Task<> TeamsViewScreen::initialFetch()
{
    co_await getEmployeesList();
}

// Replaces the id-to-name map after a successful answer. On any other outcome it only logs and
// returns, so names loaded earlier stay in use and the list remains on view.
QCoro::Task<> TeamsViewScreen::getEmployeesList()
{
    const QPointer<TeamsViewScreen> self(this);
    GetListApi::LookupRequest request{QStringLiteral("getEmployeesList")};
    const GetListApi::LookupOutcome outcome = co_await GetListApi::lookup(std::move(request));
    if (!self)
        co_return;
    using Kind = GetListApi::LookupOutcome::Kind;
    if (outcome.kind != Kind::Read) {
        // Refused and rate-limited answers are logged with one fixed text; other failures bring
        // their own.
        const QString error = outcome.kind == Kind::Refused || outcome.kind == Kind::RateLimited
                                  ? QStringLiteral("Failed to load users")
                                  : outcome.error;
        qCDebug(lcTeams).noquote() << QStringLiteral("Error fetching employees: ") + error;
        co_return;
    }
    QHash<QString, QString> names;
    // The answer is an object whose keys are employee ids and whose values are names; a null name
    // is stored as an empty string.
    for (const auto &entry : outcome.answer)
        names.insert(QString::fromUtf8(entry.key().data(), qsizetype(entry.key().size())),
                     TeamRecords::textForm(&entry.value()).value_or(QString()));
    _employeeNames = std::move(names);
    // Rows and cards take the manager's name when they are built, so those made before this answer
    // still show "N/A" until the rebuild.
    _frame->rebuild();
}

// Gives "N/A" for an unknown id, and for every id while the names are not loaded.
QString TeamsViewScreen::getNameById(const QString &id) const
{
    return _employeeNames.value(id, QStringLiteral("N/A"));
}

QString TeamsViewScreen::_managerName(const Json::Object &team) const
{
    // A team without a manager is looked up under the key "null", which ends in "N/A" unless the
    // map holds that key.
    return getNameById(TeamRecords::textForm(team.if_contains("manager")).value_or(QStringLiteral("null")));
}

// Runs once from the constructor and again on every state change of the model. The list returns by
// itself as soon as the loader no longer reports an error.
void TeamsViewScreen::_redraw()
{
    AppSession::instance().setCurrentPage(routeName);
    _stack->setCurrentWidget(dataFetcher().error() ? _busy : _content);
}

// One value per column. The members are joined into a single cell, as in "Ann, Bob".
QVariantList TeamsViewScreen::_cells(const Json::Object &team) const
{
    return {TeamRecords::shown(team, "name"), TeamRecords::shown(team, "team description"), _managerName(team),
            TeamRecords::memberNames(team).join(QStringLiteral(", "))};
}

QWidget *TeamsViewScreen::_buildTeamCard(const Json::Object &team, int index)
{
    const QPointer<TeamsViewScreen> self(this);
    // The card captures its own copy of the record, so a click opens the team it was drawn from
    // even if the model's list has changed since.
    auto *card = new TeamCard([self, team] {
        if (self)
            self->_openDetails(team);
    });
    card->setObjectName(QStringLiteral("teamCard"));
    QColor tint = ColorManager::mainColor;
    // Alternates the strength of the tint between neighbours: index 0 gets alpha 20, index 1 gets
    // 46, index 2 gets 20 again.
    tint.setAlpha(index % 2 == 0 ? 20 : 46);
    // The selector names the card, so its background and rounding are not inherited by the widgets
    // inside it.
    card->setStyleSheet(QStringLiteral("#teamCard { background: rgba(%1, %2, %3, %4); border-radius: 12px; }")
                            .arg(tint.red())
                            .arg(tint.green())
                            .arg(tint.blue())
                            .arg(tint.alpha()));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);

    QLabel *name = elided(TeamRecords::shown(team, "name"), card);
    name->setObjectName(QStringLiteral("teamName"));
    QFont bold = name->font();
    bold.setPointSize(18);
    bold.setBold(true);
    name->setFont(bold);
    column->addWidget(name, 0, Qt::AlignLeading);
    auto *description = new TextCustomfield(translated("Models.Team.team_description"),
                                            TeamRecords::shown(team, "team description"), card);
    description->setObjectName(QStringLiteral("teamDescription"));
    column->addWidget(description);
    auto *manager = new TextCustomfield(translated("Models.Team.manager"), _managerName(team), card);
    manager->setObjectName(QStringLiteral("teamManager"));
    column->addWidget(manager);

    auto *heading = new PlainLabel(translated("Models.Team.employees"), card);
    QFont small = heading->font();
    small.setPointSize(10);
    heading->setFont(small);
    column->addWidget(heading);
    auto *scroll = new QScrollArea(card);
    scroll->setObjectName(QStringLiteral("teamMembers"));
    // The fixed height gives every card the same room for members; a longer list scrolls inside
    // it.
    scroll->setFixedHeight(100);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The second selector reaches through the viewport to the list widget, so the card's tint
    // shows behind the names.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    for (const QString &member : TeamRecords::memberNames(team)) {
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(MaterialIcon::label(MaterialIcon::person, 16, ColorManager::mainColor, list));
        QLabel *text = elided(member, list);
        text->setObjectName(QStringLiteral("memberName"));
        row->addWidget(text);
        row->addStretch(1);
        rows->addLayout(row);
    }
    // Takes up the spare height, so a short list stays at the top instead of spreading out.
    rows->addStretch(1);
    // The list was created without a parent; from here the scroll area owns it.
    scroll->setWidget(list);
    column->addWidget(scroll);
    column->addStretch(1);
    return card;
}

void TeamsViewScreen::_openDetails(const Json::Object &team)
{
    // The details screen is created only once a navigator is found, so none is left without an
    // owner; without a navigator the click has no effect.
    if (Navigator *navigator = Navigator::of(this))
        navigator->open(new TeamDetailsScreen(team));
}
