/*
 * Registers the component with a reader that copies its one optional JSON field.
 */
#include "store/no_ads/no_ads_controller.h"

#include "engine/component_registry.h"

namespace SVMarket {

void NoAdsController::RegisterComponentType() {
    Engine::ComponentRegistry::Register<NoAdsController>(
        Engine::TypeName<NoAdsController>(), [](NoAdsController& c, const nlohmann::json& fields, const Engine::PrefabContext&) {
            // A missing or non-boolean field leaves the default false, so the object shows until
            // the purchase.
            if (fields.contains("enableOnPurchase") && fields["enableOnPurchase"].is_boolean()) c.SetEnableOnPurchase(fields["enableOnPurchase"].get<bool>());
        });
}

}  // namespace SVMarket
