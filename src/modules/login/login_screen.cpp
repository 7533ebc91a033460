#include "modules/login/login_screen.h"

#include "platform/app_session.h"

LoginScreen::LoginScreen(QWidget *parent) : TitledPage(AppSession::strings().sign_in(), parent) {}
