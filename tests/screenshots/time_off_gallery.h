#pragma once

#include "screenshot_registry.h"

// The time-off requests of the demo: the team's and the own tab, an own view
// without requests, and the request form with its marks after a short reason.
std::unique_ptr<QWidget> timeOffListTeam(ScreenshotContext &context);
std::unique_ptr<QWidget> timeOffListMine(ScreenshotContext &context);
std::unique_ptr<QWidget> timeOffListEmpty(ScreenshotContext &context);
std::unique_ptr<QWidget> timeOffFormMarked(ScreenshotContext &context);
