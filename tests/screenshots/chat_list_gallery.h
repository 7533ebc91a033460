#pragma once

#include "screenshot_registry.h"

// The chat list signed in as dana on the demo chat server: her rooms with
// previews, dots and chips, the empty state, the error banner and the
// create-list sheet.
std::unique_ptr<QWidget> chatList(ScreenshotContext &context);
std::unique_ptr<QWidget> chatListEmpty(ScreenshotContext &context);
std::unique_ptr<QWidget> chatListError(ScreenshotContext &context);
std::unique_ptr<QWidget> chatListCreateSheet(ScreenshotContext &context);
