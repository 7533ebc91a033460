#pragma once

#include "screenshot_registry.h"

// The new-fax and further-fax screens: empty, with a document, and with the
// attachment sheet open.
std::unique_ptr<QWidget> faxCreateEmpty(ScreenshotContext &context);
std::unique_ptr<QWidget> faxCreateWithDocument(ScreenshotContext &context);
std::unique_ptr<QWidget> faxCreateSheet(ScreenshotContext &context);
std::unique_ptr<QWidget> faxMessageCreateEmpty(ScreenshotContext &context);
std::unique_ptr<QWidget> faxMessageCreateWithDocument(ScreenshotContext &context);
std::unique_ptr<QWidget> faxMessageCreateSheet(ScreenshotContext &context);

// The conversation list (table or cards by the window), a conversation's
// details, one fax's details, the note screen saved empty, and the preview page.
std::unique_ptr<QWidget> faxList(ScreenshotContext &context);
std::unique_ptr<QWidget> faxDetails(ScreenshotContext &context);
std::unique_ptr<QWidget> faxMessageDetails(ScreenshotContext &context);
std::unique_ptr<QWidget> faxNoteWarning(ScreenshotContext &context);
std::unique_ptr<QWidget> faxPreview(ScreenshotContext &context);
