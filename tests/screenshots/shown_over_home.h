#pragma once

#include "platform/my_app.h"
#include "screenshot_registry.h"

// The application with the home screen first and the page pushed over it,
// mirrored for Arabic.
std::unique_ptr<MyApp> shownOverHome(ScreenshotContext &context, QWidget *page);
