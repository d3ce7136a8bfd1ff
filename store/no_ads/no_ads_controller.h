#pragma once
// Shows or hides its object by the remove-ads state b: shown when b equals
// m_enableOnPurchase (true: shown only once remove-ads is bought; false:
// shown until it is bought). Set at start and again on ProductsFetched,
// InventoryFetched and ProductPurchased.

#include "core/events/event_subscription.h"
#include "engine/component.h"

namespace SVMarket {

class NoAdsController : public Engine::Component {
public:
    void SetEnableOnPurchase(bool value) { m_enableOnPurchase = value; }
    void Refresh();

    // Registers "SVMarket.NoAdsController" with the field "enableOnPurchase".
    static void RegisterComponentType();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    bool m_enableOnPurchase = false;
    SVCore::Events::EventSubscription m_onProductsFetched;
    SVCore::Events::EventSubscription m_onInventoryFetched;
    SVCore::Events::EventSubscription m_onProductPurchased;
};

}  // namespace SVMarket
