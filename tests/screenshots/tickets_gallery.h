#pragma once

#include "screenshot_registry.h"

// The ticket list over the demo's tickets: wide and narrow, without
// tickets, in the server-busy state and with the delete question open.
std::unique_ptr<QWidget> ticketList(ScreenshotContext &context);
std::unique_ptr<QWidget> ticketListEmpty(ScreenshotContext &context);
std::unique_ptr<QWidget> ticketListBusy(ScreenshotContext &context);
std::unique_ptr<QWidget> ticketListDeleteDialog(ScreenshotContext &context);
