// Screens of this area that are not built yet: each shows its name only.
#pragma once

#include "platform/plain_screen.h"

class ServiceContactViewScreen : public PlainScreen {
    Q_OBJECT
public:
    explicit ServiceContactViewScreen(QWidget *parent = nullptr);
};
