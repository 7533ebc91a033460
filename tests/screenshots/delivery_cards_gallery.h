#pragma once

#include "screenshot_registry.h"

// Delivery cards of every kind, wide and in one column; a card's details
// sheet with photos and with a plan, its photo sheet with two picks, the
// photo viewer at 3 / 4, and the board's details and quick-action sheets.
std::unique_ptr<QWidget> deliveryCards(ScreenshotContext &context);
std::unique_ptr<QWidget> deliveryCardsNarrow(ScreenshotContext &context);
std::unique_ptr<QWidget> deliveryCardDetails(ScreenshotContext &context);
std::unique_ptr<QWidget> deliveryCardPlanDetails(ScreenshotContext &context);
std::unique_ptr<QWidget> deliveryPhotoSheet(ScreenshotContext &context);
std::unique_ptr<QWidget> deliveryImageViewer(ScreenshotContext &context);
std::unique_ptr<QWidget> deliveryBoardDetails(ScreenshotContext &context);
std::unique_ptr<QWidget> deliveryQuickActions(ScreenshotContext &context);
