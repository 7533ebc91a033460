#pragma once

#include "screenshot_registry.h"

// The service catalogue from the demo (table or cards by the window), the
// details of a demo service with HTML blocks, the new-service form and the
// edit form of a demo service.
std::unique_ptr<QWidget> serviceList(ScreenshotContext &context);
std::unique_ptr<QWidget> serviceDetails(ScreenshotContext &context);
std::unique_ptr<QWidget> serviceCreateForm(ScreenshotContext &context);
std::unique_ptr<QWidget> serviceEditForm(ScreenshotContext &context);

// The service contact list from the demo, the list with no contact, the
// details of a demo contact and of one without fax or address, and the two forms.
std::unique_ptr<QWidget> serviceContactList(ScreenshotContext &context);
std::unique_ptr<QWidget> serviceContactListEmpty(ScreenshotContext &context);
std::unique_ptr<QWidget> serviceContactDetails(ScreenshotContext &context);
std::unique_ptr<QWidget> serviceContactCreateForm(ScreenshotContext &context);
std::unique_ptr<QWidget> serviceContactEditForm(ScreenshotContext &context);
