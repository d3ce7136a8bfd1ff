#pragma once
// HapticsManager: short vibration pulses for taps on controls and game
// moments. A component on the persistent "Haptics" object. The player's
// switch is read from save data at every use, so a change takes effect at
// the next pulse; a burst keeps running when it is switched off, but its
// later pulses do nothing. Main thread only.

#include <cstdint>
#include <memory>

#include "core/facade/haptic_burst_defaults.h"
#include "core/facade/haptic_type.h"
#include "core/haptics/haptics_base.h"
#include "engine/component.h"
#include "engine/routine.h"

namespace SVHaptics::Haptics {

class HapticsManager : public Engine::Component {
public:
    using HapticType = ::SVHaptics::Haptics::HapticType;

    // A selected control with this tag gives no tap pulse.
    static constexpr const char* DONT_TRIGGER_HAPTIC_TAG = "DontTriggerHaptic";
    static constexpr int DEFAULT_BURST_AMOUNT = HapticBurstDefaults::AMOUNT;
    static constexpr float DEFAULT_BURST_SPACING = HapticBurstDefaults::SPACING;
    // Context of the interaction record sent when the switch is set.
    static constexpr const char* RECORD_CONTEXT = "Haptics";

    HapticsManager();
    ~HapticsManager() override;

    // Creates the device layer and fixes whether the device is supported.
    void Initialise();
    // Tests: a device layer of their own in place of the platform's.
    void Initialise(std::unique_ptr<HapticsBase> haptics);

    bool Supported() const { return m_supported; }
    // The saved switch, default on.
    bool Enabled() const;
    // Saves the switch and sends an interaction record ("Haptics", TOGGLED,
    // 1 for on, 0 for off), also when the value does not change.
    void SetEnabled(bool value);

    // One pulse when there is a device layer, it is supported and haptics are on.
    void Trigger(HapticType type);
    void TriggerBurst(int hapticBurstAmount = DEFAULT_BURST_AMOUNT,
                      float timeBetweenHapticsBurst = DEFAULT_BURST_SPACING, HapticType hapticType = HapticType::MEDIUM,
                      bool useRealTime = false);
    // The burst routine: a pulse, then a random pause of up to
    // `timeBetweenHaptics` seconds, `hapticBurstAmount` times.
    Engine::Routine PlayBurstSequence(int hapticBurstAmount, float timeBetweenHaptics, HapticType hapticType,
                                      bool useRealTime);

protected:
    // Tap feedback: a press this frame on a selected control.
    void Update() override;

private:
    std::unique_ptr<HapticsBase> m_haptics;
    bool m_supported = false;
};

}  // namespace SVHaptics::Haptics
