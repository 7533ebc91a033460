#include "modules/manager/teams_information_screen.h"

TeamsInformationScreen::TeamsInformationScreen(QWidget *parent) : TitledPage(QStringLiteral("My Teams"), parent) {}
