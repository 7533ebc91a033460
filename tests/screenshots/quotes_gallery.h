#pragma once

#include "screenshot_registry.h"

// The quote list (table or cards by width), one quote's details and the
// document page with its "Open" bar.
std::unique_ptr<QWidget> quoteListGallery(ScreenshotContext &context);
std::unique_ptr<QWidget> quoteDetailsGallery(ScreenshotContext &context);
std::unique_ptr<QWidget> documentPageGallery(ScreenshotContext &context);
// The quote create form empty and under "New Leads" with two lines; the edit
// form on the demo's first quote.
std::unique_ptr<QWidget> quoteCreateEmpty(ScreenshotContext &context);
std::unique_ptr<QWidget> quoteCreateNewLeads(ScreenshotContext &context);
std::unique_ptr<QWidget> quoteEditForm(ScreenshotContext &context);
