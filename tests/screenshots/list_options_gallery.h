#pragma once

#include "screenshot_registry.h"

// The loading placeholders, the list frame with its options, the paging
// footer alone and a draggable bottom sheet.
std::unique_ptr<QWidget> shimmerCardsGallery(ScreenshotContext &context);
std::unique_ptr<QWidget> listFrameOptionsGallery(ScreenshotContext &context);
std::unique_ptr<QWidget> listFrameOptionsLoading(ScreenshotContext &context);
std::unique_ptr<QWidget> listFrameOptionsEmpty(ScreenshotContext &context);
std::unique_ptr<QWidget> listFooterAlone(ScreenshotContext &context);
std::unique_ptr<QWidget> draggableSheetGallery(ScreenshotContext &context);
