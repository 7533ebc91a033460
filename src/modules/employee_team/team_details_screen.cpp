/*
 * Shows one team's fields as read-only bordered boxes and resolves the manager's name in two
 * steps. The constructor builds the boxes from the stored record and fills the manager box at
 * once, while the employee list is still empty. The look-up then stores the employees and fills
 * that box again, this time with a name if one matches. Ids are compared as text throughout.
 */
#include "modules/employee_team/team_details_screen.h"

#include "Api/get_list_api.h"
#include "core/translations/app_translations.h"
#include "modules/employee_team/team_form_screen.h"
#include "modules/employee_team/team_records.h"
#include "modules/employee_team/teams_view_screen.h"
#include "shared/components/app_bars/details_app_bar.h"
#include "shared/components/scroll_column.h"
#include "shared/network/color_manager.h"
#include "widgets/container/custom_container_border.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

QString translated(const char *key)
{
    return AppTranslations::tr(QLatin1String(key));
}

QLabel *value(const QString &text, const QString &name)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    // Plain text makes markup in a record, such as "<b>", appear literally instead of being
    // rendered.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

} // namespace

TeamDetailsScreen::TeamDetailsScreen(Json::Object team, QWidget *parent) : QWidget(parent), _team(std::move(team))
{
    setObjectName(QStringLiteral("TeamDetailsScreen"));
    setAutoFillBackground(true);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    // The edit callback captures this copy, so it needs no access to the screen's own member.
    const Json::Object shown = _team;
    page->addWidget(
        new DetailsAppBar([shown] { return new TeamFormScreen(translated("Resources.Actions.edit"), shown); },
                          [] { return new TeamsViewScreen; }, translated("Models.FaxGroup.details"), true, this));

    const ScrollColumn scroll = scrollColumn(this, 16, 12);
    QWidget *body = scroll.content;
    QVBoxLayout *column = scroll.column;
    // Kept in a member, unlike the other values, because _showManager rewrites it after the
    // look-up.
    _manager = value(QStringLiteral("N/A"), QStringLiteral("manager"));
    const std::pair<const char *, QLabel *> boxes[] = {
        {"Models.Team.name", value(returnSafe(_team.if_contains("name")), QStringLiteral("name"))},
        {"Models.Team.team_description",
         value(returnSafe(_team.if_contains("team description")), QStringLiteral("description"))},
        {"Models.Team.manager", _manager},
        {"Models.Team.employees",
         value(TeamRecords::memberNames(_team).join(QLatin1Char('\n')), QStringLiteral("members"))},
    };
    for (const auto &[title, label] : boxes) {
        auto *border = new CustomContainerBorder(ColorManager::gray, CrossAxisAlignment::stretch, translated(title),
                                                 label, std::nullopt, body);
        border->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        column->addWidget(border);
    }
    column->addStretch(1);
    page->addWidget(scroll.area, 1);
    _showManager();
    // A QCoro task starts at once and runs on after its Task object is dropped, so the constructor
    // does not wait for the answer.
    prepareList();
}

QString TeamDetailsScreen::returnSafe(const Json::Value *value)
{
    return TeamRecords::textForm(value).value_or(QStringLiteral("N/A"));
}

// An absent manager becomes the text "0" and so the id 0, which is still looked up; a text such as
// "abc" gives no id, and the look-up is skipped.
std::optional<qint64> TeamDetailsScreen::managerId() const
{
    return TeamRecords::parsedInteger(
        TeamRecords::textForm(_team.if_contains("manager")).value_or(QStringLiteral("0")));
}

QString TeamDetailsScreen::getEmployeeName(qint64 id) const
{
    const QString wanted = QString::number(id);
    for (const Json::Value &employee : _employees) {
        if (!employee.is_object())
            continue;
        const Json::Object &entry = employee.get_object();
        // An entry without an id yields an empty optional, which never equals the wanted text.
        if (TeamRecords::textForm(entry.if_contains("id")) == wanted)
            return TeamRecords::textForm(entry.if_contains("name")).value_or(QStringLiteral("N/A"));
    }
    return QStringLiteral("N/A");
}

QCoro::Task<> TeamDetailsScreen::prepareList()
{
    // The screen can be destroyed during the wait; the guard then reads null and no member is
    // touched.
    const QPointer<TeamDetailsScreen> self(this);
    Json::Array employees = co_await GetListApi::getEmployees(nullptr);
    if (!self)
        co_return;
    _employees = std::move(employees);
    _showManager();
}

void TeamDetailsScreen::_showManager()
{
    const std::optional<qint64> id = managerId();
    _manager->setText(id ? getEmployeeName(*id) : QStringLiteral("N/A"));
}
