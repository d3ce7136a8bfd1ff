#include "store/no_ads/no_ads_controller.h"

#include "engine/component_registry.h"
#include "engine/game_object.h"
#include "settings/facade/stelvo.h"
#include "store/events/market_events.h"

namespace SVMarket {

void NoAdsController::RegisterComponentType() {
    Engine::ComponentRegistry::Register<NoAdsController>(
        Engine::TypeName<NoAdsController>(), [](NoAdsController& c, const nlohmann::json& fields, const Engine::PrefabContext&) {
            if (fields.contains("enableOnPurchase") && fields["enableOnPurchase"].is_boolean()) c.SetEnableOnPurchase(fields["enableOnPurchase"].get<bool>());
        });
}

void NoAdsController::Start() {
    Refresh();
    m_onProductsFetched = SVCore::Events::EventSubscription(MarketEvents::ProductsFetched, this, &NoAdsController::Refresh);
    m_onInventoryFetched = SVCore::Events::EventSubscription(MarketEvents::InventoryFetched, this, &NoAdsController::Refresh);
    m_onProductPurchased = SVCore::Events::EventSubscription(MarketEvents::ProductPurchased, this, &NoAdsController::Refresh);
}

void NoAdsController::OnDestroy() {
    m_onProductsFetched.Reset();
    m_onInventoryFetched.Reset();
    m_onProductPurchased.Reset();
}

void NoAdsController::Refresh() {
    const bool bought = Stelvo::HasPurchasedNoAds();
    GetGameObject()->SetActive(bought == m_enableOnPurchase);
}

}  // namespace SVMarket
