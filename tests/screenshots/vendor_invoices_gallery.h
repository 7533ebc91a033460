#pragma once

#include "screenshot_registry.h"

// The new-invoice form with a picture and a file attached, the edit form of
// demo invoice 501 (a stored PDF and receipt photo), and a gallery of cards:
// complete, without a number, with a text amount and without files.
std::unique_ptr<QWidget> vendorInvoiceCreateForm(ScreenshotContext &context);
std::unique_ptr<QWidget> vendorInvoiceEditForm(ScreenshotContext &context);
std::unique_ptr<QWidget> vendorInvoiceCards(ScreenshotContext &context);
std::unique_ptr<QWidget> vendorInvoiceCardsNarrow(ScreenshotContext &context);
