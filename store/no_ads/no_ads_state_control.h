#pragma once
// Base of the components that show or hide their object by the remove-ads
// state: set at start and again on ProductsFetched, InventoryFetched and
// ProductPurchased; the subscriptions end with the component.

#include "core/events/event_subscription.h"
#include "engine/component.h"

namespace SVMarket {

class NoAdsStateControl : public Engine::Component {
public:
    // Shows the object exactly when ShownWhen(remove-ads bought).
    void Refresh();

protected:
    virtual bool ShownWhen(bool bought) const = 0;
    void Start() override;
    void OnDestroy() override;

private:
    SVCore::Events::EventSubscription m_onProductsFetched;
    SVCore::Events::EventSubscription m_onInventoryFetched;
    SVCore::Events::EventSubscription m_onProductPurchased;
};

}  // namespace SVMarket
