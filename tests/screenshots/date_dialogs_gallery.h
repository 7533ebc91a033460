#pragma once

#include "screenshot_registry.h"

// The date, date-range and time dialogs over the home screen, mirrored for Arabic.
std::unique_ptr<QWidget> dateDialogShown(ScreenshotContext &context);
// Wednesdays refused and days before the first one faded.
std::unique_ptr<QWidget> dateDialogWithRule(ScreenshotContext &context);
std::unique_ptr<QWidget> dateRangeDialogShown(ScreenshotContext &context);
std::unique_ptr<QWidget> timeDialogShown(ScreenshotContext &context);
