/*
 * Registers the component with a reader that copies its one optional JSON field.
 */
#include "store/no_ads/purchased_no_ads_controls_active.h"

#include "engine/component_registry.h"

namespace SVMarket {

void PurchasedNoAdsControlsActive::RegisterComponentType() {
    Engine::ComponentRegistry::Register<PurchasedNoAdsControlsActive>(
        Engine::TypeName<PurchasedNoAdsControlsActive>(), [](PurchasedNoAdsControlsActive& c, const nlohmann::json& fields, const Engine::PrefabContext&) {
            // Without a boolean here the default false stays, and ShownWhen then shows the object
            // only when bought is true.
            if (fields.contains("noAdsWillTurnOff") && fields["noAdsWillTurnOff"].is_boolean()) c.SetNoAdsWillTurnOff(fields["noAdsWillTurnOff"].get<bool>());
        });
}

}  // namespace SVMarket
