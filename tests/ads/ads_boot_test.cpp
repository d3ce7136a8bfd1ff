// The start-up step of the ads module: the packaged boot scene builds the
// persistent "AdsManager" object under the bootstrap's parent with the
// manager made by the ads layer's factory, registers it with the facade,
// links consent and asks for the first interstitial; the pause fan-out
// reaches the ad service.

#include <algorithm>

#include "ads/ads_layer.h"
#include "ads/manager/ads_interface.h"
#include "ads/manager/ads_manager.h"
#include "core/bootstrap.h"
#include "core/facade/kestrun.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/runtime.h"
#include "engine/scene_manager.h"
#include "platform/net/reachability.h"
#include "platform/services/ad_mediation_service.h"
#include "settings/service_layer.h"
#include "tests/support/service_fixture.h"

namespace {

using Service = Platform::AdMediationService;

class AdsBootTest : public TestSupport::ServiceTest {
protected:
    void TearDown() override {
        SVCore::Kestrun::ResetInstance();
        Engine::Runtime::Reset();
        ServiceTest::TearDown();
    }
    void Boot(bool withAdsLayer) {
        Engine::Resources::SetRoot({});
        Platform::Reachability::Set(Platform::NetworkReachability::NotReachable);
        SVGameSettings::ServiceLayer::Install();
        if (withAdsLayer) SVAds::AdsLayer::Install();
        Engine::SceneManager::LoadSceneNow("Boot");
    }
    static bool Has(const std::vector<std::string>& list, const std::string& item) {
        return std::find(list.begin(), list.end(), item) != list.end();
    }
};

TEST_F(AdsBootTest, ThePackagedBootSceneBuildsTheAdsModule) {
    Boot(true);
    auto* boot = SVCore::Bootstrap::Instance();
    ASSERT_NE(boot, nullptr);
    EXPECT_TRUE(Has(boot->StartedModules(), "AdsManager"));
    Engine::GameObject* object = Engine::GameObject::Find("AdsManager");
    ASSERT_NE(object, nullptr);
    auto* manager = object->GetComponent<SVAds::AdsManager>();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(SVCore::Kestrun::Ads(), nullptr);
    EXPECT_EQ(SVCore::Kestrun::Ads()->GetAdsManager(), static_cast<SVCore::IAdsManager*>(manager));
    // The packaged key is well formed: every ad type but playable has its unit,
    // and the first interstitial was asked for.
    EXPECT_EQ(Service::InitialisedAdUnits().size(), 3u);
    EXPECT_TRUE(Has(Service::Calls(), "LoadInterstitial"));
    auto* config = Engine::FindObjectOfType<SVAds::AdsInterface>(true);
    ASSERT_NE(config, nullptr);
    EXPECT_NE(config->GetRewardAdBlocker(), nullptr);

    Engine::Runtime::Instance().Pause(true);
    EXPECT_TRUE(Has(Service::Calls(), "OnApplicationPause(true)"));
    EXPECT_TRUE(Has(boot->FanOuts().back().steps, "AdsManager.DoOnApplicationPause"));
    // Quitting does not reach the ads module.
    Engine::Runtime::Instance().Quit();
    EXPECT_FALSE(Has(boot->FanOuts().back().steps, "AdsManager.DoOnApplicationPause"));
}

TEST_F(AdsBootTest, WithoutTheAdsLayerThereIsNoAdsModule) {
    Boot(false);
    auto* boot = SVCore::Bootstrap::Instance();
    ASSERT_NE(boot, nullptr);
    EXPECT_FALSE(Has(boot->StartedModules(), "AdsManager"));
    EXPECT_EQ(Engine::GameObject::Find("AdsManager"), nullptr);
    EXPECT_EQ(SVCore::Kestrun::Ads(), nullptr);
}

}  // namespace
