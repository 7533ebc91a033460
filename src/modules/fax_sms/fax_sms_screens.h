// Screens of this area that are not built yet: each shows its name only.
#pragma once

#include "platform/plain_screen.h"

class SmschatViewScreen : public PlainScreen {
    Q_OBJECT
public:
    explicit SmschatViewScreen(QWidget *parent = nullptr);
};

class FaxViewScreen : public PlainScreen {
    Q_OBJECT
public:
    explicit FaxViewScreen(QWidget *parent = nullptr);
};
