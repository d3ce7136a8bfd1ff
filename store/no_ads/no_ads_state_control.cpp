/*
 * Keeps the object's active state in step with the purchase. Start sets it once and then
 * subscribes Refresh to three market events, each of which works the state out afresh through the
 * subclass's ShownWhen.
 */
#include "store/no_ads/no_ads_state_control.h"

#include "engine/game_object.h"
#include "settings/facade/stelvo.h"
#include "store/events/market_events.h"

namespace SVMarket {

void NoAdsStateControl::Start() {
    // The events only report later changes, so the state already known is applied here first.
    Refresh();
    m_onProductsFetched = SVCore::Events::EventSubscription(MarketEvents::ProductsFetched, this, &NoAdsStateControl::Refresh);
    m_onInventoryFetched =
        SVCore::Events::EventSubscription(MarketEvents::InventoryFetched, this, &NoAdsStateControl::Refresh);
    m_onProductPurchased =
        SVCore::Events::EventSubscription(MarketEvents::ProductPurchased, this, &NoAdsStateControl::Refresh);
}

void NoAdsStateControl::OnDestroy() {
    m_onProductsFetched.Reset();
    m_onInventoryFetched.Reset();
    m_onProductPurchased.Reset();
}

void NoAdsStateControl::Refresh() { GetGameObject()->SetActive(ShownWhen(Stelvo::HasPurchasedNoAds())); }

}  // namespace SVMarket
