#pragma once

#include "screenshot_registry.h"

// The service catalogue from the demo (table or cards by the window), the
// details of a demo service with HTML blocks, the new-service form and the
// edit form of a demo service.
std::unique_ptr<QWidget> serviceList(ScreenshotContext &context);
std::unique_ptr<QWidget> serviceDetails(ScreenshotContext &context);
std::unique_ptr<QWidget> serviceCreateForm(ScreenshotContext &context);
std::unique_ptr<QWidget> serviceEditForm(ScreenshotContext &context);
