#pragma once

#include "screenshot_registry.h"

// The product's bundled icons and pictures and the icon font's glyphs, with their names.
std::unique_ptr<QWidget> picturesGallery(ScreenshotContext &context);
