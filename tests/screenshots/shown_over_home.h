#pragma once

#include "platform/my_app.h"
#include "screenshot_registry.h"
#include "shared/utilities/json.h"

#include <functional>

// The application with the home screen first and the page pushed over it,
// mirrored for Arabic.
std::unique_ptr<MyApp> shownOverHome(ScreenshotContext &context, QWidget *page);

// The same for the screen that screen() makes, in a signed-in session: a
// stand-in token is stored first when none is; the token and the backend's
// scripts are put back as they were once the screenshot is gone.
std::unique_ptr<MyApp> signedInOverHome(ScreenshotContext &context, const std::function<QWidget *()> &screen);

// The application with the list first, mirrored for Arabic, for a user with
// these permissions; the stored permissions are put back once it is gone.
std::unique_ptr<MyApp> listWithPermissions(ScreenshotContext &context, const std::function<QWidget *()> &list,
                                           const Json::Array &permissions);
