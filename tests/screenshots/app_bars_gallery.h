#pragma once

#include "screenshot_registry.h"

// The app bars, the shift sheet, the address blocks and the invoice card on demo data.
std::unique_ptr<QWidget> appBarsGallery(ScreenshotContext &context);
std::unique_ptr<QWidget> homeBarFor(ScreenshotContext &context, const QString &role, bool logo);
std::unique_ptr<QWidget> shiftActionsSheet(ScreenshotContext &context);
std::unique_ptr<QWidget> addressBlocks(ScreenshotContext &context);
std::unique_ptr<QWidget> invoiceCards(ScreenshotContext &context);
