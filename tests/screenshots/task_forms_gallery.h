#pragma once

#include "screenshot_registry.h"

// The task create form, empty and from a project, the edit form of a demo
// task and its owners dialog; a demo task's details in both tabs and the
// task note form.
std::unique_ptr<QWidget> taskCreateForm(ScreenshotContext &context);
std::unique_ptr<QWidget> taskCreateFormFromProject(ScreenshotContext &context);
std::unique_ptr<QWidget> taskEditForm(ScreenshotContext &context);
std::unique_ptr<QWidget> taskOwnersDialog(ScreenshotContext &context);
std::unique_ptr<QWidget> taskDetailsTab(ScreenshotContext &context);
std::unique_ptr<QWidget> taskNotesTab(ScreenshotContext &context);
std::unique_ptr<QWidget> taskNoteForm(ScreenshotContext &context);
