#include "modules/employees/employees_screens.h"

EmployeesViewScreen::EmployeesViewScreen(QWidget *parent)
    : PlainScreen(QStringLiteral("Employees"), QStringLiteral("EmployeesViewScreen"), parent)
{
}

TeamsViewScreen::TeamsViewScreen(QWidget *parent)
    : PlainScreen(QStringLiteral("Teams"), QStringLiteral("TeamsViewScreen"), parent)
{
}

TimesheetViewScreen::TimesheetViewScreen(QWidget *parent)
    : PlainScreen(QStringLiteral("Actual timesheet"), QStringLiteral("TimesheetViewScreen"), parent)
{
}
