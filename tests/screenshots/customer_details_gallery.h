#pragma once

#include "screenshot_registry.h"

// One tab of a demo customer's details over the customer list: business
// customer 57 with invoices, or private customer 62 without.
std::unique_ptr<QWidget> customerDetailsGallery(ScreenshotContext &context, std::int64_t customer, int tab);
