#pragma once
// The device layer under the haptics module: whether the device can pulse,
// and one pulse.

#include <cstdint>

namespace SVHaptics::Haptics {

class HapticsBase {
public:
    virtual ~HapticsBase() = default;
    virtual bool IsSupported() = 0;
    virtual void Trigger(int32_t type) = 0;
};

}  // namespace SVHaptics::Haptics
