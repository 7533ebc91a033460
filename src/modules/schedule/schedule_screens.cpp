/*
 * A plain screen with nothing beyond its two fixed texts.
 */
#include "modules/schedule/schedule_screens.h"

ScheduleViewScreen::ScheduleViewScreen(QWidget *parent)
    : PlainScreen(QStringLiteral("Schedule"), QStringLiteral("ScheduleViewScreen"), parent)
{
}
