#include "modules/home/home_screen.h"

#include "platform/app_session.h"

HomeScreen::HomeScreen(QWidget *parent) : TitledPage(AppSession::strings().home(), parent) {}
