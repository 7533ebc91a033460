#pragma once

#include "screenshot_registry.h"

// The shared form pieces: labelled drop-downs, text field limits and the tick dialog's variants.
std::unique_ptr<QWidget> formPiecesFields(ScreenshotContext &context);
std::unique_ptr<QWidget> formPiecesRolesDialog(ScreenshotContext &context);
std::unique_ptr<QWidget> formPiecesNotifyDialog(ScreenshotContext &context);
std::unique_ptr<QWidget> formPiecesOwnersDialog(ScreenshotContext &context);
