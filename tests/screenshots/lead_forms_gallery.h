#pragma once

#include "screenshot_registry.h"

// The lead create form, empty and filled in with a contact, an address and
// documents; the edit form of a demo lead; the attachment sheet.
std::unique_ptr<QWidget> leadCreateForm(ScreenshotContext &context);
std::unique_ptr<QWidget> leadCreateFormFilled(ScreenshotContext &context);
std::unique_ptr<QWidget> leadEditForm(ScreenshotContext &context);
std::unique_ptr<QWidget> leadAttachmentSheet(ScreenshotContext &context);
