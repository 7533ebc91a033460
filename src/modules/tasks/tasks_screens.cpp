/*
 * Passes two fixed texts to PlainScreen and adds nothing further.
 */
#include "modules/tasks/tasks_screens.h"

TaskViewScreen::TaskViewScreen(QWidget *parent)
    : PlainScreen(QStringLiteral("Tasks"), QStringLiteral("TaskViewScreen"), parent)
{
}
