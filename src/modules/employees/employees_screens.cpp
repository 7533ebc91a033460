#include "modules/employees/employees_screens.h"

EmployeesViewScreen::EmployeesViewScreen(QWidget *parent)
    : PlainScreen(QStringLiteral("Employees"), QStringLiteral("EmployeesViewScreen"), parent)
{
}

TeamsViewScreen::TeamsViewScreen(QWidget *parent)
    : PlainScreen(QStringLiteral("Teams"), QStringLiteral("TeamsViewScreen"), parent)
{
}

NewAvailabilityRequestScreen::NewAvailabilityRequestScreen(QWidget *parent)
    : PlainScreen(QStringLiteral("Time off request"), QStringLiteral("NewAvailabilityRequestScreen"), parent)
{
}

TimesheetViewScreen::TimesheetViewScreen(QWidget *parent)
    : PlainScreen(QStringLiteral("Actual timesheet"), QStringLiteral("TimesheetViewScreen"), parent)
{
}
