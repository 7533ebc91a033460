#pragma once

#include "screenshot_registry.h"

// The task list over the demo's tasks: wide (table) and narrow (cards), while
// its page loads, without tasks and in the server-busy state; a demo project
// with its sub-tasks and notes.
std::unique_ptr<QWidget> taskList(ScreenshotContext &context);
std::unique_ptr<QWidget> taskListLoading(ScreenshotContext &context);
std::unique_ptr<QWidget> taskListEmpty(ScreenshotContext &context);
std::unique_ptr<QWidget> taskListBusy(ScreenshotContext &context);
std::unique_ptr<QWidget> taskProjectDetails(ScreenshotContext &context);
