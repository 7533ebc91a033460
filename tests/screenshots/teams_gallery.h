#pragma once

#include "screenshot_registry.h"

// The demo teams: the list, the details of the first team, the form empty and
// on the first team with its members dialog; the signed-in user's own teams,
// none of them, and the busy view after a refused read.
std::unique_ptr<QWidget> teamList(ScreenshotContext &context);
std::unique_ptr<QWidget> teamDetails(ScreenshotContext &context);
std::unique_ptr<QWidget> teamCreateForm(ScreenshotContext &context);
std::unique_ptr<QWidget> teamEditForm(ScreenshotContext &context);
std::unique_ptr<QWidget> teamMembersDialog(ScreenshotContext &context);
std::unique_ptr<QWidget> myTeams(ScreenshotContext &context);
std::unique_ptr<QWidget> myTeamsEmpty(ScreenshotContext &context);
std::unique_ptr<QWidget> myTeamsBusy(ScreenshotContext &context);
