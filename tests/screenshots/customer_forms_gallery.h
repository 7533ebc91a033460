#pragma once

#include "screenshot_registry.h"

// The customer create form empty and with its groups, a contact row and an
// address block open, its "Creating Customer..." dialog, and the edit form of
// demo customer 57.
std::unique_ptr<QWidget> customerCreateForm(ScreenshotContext &context);
std::unique_ptr<QWidget> customerCreateFormOpened(ScreenshotContext &context);
std::unique_ptr<QWidget> customerCreateProgress(ScreenshotContext &context);
std::unique_ptr<QWidget> customerEditForm(ScreenshotContext &context);
