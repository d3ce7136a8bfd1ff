#pragma once
// The packaged boot scene with the game installed, offline, on a real store:
// the level manager answers from the packaged level list and loads its first
// stage. Analytics go to recording doubles; the screens are the boot scene's
// no-screens stand-in. BootGame() again after Restart() is the next run.

#include <memory>
#include <string>
#include <vector>

#include "backend/levels/level.h"
#include "core/facade/kestrun.h"
#include "engine/scene_manager.h"
#include "game/game_layer.h"
#include "game/level/level_manager.h"
#include "game/no_screens_stand_in.h"
#include "platform/net/reachability.h"
#include "settings/service_layer.h"
#include "tests/support/recording_doubles.h"
#include "tests/support/service_fixture.h"

namespace GameTestSupport {

class GameTest : public TestSupport::ServiceTest {
protected:
    // Boots and steps until the first stage is generated (or fails the test).
    void BootGame(bool waitForStage = true) {
        Platform::Reachability::Set(Platform::NetworkReachability::NotReachable);
        SVGameSettings::ServiceLayer::Install();
        GameLayer::Install();
        m_router = std::make_unique<TestSupport::RecordingAnalytics>();
        m_records = std::make_unique<TestSupport::RecordingAnalyticsManager>();
        m_ads = std::make_unique<TestSupport::FakeAds>();
        Engine::SceneManager::LoadSceneNow("Boot");
        SVCore::Kestrun::InitialiseAnalyticsKestrun(m_router.get(), m_records.get());
        SVCore::Kestrun::InitialiseAdsKestrun(m_ads.get());
        if (waitForStage) {
            ASSERT_TRUE(driver.RunUntil([] { return Levels() && Levels()->ActiveChunk(); }, 20));
        }
    }
    static LevelManager* Levels() { return Engine::FindObjectOfType<LevelManager>(); }
    static NoScreensStandIn* Screens() { return Engine::FindObjectOfType<NoScreensStandIn>(); }

    // A level record as the back end sends it.
    static std::shared_ptr<GameRequests::Level> Record(const std::string& scene, bool endStage,
                                                       const std::string& name = "") {
        auto level = std::make_shared<GameRequests::Level>();
        level->clientID = scene;
        level->levelType = endStage ? "endstage" : "default";
        level->levelName = name.empty() ? scene : name;
        return level;
    }

    std::unique_ptr<TestSupport::RecordingAnalytics> m_router;
    std::unique_ptr<TestSupport::RecordingAnalyticsManager> m_records;
    std::unique_ptr<TestSupport::FakeAds> m_ads;
};

}  // namespace GameTestSupport
