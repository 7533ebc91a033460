#pragma once

#include "screenshot_registry.h"

// The customer's own invoices over the demo's rows of Harbor Dental (wide as
// a table, narrow as cards) and without invoices; the customer's own
// deliveries, and one delivery's details sheet.
std::unique_ptr<QWidget> customerInvoiceList(ScreenshotContext &context);
std::unique_ptr<QWidget> customerInvoiceListEmpty(ScreenshotContext &context);
std::unique_ptr<QWidget> customerDeliveryList(ScreenshotContext &context);
std::unique_ptr<QWidget> customerDeliverySheet(ScreenshotContext &context);
