#pragma once
// HapticType: the kinds of vibration pulse the haptics module plays. Kept
// apart from HapticsManager so the facade can name them without the manager.

#include <cstdint>

namespace SVHaptics::Haptics {

enum class HapticType : int32_t {
    SELECTION = 0,
    LIGHT = 1,
    MEDIUM = 2,
    HEAVY = 3,
    NOTIFICATION = 4,
    SUCCESS = 5,
    WARNING = 6,
    FAIL = 7,
};

}  // namespace SVHaptics::Haptics
