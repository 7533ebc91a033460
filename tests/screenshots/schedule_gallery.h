#pragma once

#include "screenshot_registry.h"

// The signed-in user's schedule: the month with the demo's markers, the day
// details from the first of the month with every kind of card, the day
// details with nothing left to show, and the page of a reminder's link.
std::unique_ptr<QWidget> scheduleMonth(ScreenshotContext &context);
std::unique_ptr<QWidget> dayDetails(ScreenshotContext &context);
std::unique_ptr<QWidget> dayDetailsEmpty(ScreenshotContext &context);
std::unique_ptr<QWidget> openLinkPage(ScreenshotContext &context);
