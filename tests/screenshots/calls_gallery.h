#pragma once

#include "screenshot_registry.h"

// The calls page on a phone of its own: a scripted SIP agent against the
// demo's phone routes. Dana registered with the live demo PBX, wide and
// narrow; in a muted call with Harbor Dental Group; while a call rings; and
// Omar, whose organisation lacks the PBX status access.
std::unique_ptr<QWidget> callsScreen(ScreenshotContext &context);
std::unique_ptr<QWidget> callsScreenInCall(ScreenshotContext &context);
std::unique_ptr<QWidget> callsScreenIncoming(ScreenshotContext &context);
std::unique_ptr<QWidget> callsScreenNoPbx(ScreenshotContext &context);
