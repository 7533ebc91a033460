#pragma once

#include "screenshot_registry.h"

// The microphone button, voice-note cards loading, failed and ready on a
// scripted player, and initials avatars with and without pictures.
std::unique_ptr<QWidget> chatWidgetsGallery(ScreenshotContext &context);
