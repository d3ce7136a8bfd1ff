#include "store/no_ads/purchased_no_ads_controls_active.h"

#include "engine/component_registry.h"
#include "engine/game_object.h"
#include "settings/facade/stelvo.h"
#include "store/events/market_events.h"

namespace SVMarket {

void PurchasedNoAdsControlsActive::RegisterComponentType() {
    Engine::ComponentRegistry::Register<PurchasedNoAdsControlsActive>(
        Engine::TypeName<PurchasedNoAdsControlsActive>(), [](PurchasedNoAdsControlsActive& c, const nlohmann::json& fields, const Engine::PrefabContext&) {
            if (fields.contains("noAdsWillTurnOff") && fields["noAdsWillTurnOff"].is_boolean()) c.SetNoAdsWillTurnOff(fields["noAdsWillTurnOff"].get<bool>());
        });
}

void PurchasedNoAdsControlsActive::Start() {
    Refresh();
    m_onProductsFetched = SVCore::Events::EventSubscription(MarketEvents::ProductsFetched, this, &PurchasedNoAdsControlsActive::Refresh);
    m_onInventoryFetched = SVCore::Events::EventSubscription(MarketEvents::InventoryFetched, this, &PurchasedNoAdsControlsActive::Refresh);
    m_onProductPurchased = SVCore::Events::EventSubscription(MarketEvents::ProductPurchased, this, &PurchasedNoAdsControlsActive::Refresh);
}

void PurchasedNoAdsControlsActive::OnDestroy() {
    m_onProductsFetched.Reset();
    m_onInventoryFetched.Reset();
    m_onProductPurchased.Reset();
}

void PurchasedNoAdsControlsActive::Refresh() {
    const bool bought = Stelvo::HasPurchasedNoAds();
    GetGameObject()->SetActive(bought != m_noAdsWillTurnOff);
}

}  // namespace SVMarket
