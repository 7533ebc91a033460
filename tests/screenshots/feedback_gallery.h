#pragma once

#include "screenshot_registry.h"

// Snack bars over the home screen: one with an action, one that stays until closed.
std::unique_ptr<QWidget> actionSnackBar(ScreenshotContext &context);
std::unique_ptr<QWidget> stickySnackBar(ScreenshotContext &context);
