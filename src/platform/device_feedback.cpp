/*
 * Ignores the feedback calls and grants the microphone request at once.
 */
#include "platform/device_feedback.h"

namespace DeviceFeedback {

void lightImpact() {}

void selectionClick() {}

bool requestMicrophonePermission()
{
    return true;
}

} // namespace DeviceFeedback
