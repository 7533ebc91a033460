#pragma once

#include "screenshot_registry.h"

#include <functional>

class MyApp;

// The screen that screen() makes, pushed over the home screen of a
// signed-in session and mirrored for Arabic. A stand-in token is stored
// first when none is; the token and the backend's scripts are put back as
// they were once the screenshot is gone.
std::unique_ptr<MyApp> signedInOverHome(ScreenshotContext &context, const std::function<QWidget *()> &screen);
