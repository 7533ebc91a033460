#include "platform/device_feedback.h"

namespace DeviceFeedback {

void lightImpact() {}

bool requestMicrophonePermission()
{
    return true;
}

} // namespace DeviceFeedback
