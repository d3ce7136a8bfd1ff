/*
 * Connects the ads module to start-up: the registered types can be built from scenes, and the
 * stored factory runs only when the bootstrap calls it.
 */
#include "ads/ads_layer.h"

#include "ads/manager/ads_interface.h"
#include "ads/manager/ads_manager.h"
#include "ads/manager/reward_ad_offered_trigger.h"
#include "core/bootstrap.h"
#include "engine/game_object.h"

namespace SVAds {

void AdsLayer::Install() {
    AdsInterface::RegisterComponentType();
    RewardAdOfferedTrigger::RegisterComponentType();
    SVCore::Bootstrap::SetAdsModuleFactory(
        [](Engine::GameObject* adsObject, Engine::Component* adsInterface) -> SVCore::ModuleHandle<SVCore::IAdsManager> {
            // Without an object to hold the manager, the result is an empty handle.
            if (!adsObject) return {};
            auto* manager = adsObject->AddComponent<AdsManager>();
            // A component that is not an IDelegate casts to null.
            manager->Initialise(dynamic_cast<AdsManager::IDelegate*>(adsInterface));
            return SVCore::ModuleHandle<SVCore::IAdsManager>(manager);
        });
}

}  // namespace SVAds
