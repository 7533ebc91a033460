/*
 * Builds the team screens from the first demo team, and the signed-in user's own teams from the
 * backend's answers. List, details and form entries lie over the team list, while the user's own
 * teams lie over the home screen. The empty and busy variants script the same read differently
 * before their screen is constructed.
 */
#include "teams_gallery.h"

#include "core/translations/app_translations.h"
#include "demo_backend.h"
#include "modules/employee_team/team_details_screen.h"
#include "modules/employee_team/team_form_screen.h"
#include "modules/employee_team/teams_view_screen.h"
#include "modules/manager/teams_information_screen.h"
#include "platform/my_app.h"
#include "platform/navigator.h"
#include "shown_over_home.h"

#include <QTimer>

namespace {

// Gives a copy of the first row, which must be an object, or an empty object when the demo has no
// teams.
Json::Object firstTeam(ScreenshotContext &context)
{
    const Json::Array &rows = context.demo.rows(QStringLiteral("Team"));
    return rows.empty() ? Json::Object() : rows.front().get_object();
}

// The team list as the first screen, mirrored for Arabic, with the page on top.
std::unique_ptr<QWidget> overTheList(ScreenshotContext &context, QWidget *page)
{
    auto root = std::make_unique<MyApp>(new TeamsViewScreen, MyAppPlatform{});
    root->setLayoutDirection(context.language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
    if (page)
        root->navigator()->open(page);
    return root;
}

// Returns the form itself rather than the finished root, because teamMembersDialog still has to
// call it after it has been pushed.
TeamFormScreen *editForm(ScreenshotContext &context)
{
    return new TeamFormScreen(AppTranslations::tr(QStringLiteral("Resources.Actions.edit")), firstTeam(context));
}

} // namespace

std::unique_ptr<QWidget> teamList(ScreenshotContext &context)
{
    return overTheList(context, nullptr);
}

std::unique_ptr<QWidget> teamDetails(ScreenshotContext &context)
{
    return overTheList(context, new TeamDetailsScreen(firstTeam(context)));
}

std::unique_ptr<QWidget> teamCreateForm(ScreenshotContext &context)
{
    // Without a team the form starts empty; editForm passes one instead.
    return overTheList(context, new TeamFormScreen(TeamsViewScreen::newTeamTitle, std::nullopt));
}

std::unique_ptr<QWidget> teamEditForm(ScreenshotContext &context)
{
    return overTheList(context, editForm(context));
}

std::unique_ptr<QWidget> teamMembersDialog(ScreenshotContext &context)
{
    TeamFormScreen *form = editForm(context);
    std::unique_ptr<QWidget> shown = overTheList(context, form);
    // Waits 400 ms after the form was pushed before opening the dialog on it, and is dropped if
    // the form goes first.
    QTimer::singleShot(400, form, [form] { form->showSelectionDialog(); });
    return shown;
}

std::unique_ptr<QWidget> myTeams(ScreenshotContext &context)
{
    return shownOverHome(context, new TeamsInformationScreen);
}

// The read's answer stays scripted: these two come after every other use of it.
std::unique_ptr<QWidget> myTeamsEmpty(ScreenshotContext &context)
{
    // The list of teams sits three levels down, under data, original and data; here it is a
    // successful answer with no entries.
    context.backend.script("GET", QStringLiteral("/api/getAuthEmployeeTeams"),
                           ScriptedAnswer::jsonText(200, R"({"data":{"original":{"data":[]}}})"));
    return shownOverHome(context, new TeamsInformationScreen);
}

std::unique_ptr<QWidget> myTeamsBusy(ScreenshotContext &context)
{
    // Same read as in myTeamsEmpty, now refused with status 500, so the screen has an error to
    // show instead of an empty list.
    context.backend.script("GET", QStringLiteral("/api/getAuthEmployeeTeams"),
                           ScriptedAnswer::jsonText(500, R"({"message":"Server Error"})"));
    return shownOverHome(context, new TeamsInformationScreen);
}
