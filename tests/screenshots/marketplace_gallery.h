#pragma once

#include "screenshot_registry.h"

// The details of demo marketplace items as the first screen: a
// discounted product with a gallery (201) and a service with time slots
// (204), each also with its booking form open.
std::unique_ptr<QWidget> marketPlaceProduct(ScreenshotContext &context);
std::unique_ptr<QWidget> marketPlaceService(ScreenshotContext &context);
std::unique_ptr<QWidget> marketPlaceProductBooking(ScreenshotContext &context);
std::unique_ptr<QWidget> marketPlaceServiceBooking(ScreenshotContext &context);

// The catalogue of the demo's portal user, its sort sheet, the panel of a
// user without the marketplace and the empty state; a gallery of cards under
// the defaults, with prices, and under the demo's configuration entries.
std::unique_ptr<QWidget> marketPlaceCatalogue(ScreenshotContext &context);
std::unique_ptr<QWidget> marketPlaceSortSheet(ScreenshotContext &context);
std::unique_ptr<QWidget> marketPlaceDisabled(ScreenshotContext &context);
std::unique_ptr<QWidget> marketPlaceEmpty(ScreenshotContext &context);
std::unique_ptr<QWidget> productCards(ScreenshotContext &context);

// The portal customer's bookings with a date filter and one card open, the
// filter sheet, a customer without bookings and the error panel of a
// session without a customer id.
std::unique_ptr<QWidget> marketPlaceBookings(ScreenshotContext &context);
std::unique_ptr<QWidget> marketPlaceBookingsSheet(ScreenshotContext &context);
std::unique_ptr<QWidget> marketPlaceBookingsEmpty(ScreenshotContext &context);
std::unique_ptr<QWidget> marketPlaceBookingsError(ScreenshotContext &context);
