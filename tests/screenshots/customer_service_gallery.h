#pragma once

#include "screenshot_registry.h"

// The customer service forms over business customer 57's details: the
// create form filled in, its uploading panel, and the edit form on the
// customer's first service.
enum class ServiceFormShot { create, busy, edit };
std::unique_ptr<QWidget> customerServiceFormGallery(ScreenshotContext &context, ServiceFormShot shot);
