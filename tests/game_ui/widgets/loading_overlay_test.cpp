// The loading overlay of the game scene: it shows the localised loading text
// until the first stage exists, then runs the consent check once and goes.

#include <gtest/gtest.h>

#include "engine/ui/text.h"
#include "game_ui/widgets/fake_splash_screen.h"
#include "tests/game_ui/game_ui_fixture.h"

namespace {

class LoadingOverlayTest : public GameUITestSupport::GameUITest {};

TEST_F(LoadingOverlayTest, ShownUntilTheFirstStageThenTheConsentCheckOnce) {
    BootWithScreens(false);
    driver.Step();
    ASSERT_EQ(m_generated, 0) << "the stage loads on a later frame";
    ASSERT_NE(Engine::GameObject::Find("LoadingOverlay"), nullptr);
    Engine::GameObject* text = Engine::GameObject::Find("LoadingText");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetComponent<Engine::Text>()->GetText(), "Loading...");
    EXPECT_TRUE(m_gdpr.calls.empty());
    ASSERT_TRUE(driver.RunUntil([this] { return m_generated > 0; }, 600));
    EXPECT_EQ(m_gdpr.calls, std::vector<std::string>{"CheckGPDR"});
    driver.Step();
    EXPECT_EQ(Engine::GameObject::Find("LoadingOverlay"), nullptr);
    EXPECT_TRUE(Engine::FindObjectsOfType<FakeSplashScreen>(true).empty());

    // Later stages find no overlay to react.
    GameplayEvents::SendLevelGeneratedEvent();
    EXPECT_EQ(m_gdpr.calls.size(), 1u);
}

}  // namespace
