// Screens of this area that are not built yet: each shows its name only.
#pragma once

#include "platform/plain_screen.h"

class NewAvailabilityRequestScreen : public PlainScreen {
    Q_OBJECT
public:
    explicit NewAvailabilityRequestScreen(QWidget *parent = nullptr);
};

class TimesheetViewScreen : public PlainScreen {
    Q_OBJECT
public:
    explicit TimesheetViewScreen(QWidget *parent = nullptr);
};
