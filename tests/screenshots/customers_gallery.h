#pragma once

#include "screenshot_registry.h"

// The customer list as a table and as cards, with no customer, and with a
// card's add-payment sheet open.
std::unique_ptr<QWidget> customerListGallery(ScreenshotContext &context);
std::unique_ptr<QWidget> customerListEmptyGallery(ScreenshotContext &context);
std::unique_ptr<QWidget> addPaymentSheetGallery(ScreenshotContext &context);
