#pragma once

#include "screenshot_registry.h"

// The empty new-vendor form, the edit form of demo vendor 31 (two contacts
// and an extra address) and the billing placeholder.
std::unique_ptr<QWidget> vendorCreateForm(ScreenshotContext &context);
std::unique_ptr<QWidget> vendorEditForm(ScreenshotContext &context);
std::unique_ptr<QWidget> billingScreen(ScreenshotContext &context);
