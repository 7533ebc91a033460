#pragma once

#include "screenshot_registry.h"

// The details of demo marketplace items as the first screen: a
// discounted product with a gallery (201) and a service with time slots
// (204), each also with its booking form open.
std::unique_ptr<QWidget> marketPlaceProduct(ScreenshotContext &context);
std::unique_ptr<QWidget> marketPlaceService(ScreenshotContext &context);
std::unique_ptr<QWidget> marketPlaceProductBooking(ScreenshotContext &context);
std::unique_ptr<QWidget> marketPlaceServiceBooking(ScreenshotContext &context);
