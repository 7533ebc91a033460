#pragma once

#include "screenshot_registry.h"

// The task create form, empty and from a project, the edit form of a demo
// task and its owners dialog.
std::unique_ptr<QWidget> taskCreateForm(ScreenshotContext &context);
std::unique_ptr<QWidget> taskCreateFormFromProject(ScreenshotContext &context);
std::unique_ptr<QWidget> taskEditForm(ScreenshotContext &context);
std::unique_ptr<QWidget> taskOwnersDialog(ScreenshotContext &context);
