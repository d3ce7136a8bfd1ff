/*
 * Registers the store's scene components and gives the bootstrap a factory that builds, registers
 * and initialises the market manager, then hands over its ownership.
 */
#include "store/economy/store_layer.h"

#include <memory>

#include "core/bootstrap.h"
#include "store/economy/market_interface.h"
#include "store/economy/market_manager.h"
#include "store/no_ads/no_ads_button.h"
#include "store/no_ads/no_ads_controller.h"
#include "store/no_ads/no_iaps.h"
#include "store/no_ads/purchased_no_ads_controls_active.h"

namespace SVMarket {

void StoreLayer::Install() {
    MarketInterface::RegisterComponentType();
    NoAdsButton::RegisterComponentType();
    PurchasedNoAdsControlsActive::RegisterComponentType();
    NoAdsController::RegisterComponentType();
    NoIAPS::RegisterComponentType();
    SVCore::Bootstrap::SetMarketModuleFactory(
        [](Engine::Component* marketInterface, const SVCore::Bootstrap::RegisterMarket& registerModule)
            -> std::unique_ptr<SVCore::IMarketManager> {
            auto market = std::make_unique<MarketManager>();
            // Registered first, so code reached from Initialise can already find the store through
            // the facade.
            registerModule(market.get());
            // The cast gives null when there is no component or it is not a delegate; the store
            // then runs without one.
            market->Initialise(dynamic_cast<MarketManager::IDelegate*>(marketInterface));
            return market;
        });
}

}  // namespace SVMarket
