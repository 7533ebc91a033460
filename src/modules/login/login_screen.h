#pragma once

#include "platform/titled_page.h"

// The sign-in screen: the first screen when no session is stored, and the
// one sign-out leads to. The sign-in form is not built yet: the page shows
// only its title.
class LoginScreen : public TitledPage {
    Q_OBJECT
public:
    explicit LoginScreen(QWidget *parent = nullptr);
};
