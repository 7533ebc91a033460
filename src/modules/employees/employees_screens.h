// Screens of this area that are not built yet: each shows its name only.
#pragma once

#include "platform/plain_screen.h"

class TimesheetViewScreen : public PlainScreen {
    Q_OBJECT
public:
    explicit TimesheetViewScreen(QWidget *parent = nullptr);
};
