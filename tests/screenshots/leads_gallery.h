#pragma once

#include "screenshot_registry.h"

// The lead list with its search open (as a table or as cards by the window's
// width), and the details of a business lead with two other addresses and
// documents and of a person lead.
std::unique_ptr<QWidget> leadListSearching(ScreenshotContext &context);
std::unique_ptr<QWidget> leadDetailsBusiness(ScreenshotContext &context);
std::unique_ptr<QWidget> leadDetailsPerson(ScreenshotContext &context);
