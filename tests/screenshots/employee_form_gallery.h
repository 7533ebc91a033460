#pragma once

#include "screenshot_registry.h"

// The employee form: empty in create mode, demo employee 17 in edit mode,
// the marks after an empty save and the roles dialog over demo employee 12.
std::unique_ptr<QWidget> employeeCreateForm(ScreenshotContext &context);
std::unique_ptr<QWidget> employeeEditForm(ScreenshotContext &context);
std::unique_ptr<QWidget> employeeFormMarked(ScreenshotContext &context);
std::unique_ptr<QWidget> employeeRolesDialog(ScreenshotContext &context);
