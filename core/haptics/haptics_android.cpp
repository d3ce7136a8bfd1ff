/*
 * Pulses go to the platform's view feedback with one constant fixed at construction, while support
 * is judged from memory size alone.
 */
#include "core/haptics/haptics_android.h"

#include "platform/device/device_info.h"
#include "platform/device/haptic_feedback.h"

namespace SVHaptics::Haptics {

HapticsAndroid::HapticsAndroid() : m_hapticFeedbackConstantsKey(Platform::HapticFeedback::VIRTUAL_KEY) {}

bool HapticsAndroid::IsSupported() {
    // Strictly greater: 1023 is refused, 1024 is accepted.
    return Platform::DeviceInfo::SystemMemoryMegabytes() > MIN_UNSUPPORTED_MEMORY_MB;
}

void HapticsAndroid::Trigger(int32_t type) {
    (void)type;
    Platform::HapticFeedback::PerformHapticFeedback(m_hapticFeedbackConstantsKey);
}

}  // namespace SVHaptics::Haptics
