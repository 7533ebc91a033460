#pragma once

#include "screenshot_registry.h"

// The delivery control board with the demo's page, its filter sheet and its
// empty state; the parcels of one delivery type with chips, its filter sheet
// with a custom range, and its no-match state.
std::unique_ptr<QWidget> deliveryBoard(ScreenshotContext &context);
std::unique_ptr<QWidget> deliveryBoardFilterSheet(ScreenshotContext &context);
std::unique_ptr<QWidget> deliveryBoardEmpty(ScreenshotContext &context);
std::unique_ptr<QWidget> deliveryTypeList(ScreenshotContext &context);
std::unique_ptr<QWidget> deliveryTypeFilterSheet(ScreenshotContext &context);
std::unique_ptr<QWidget> deliveryTypeNoMatch(ScreenshotContext &context);
