#pragma once
// The remove-ads button: shown while remove-ads is not bought and the
// settings' gameplaySettings.showNoAds is on (hidden without settings).
// It configures itself at start and whenever the store reports new products,
// a new inventory or a completed purchase. A press without network shows the
// information pop-up; otherwise it sends "no_ads_pressed" and buys remove-ads,
// configuring itself again whatever the result. The Engine::Button on the
// same object presses it.

#include <cstdint>

#include "core/events/event_subscription.h"
#include "core/utils/base_behaviour.h"
#include "engine/ref.h"

namespace Engine {
class Button;
}

namespace SVMarket {

class NoAdsButton : public SVCore::Utils::BaseBehaviour {
public:
    void Press();
    void Configure();

    // Registers "SVMarket.NoAdsButton" (no fields).
    static void RegisterComponentType();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    SVCore::Events::EventSubscription m_onProductsFetched;
    SVCore::Events::EventSubscription m_onProductPurchased;
    SVCore::Events::EventSubscription m_onInventoryFetched;
    // The button on this object; none once it is gone.
    Engine::Ref<Engine::Button> m_button;
    uint64_t m_pressListener = 0;
};

}  // namespace SVMarket
