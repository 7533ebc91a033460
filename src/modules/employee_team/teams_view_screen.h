#pragma once

#include "shared/utilities/json.h"

#include <QCoroTask>
#include <QHash>
#include <QLoggingCategory>
#include <QWidget>

class CustomScreenBar;
class GenericDataFetcher;
class ListFrame;
class ListPageModel;
class QStackedLayout;

Q_DECLARE_LOGGING_CATEGORY(lcTeams)

// The organisation's teams, one page of "Team" at a time: a table on wide
// space and cards otherwise, the manager named from the employee map the
// screen fetches itself. Rows and cards open the team's details; the add
// button and the empty panel open the form of a new team. While the loader
// is in error the server-busy block stands alone in its place.
class TeamsViewScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString routeName = QStringLiteral("teams");
    static inline const QString icon = QStringLiteral("assets/icons/employees_teams/teams.svg");
    static inline const QString newTeamTitle = QStringLiteral("New Team");

    explicit TeamsViewScreen(QWidget *parent = nullptr);
    ~TeamsViewScreen() override;

    // Fetches the employee map; also run when the create form returns.
    QCoro::Task<> initialFetch();
    // "getEmployeesList": employee id to name, replacing the map whole; a
    // failure keeps the map as it was.
    QCoro::Task<> getEmployeesList();
    // The name the map holds for the id text, or "N/A".
    QString getNameById(const QString &id) const;
    const QHash<QString, QString> &employeeNames() const { return _employeeNames; }

    GenericDataFetcher &dataFetcher() const;
    ListPageModel *pages() const { return _pages; }
    ListFrame *frame() const { return _frame; }
    CustomScreenBar *appBar() const { return _appBar; }
    bool showsServerBusy() const;

private:
    void _redraw();
    QVariantList _cells(const Json::Object &team) const;
    QString _managerName(const Json::Object &team) const;
    QWidget *_buildTeamCard(const Json::Object &team, int index);
    void _openDetails(const Json::Object &team);

    QHash<QString, QString> _employeeNames;
    ListPageModel *_pages;
    QStackedLayout *_stack;
    QWidget *_content;
    QWidget *_busy;
    CustomScreenBar *_appBar;
    ListFrame *_frame;
};
