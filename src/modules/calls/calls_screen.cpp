#include "modules/calls/calls_screen.h"

CallsScreen::CallsScreen(QWidget *parent) : TitledPage(QStringLiteral("Calls"), parent) {}
