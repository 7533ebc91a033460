#pragma once

#include "screenshot_registry.h"

// The list screen components, laid out as the list, form and empty screens use them.
std::unique_ptr<QWidget> listComponentsTable(ScreenshotContext &context);
std::unique_ptr<QWidget> listComponentsFrame(ScreenshotContext &context);
std::unique_ptr<QWidget> listComponentsForms(ScreenshotContext &context);
std::unique_ptr<QWidget> listComponentsPanels(ScreenshotContext &context);
