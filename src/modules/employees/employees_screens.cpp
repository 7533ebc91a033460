/*
 * Hands PlainScreen two fixed strings and adds nothing of its own.
 */
#include "modules/employees/employees_screens.h"

TimesheetViewScreen::TimesheetViewScreen(QWidget *parent)
    : PlainScreen(QStringLiteral("Actual timesheet"), QStringLiteral("TimesheetViewScreen"), parent)
{
}
