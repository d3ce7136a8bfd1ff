// The game manager as the packaged boot scene sets it up: on its own object,
// enabled after the level manager, with its canvas, camera rig, vision-cone
// material, police-figure template and caught colours; its first-boot flag
// goes once the first stage is generated.

#include <gtest/gtest.h>

#include "core/ui/screens/screen_manager.h"
#include "engine/game_object.h"
#include "game/managers/game_manager.h"
#include "tests/game/game_fixture.h"

namespace {

class GameManagerBootTest : public GameTestSupport::GameTest {};

TEST_F(GameManagerBootTest, TheBootSceneSetsUpTheGameManager) {
    BootGame(/*waitForStage=*/false);
    GameManager* manager = Engine::FindObjectOfType<GameManager>();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetGameObject()->Name(), "GameManager") << "its own object, not one made on demand";
    ASSERT_NE(manager->GetCanvas(), nullptr);
    EXPECT_EQ(manager->GetCanvas()->GetGameObject()->Name(), "GameScreens");
    EXPECT_EQ(SVUserInterface::ScreenManager::Instance()->GetCanvas(), manager->GetCanvas());
    EXPECT_NE(manager->GetPlayerFollower(), nullptr);
    ASSERT_NE(manager->GetFovConeMaterial(), nullptr);
    EXPECT_EQ(manager->GetFovConeMaterial()->Name(), "FovCone");
    EXPECT_TRUE(manager->HasPropCopsTemplate());
    EXPECT_NE(manager->CaughtAmbientSkyColor(), Engine::Color::Black());
    EXPECT_NE(manager->CaughtAmbientEquatorColor(), Engine::Color::Black());
    EXPECT_TRUE(manager->FirstBoot());

    ASSERT_TRUE(driver.RunUntil([] { return Levels() && Levels()->ActiveChunk(); }, 20));
    EXPECT_EQ(Engine::FindObjectOfType<GameManager>(), manager);
    EXPECT_FALSE(manager->FirstBoot()) << "the first stage was generated";
    EXPECT_TRUE(manager->IsWatchingPlayerDistance());
}

}  // namespace
