#pragma once

#include "screenshot_registry.h"

// The delivery control form: new once its lists have loaded, the edit of a
// weekly recurring plan with owners, and the form with its employee tick
// dialog or its time dialog open.
std::unique_ptr<QWidget> deliveryFormNew(ScreenshotContext &context);
std::unique_ptr<QWidget> deliveryFormEditRecurring(ScreenshotContext &context);
std::unique_ptr<QWidget> deliveryFormMultiSelect(ScreenshotContext &context);
std::unique_ptr<QWidget> deliveryFormTimeDialog(ScreenshotContext &context);
