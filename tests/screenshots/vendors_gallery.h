#pragma once

#include "screenshot_registry.h"

// The vendor list from the demo (table or cards by the window), the list
// with no vendor, and the details of demo vendor 31 (contacts, addresses and
// invoices) and of vendor 33 (none of them).
std::unique_ptr<QWidget> vendorList(ScreenshotContext &context);
std::unique_ptr<QWidget> vendorListEmpty(ScreenshotContext &context);
std::unique_ptr<QWidget> vendorDetailsComplete(ScreenshotContext &context);
std::unique_ptr<QWidget> vendorDetailsBare(ScreenshotContext &context);
