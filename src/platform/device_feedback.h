#pragma once

// Phone-style device feedback that a desktop does not have: both are no-ops
// here, and the one place to give them a body on a platform that has them.
namespace DeviceFeedback {

// A light haptic tap.
void lightImpact();
// The click of a selection changing.
void selectionClick();
// Whether the microphone may be used; a desktop asks nobody (Qt 6.4 has no
// permission interface), so it is always granted.
bool requestMicrophonePermission();

} // namespace DeviceFeedback
