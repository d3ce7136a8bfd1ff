#pragma once
// RollingCounterWidget: the base of the coin and resource counters. A text
// element shows a value that rolls toward its target: every m_valueDelay
// seconds (scaled time) the shown value closes 1/m_valueInterpSpeed of the gap
// (64-bit division toward zero; at least one step of 1), so it always arrives
// exactly; with haptics on, a pulse every m_timeBetweenHaptics seconds of
// rolling. SetValue(v, true) with a new target first finishes the roll in
// progress (the shown value jumps to the old target) and rolls from there.
// The derived widget writes the text of a value and starts the roll.
// The text element is held as a handle: a destroyed one is left alone.

#include <cstdint>
#include <string>

#include "core/haptics/haptics_manager.h"
#include "core/utils/base_behaviour.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "engine/ui/text.h"

class RollingCounterWidget : public SVCore::Utils::BaseBehaviour {
public:
    using HapticType = SVHaptics::Haptics::HapticsManager::HapticType;

    void SetValue(int64_t newValue, bool animate);
    int64_t Value() const { return m_value; }
    int64_t FollowValue() const { return m_followValue; }

    void SetTextElement(Engine::Text* text) { m_text = text; }
    void SetValueInterpSpeed(int speed) { m_valueInterpSpeed = speed; }
    void SetValueDelay(float seconds) { m_valueDelay = seconds; }
    void SetHaptics(bool enabled, float timeBetweenHaptics = 0.2f, HapticType type = HapticType::LIGHT) {
        m_hapticsEnabled = enabled;
        m_timeBetweenHaptics = timeBetweenHaptics;
        m_hapticType = type;
    }

protected:
    virtual std::string TextOf(int64_t value) const = 0;
    void WriteText();
    // Starts the roll's routine (once).
    void StartRolling();
    // Target and shown value set at once, without a roll.
    void Jump(int64_t value) {
        m_value = value;
        m_followValue = value;
    }
    int m_valueInterpSpeed = 4;
    void OnCloned(const Engine::CloneMap& map) override;

private:
    Engine::Routine Roll();
    void RollStep();

    Engine::Ref<Engine::Text> m_text;
    float m_valueDelay = 0.03f;
    bool m_hapticsEnabled = false;
    float m_timeBetweenHaptics = 0.2f;
    HapticType m_hapticType = HapticType::LIGHT;
    float m_hapticTimer = 0.0f;
    int64_t m_value = 0;
    int64_t m_followValue = 0;
    bool m_rolling = false;
};
