#pragma once

#include "shared/utilities/json.h"

#include <QCoroTask>
#include <QLoggingCategory>
#include <QWidget>

#include <optional>

class QStackedLayout;
class QVBoxLayout;

Q_DECLARE_LOGGING_CATEGORY(lcMyTeams)

// The signed-in employee's own teams, read once per opening from
// "getAuthEmployeeTeams": one card per team with its manager and up to four
// member avatars. A failed read shows the busy view, whose only way out is
// the home screen.
class TeamsInformationScreen : public QWidget {
    Q_OBJECT
public:
    explicit TeamsInformationScreen(QWidget *parent = nullptr);

    QCoro::Task<> getData();
    // "?" for a name without words.
    static QString getInitials(const QString &name);

    const Json::Array &teams() const { return _teams; }
    bool isLoading() const { return _isLoading; }
    bool isError() const { return _isError; }

private:
    void _redraw();
    QWidget *_buildTeamCard(const Json::Object &team);
    QWidget *_buildManager(const Json::Object &team);
    QWidget *_buildMembers(const Json::Object &team);
    QWidget *_buildAvatar(const std::optional<QString> &image, bool manager, const std::optional<QString> &name);
    QWidget *_buildBusyView();

    Json::Array _teams;
    bool _isLoading = false;
    bool _isError = false;

    QStackedLayout *_stack;
    QWidget *_page;
    QWidget *_busy;
    QWidget *_loadingView;
    QWidget *_emptyView;
    QWidget *_cards;
    QVBoxLayout *_cardsColumn;
};
