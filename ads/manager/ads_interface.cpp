/*
 * Registers the component with a loader that copies two optional scene fields into it. A field
 * that is absent or not a string is passed over and leaves the member empty.
 */
#include "ads/manager/ads_interface.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/component_registry.h"
#include "engine/resources.h"

namespace SVAds {

void AdsInterface::RegisterComponentType() {
    Engine::ComponentRegistry::Register<AdsInterface>(
        Engine::TypeName<AdsInterface>(),
        [](AdsInterface& ads, const nlohmann::json& fields, const Engine::PrefabContext&) {
            if (fields.contains("rewardAdBlocker") && fields["rewardAdBlocker"].is_string()) {
                const std::string path = fields["rewardAdBlocker"].get<std::string>();
                auto prefab = Engine::Resources::LoadPrefab(path);
                // A path that names no prefab stops the load with an error that quotes it, instead
                // of leaving the blocker unset unnoticed.
                if (!prefab) throw std::runtime_error("rewardAdBlocker: no prefab at '" + path + "'");
                ads.SetRewardAdBlocker(std::move(prefab));
            }
            if (fields.contains("appKey") && fields["appKey"].is_string())
                ads.SetMediationAppKey(fields["appKey"].get<std::string>());
        });
}

}  // namespace SVAds
