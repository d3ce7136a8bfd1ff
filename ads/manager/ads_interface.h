#pragma once
// The ads module's configuration on the boot scene: the reward-ad blocker
// pop-up's template and the mediation service's application key of this
// build. The start-up sequence hands it to AdsManager::Initialise.

#include <memory>
#include <string>

#include "ads/manager/ads_manager.h"
#include "engine/component.h"
#include "engine/prefab.h"

namespace SVAds {

class AdsInterface : public Engine::Component, public AdsManager::IDelegate {
public:
    std::shared_ptr<const Engine::Prefab> GetRewardAdBlocker() const override { return m_templateRewardAdBlocker; }
    std::string GetMediationAppKey() const override { return m_appKey; }

    void SetRewardAdBlocker(std::shared_ptr<const Engine::Prefab> rewardAdBlocker) {
        m_templateRewardAdBlocker = std::move(rewardAdBlocker);
    }
    void SetMediationAppKey(std::string appKey) { m_appKey = std::move(appKey); }

    // Registers the component for scenes: "rewardAdBlocker" (prefab path) and "appKey".
    static void RegisterComponentType();

private:
    std::shared_ptr<const Engine::Prefab> m_templateRewardAdBlocker;
    std::string m_appKey;
};

}  // namespace SVAds
