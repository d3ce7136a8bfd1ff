/*
 * Turns pulse requests into device calls once three conditions hold: a device layer exists, it
 * reported support when Initialise ran, and the saved switch is on. Bursts call Trigger for each
 * pulse, and taps seen in Update go out through the facade. Before Initialise, Trigger does
 * nothing, though the switch can already be read and set.
 */
#include "core/haptics/haptics_manager.h"

#include <random>

#include "core/analytics/player_interaction_schema.h"
#include "core/facade/kestrun.h"
#include "core/haptics/haptics_android.h"
#include "core/save_data/buckets/bucket_haptic.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/ui/event_system.h"
#include "engine/ui/selectable.h"
#include "platform/clock.h"

namespace SVHaptics::Haptics {

using SVCore::Kestrun;
using SVCore::SaveData::BucketHaptic;

HapticsManager::HapticsManager() = default;
HapticsManager::~HapticsManager() = default;

void HapticsManager::Initialise() { Initialise(std::make_unique<HapticsAndroid>()); }

void HapticsManager::Initialise(std::unique_ptr<HapticsBase> haptics) {
    m_haptics = std::move(haptics);
    // Support is asked once per Initialise and kept; a null layer counts as unsupported.
    m_supported = m_haptics && m_haptics->IsSupported();
}

bool HapticsManager::Enabled() const {
    auto* core = Kestrun::Core();
    // Without a core the switch reads as on, the same default as for a value never saved.
    return core ? core->GetBool(BucketHaptic::HAPTIC_ENABLED, true) : true;
}

void HapticsManager::SetEnabled(bool value) {
    // Saving and recording are independent: if either service is absent, the other step still
    // happens.
    if (auto* core = Kestrun::Core()) core->SetBool(BucketHaptic::HAPTIC_ENABLED, value);
    using SVAnalytics::PlayerInteractionSchema;
    if (auto* analytics = Kestrun::Analytics())
        analytics->AddEvent(
            PlayerInteractionSchema(RECORD_CONTEXT, PlayerInteractionSchema::InteractionAction::TOGGLED, value ? 1 : 0));
}

void HapticsManager::Trigger(HapticType type) {
    if (!m_haptics || !m_supported || !Enabled()) return;
    m_haptics->Trigger(static_cast<int32_t>(type));
}

void HapticsManager::TriggerBurst(int hapticBurstAmount, float timeBetweenHapticsBurst, HapticType hapticType,
                                  bool useRealTime) {
    // Each call starts another routine and stops none, so bursts can overlap.
    StartRoutine(PlayBurstSequence(hapticBurstAmount, timeBetweenHapticsBurst, hapticType, useRealTime));
}

Engine::Routine HapticsManager::PlayBurstSequence(int hapticBurstAmount, float timeBetweenHaptics,
                                                  HapticType hapticType, bool useRealTime) {
    std::mt19937 random(static_cast<uint32_t>(Platform::Clock::NowMillis()));
    std::uniform_real_distribution<float> fraction(0.0f, 1.0f);
    // A zero or negative amount gives no pulse.
    for (int i = 0; i < hapticBurstAmount; ++i) {
        Trigger(hapticType);
        // The fraction scales the spacing: 0.25 of a 0.2 second spacing waits 0.05 seconds. The
        // last pulse is followed by a pause too, so the routine ends after it.
        const float wait = timeBetweenHaptics * fraction(random);
        if (useRealTime)
            co_await Engine::WaitForSecondsRealtime(wait);
        else
            co_await Engine::WaitForSeconds(wait);
    }
}

void HapticsManager::Update() {
    if (!Engine::Input::GetMouseButtonDown(0) || !Enabled()) return;
    Engine::EventSystem* events = Engine::EventSystem::Current();
    Engine::GameObject* selected = events ? events->CurrentSelectedGameObject() : nullptr;
    // A press counts only if the event system holds a selection at this moment and that object has
    // a Selectable.
    if (!selected || !selected->GetComponent<Engine::Selectable>()) return;
    if (selected->CompareTag(DONT_TRIGGER_HAPTIC_TAG)) return;
    if (auto* haptics = Kestrun::Haptics()) haptics->Trigger(HapticType::SELECTION);
}

}  // namespace SVHaptics::Haptics
