#pragma once

#include "screenshot_registry.h"

// The employee list, the details of demo employee 12 on either tab (a note
// with its picture), a note's picture on its own page and the note form.
std::unique_ptr<QWidget> employeeList(ScreenshotContext &context);
std::unique_ptr<QWidget> employeeDetails(ScreenshotContext &context);
std::unique_ptr<QWidget> employeeDetailsNotes(ScreenshotContext &context);
std::unique_ptr<QWidget> employeeNoteImage(ScreenshotContext &context);
std::unique_ptr<QWidget> employeeNoteForm(ScreenshotContext &context);
