#pragma once

#include "screenshot_registry.h"

// The customer's own tickets over the demo's rows of the portal user (wide
// as a table, narrow as cards) and without tickets; the customer's new-ticket
// form with two pictures and with its attachment sheet.
std::unique_ptr<QWidget> customerTicketList(ScreenshotContext &context);
std::unique_ptr<QWidget> customerTicketListEmpty(ScreenshotContext &context);
std::unique_ptr<QWidget> customerTicketFormImages(ScreenshotContext &context);
std::unique_ptr<QWidget> customerTicketFormSheet(ScreenshotContext &context);
