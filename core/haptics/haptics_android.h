#pragma once
// The one device layer: the application's view performs the platform's
// virtual-key feedback for every pulse kind. A device with more than 1023 MB
// of memory counts as able to pulse.

#include <cstdint>

#include "core/haptics/haptics_base.h"

namespace SVHaptics::Haptics {

class HapticsAndroid : public HapticsBase {
public:
    // Devices with at most this much memory (megabytes) get no pulses.
    static constexpr int32_t MIN_UNSUPPORTED_MEMORY_MB = 1023;

    HapticsAndroid();
    bool IsSupported() override;
    // `type` is not used: every kind is the same pulse.
    void Trigger(int32_t type) override;

private:
    int32_t m_hapticFeedbackConstantsKey;
};

}  // namespace SVHaptics::Haptics
