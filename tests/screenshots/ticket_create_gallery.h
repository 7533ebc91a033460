#pragma once

#include "screenshot_registry.h"

// The new-ticket form: staff with attachments and the required-field errors,
// the customer's form, the attachment sheet and the "Uploading files..." dialog.
std::unique_ptr<QWidget> ticketCreateWithErrors(ScreenshotContext &context);
std::unique_ptr<QWidget> ticketCreateCustomer(ScreenshotContext &context);
std::unique_ptr<QWidget> ticketCreateSheet(ScreenshotContext &context);
std::unique_ptr<QWidget> ticketCreateUploading(ScreenshotContext &context);
