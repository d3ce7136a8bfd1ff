#pragma once
// HapticBurstDefaults: the pulse count and spacing of a burst when the caller
// gives none; shared by HapticsManager and the facade's haptics access.

namespace SVHaptics::Haptics {

struct HapticBurstDefaults {
    static constexpr int AMOUNT = 15;
    // Seconds between two pulses.
    static constexpr float SPACING = 0.1f;
};

}  // namespace SVHaptics::Haptics
