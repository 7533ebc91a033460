#pragma once

#include "screenshot_registry.h"

// The demo's actual timesheets for a user with the permission 5010: the
// list, the first timesheet's calendar with a weekday chosen, and the same
// calendar with a weekend day chosen, which has no assignment.
std::unique_ptr<QWidget> timesheetList(ScreenshotContext &context);
std::unique_ptr<QWidget> timesheetCalendar(ScreenshotContext &context);
std::unique_ptr<QWidget> timesheetEmptyDay(ScreenshotContext &context);
