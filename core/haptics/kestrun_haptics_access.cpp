// The facade's haptics forwards and registration.

#include "core/facade/kestrun.h"
#include "core/haptics/haptics_manager.h"

namespace SVCore {

void Kestrun::InitialiseHapticsKestrun(Engine::Ref<SVHaptics::Haptics::HapticsManager> hapticsManager) {
    auto& k = Instance();
    // The first registration wins: once the access object exists, a later call leaves it in place
    // and its manager is ignored.
    if (!k.m_hapticsAccess) k.m_hapticsAccess = std::make_unique<HapticsAccess>(std::move(hapticsManager));
}

void Kestrun::HapticsAccess::Trigger(HapticType hapticType) {
    // The manager is looked up at each call, so a request made when there is none is dropped
    // without an error.
    if (auto* haptics = m_hapticsManager.Get()) haptics->Trigger(hapticType);
}

void Kestrun::HapticsAccess::TriggerBurst(int hapticBurstAmount, float timeBetweenHapticsBurst,
                                          HapticType hapticType, bool useRealTime) {
    if (auto* haptics = m_hapticsManager.Get())
        haptics->TriggerBurst(hapticBurstAmount, timeBetweenHapticsBurst, hapticType, useRealTime);
}

bool Kestrun::HapticsAccess::GetSupported() const {
    auto* haptics = m_hapticsManager.Get();
    return haptics != nullptr && haptics->Supported();
}

bool Kestrun::HapticsAccess::GetEnabled() const {
    auto* haptics = m_hapticsManager.Get();
    // A missing manager answers false here, whereas a present manager without a core answers true.
    return haptics != nullptr && haptics->Enabled();
}

void Kestrun::HapticsAccess::SetEnabled(bool enabled) {
    // Without a manager the value is neither saved nor recorded.
    if (auto* haptics = m_hapticsManager.Get()) haptics->SetEnabled(enabled);
}

}  // namespace SVCore
