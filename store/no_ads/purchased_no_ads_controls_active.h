#pragma once
// Shows or hides its object by the remove-ads state b: shown when b differs
// from m_noAdsWillTurnOff (true: shown until remove-ads is bought; false:
// shown only once it is bought). Set at start and again on ProductsFetched,
// InventoryFetched and ProductPurchased.

#include "core/events/event_subscription.h"
#include "engine/component.h"

namespace SVMarket {

class PurchasedNoAdsControlsActive : public Engine::Component {
public:
    void SetNoAdsWillTurnOff(bool value) { m_noAdsWillTurnOff = value; }
    void Refresh();

    // Registers "SVMarket.PurchasedNoAdsControlsActive" with the field "noAdsWillTurnOff".
    static void RegisterComponentType();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    bool m_noAdsWillTurnOff = false;
    SVCore::Events::EventSubscription m_onProductsFetched;
    SVCore::Events::EventSubscription m_onInventoryFetched;
    SVCore::Events::EventSubscription m_onProductPurchased;
};

}  // namespace SVMarket
