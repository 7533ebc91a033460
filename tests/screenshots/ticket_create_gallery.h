#pragma once

#include "screenshot_registry.h"

// The new-ticket form: staff with attachments and the required-field errors,
// the customer's form, the attachment sheet and the "Uploading files..." dialog.
// The ticket edit form: staff with kept and new attachments and a failed
// look-up, and the customer's form.
std::unique_ptr<QWidget> ticketCreateWithErrors(ScreenshotContext &context);
std::unique_ptr<QWidget> ticketCreateCustomer(ScreenshotContext &context);
std::unique_ptr<QWidget> ticketCreateSheet(ScreenshotContext &context);
std::unique_ptr<QWidget> ticketCreateUploading(ScreenshotContext &context);
std::unique_ptr<QWidget> ticketEditStaff(ScreenshotContext &context);
std::unique_ptr<QWidget> ticketEditCustomer(ScreenshotContext &context);
