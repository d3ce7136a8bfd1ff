// The game's Analytics scene component: created, it sets the target frame
// rate to 60 and initialises the social service; started, the game-analytics
// service; a resume reports an app activation once the social service is
// initialised, a pause nothing. It comes with the packaged boot scene.

#include <gtest/gtest.h>

#include "analytics/analytics_layer.h"
#include "analytics/components/analytics.h"
#include "engine/application.h"
#include "engine/game_object.h"
#include "engine/runtime.h"
#include "engine/scene_manager.h"
#include "platform/net/reachability.h"
#include "platform/services/game_stats_service.h"
#include "platform/services/social_service.h"
#include "settings/service_layer.h"
#include "tests/support/service_fixture.h"

namespace {

using Platform::GameStatsService;
using Platform::SocialService;

// Both tests read the call counters of the platform services after the component has passed
// through its stages. The first adds the component by hand and holds back the social service's
// initialisation, so that the time before and after its completion can be told apart. The second
// loads the packaged scene, where the analytics router's providers start the same services too,
// and so expects doubled counts. Creation takes effect at once, but the start stage needs a driven
// frame.
class AnalyticsComponentTest : public TestSupport::ServiceTest {};

TEST_F(AnalyticsComponentTest, StartsTheServicesAndReportsActivationOnResume) {
    // Has to come before the component is added, because adding it starts the initialisation.
    // Otherwise the service could be ready before the early resume is tried.
    SocialService::HoldInit(true);
    Engine::GameObject* go = Engine::GameObject::Create("Analytics");
    go->AddComponent<SVGameplay::Analytics>();
    EXPECT_EQ(Engine::Application::TargetFrameRate(), 60);
    EXPECT_EQ(SocialService::InitCount(), 1);
    EXPECT_EQ(GameStatsService::InitializeCount(), 0) << "the game-analytics service starts with the first frame";
    driver.Step();
    EXPECT_EQ(GameStatsService::InitializeCount(), 1);

    Engine::Runtime::Instance().Pause(true);
    Engine::Runtime::Instance().Pause(false);
    EXPECT_EQ(SocialService::ActivateAppCount(), 0) << "not before the service is initialised";

    // Completion reports an activation by itself, so the count is already 1 before the next resume
    // and 2 after it.
    EXPECT_EQ(SocialService::CompleteInit(), 1);
    EXPECT_EQ(SocialService::ActivateAppCount(), 1) << "the completion's activation";
    Engine::Runtime::Instance().Pause(true);
    EXPECT_EQ(SocialService::ActivateAppCount(), 1) << "a pause reports nothing";
    Engine::Runtime::Instance().Pause(false);
    EXPECT_EQ(SocialService::ActivateAppCount(), 2);
}

TEST_F(AnalyticsComponentTest, ThePackagedBootSceneCarriesItAfterTheModules) {
    // The network is switched off before the scene loads, so the boot runs without a connection.
    Platform::Reachability::Set(Platform::NetworkReachability::NotReachable);
    SVGameSettings::ServiceLayer::Install();
    SVAnalytics::AnalyticsLayer::Install();
    Engine::SceneManager::LoadSceneNow("Boot");
    driver.Step();
    // Stops the test when the scene lacks the component, as the counts below would then say
    // nothing about it.
    ASSERT_NE(Engine::FindObjectOfType<SVGameplay::Analytics>(), nullptr);
    EXPECT_EQ(SocialService::InitCount(), 2) << "the router's provider, then the component";
    EXPECT_EQ(GameStatsService::InitializeCount(), 2);
    EXPECT_EQ(Engine::Application::TargetFrameRate(), 60);
}

}  // namespace
