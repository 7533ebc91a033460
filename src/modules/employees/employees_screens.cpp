#include "modules/employees/employees_screens.h"

NewAvailabilityRequestScreen::NewAvailabilityRequestScreen(QWidget *parent)
    : PlainScreen(QStringLiteral("Time off request"), QStringLiteral("NewAvailabilityRequestScreen"), parent)
{
}

TimesheetViewScreen::TimesheetViewScreen(QWidget *parent)
    : PlainScreen(QStringLiteral("Actual timesheet"), QStringLiteral("TimesheetViewScreen"), parent)
{
}
