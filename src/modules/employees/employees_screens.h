// Screens of this area that are not built yet: each shows its name only.
#pragma once

#include "platform/plain_screen.h"

class EmployeesViewScreen : public PlainScreen {
    Q_OBJECT
public:
    explicit EmployeesViewScreen(QWidget *parent = nullptr);
};

class TeamsViewScreen : public PlainScreen {
    Q_OBJECT
public:
    explicit TeamsViewScreen(QWidget *parent = nullptr);
};

class TimesheetViewScreen : public PlainScreen {
    Q_OBJECT
public:
    explicit TimesheetViewScreen(QWidget *parent = nullptr);
};
