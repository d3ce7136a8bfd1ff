// The no-screens stand-in once other screens are installed in its place: its
// Play gives way and it rebuilds no failed stage, while its Collect still
// follows the stack it is told of.

#include <gtest/gtest.h>

#include "core/events/event_subscription.h"
#include "core/handles/handle_target.h"
#include "game/events/gameplay_events.h"
#include "tests/game/game_fixture.h"

namespace {

// Screens that do nothing but stand in front of the stand-in.
class OtherScreens : public IGameScreens, public SVCore::HandleTarget {
public:
    void PushScreen(ScreenID) override {}
    void ReplaceScreen(ScreenID) override {}
    void PopScreen() override {}
    bool IsGameScreenActive() const override { return false; }
    void ResetTaserOffer() override {}
    bool TryShowTaserPopUp() override { return false; }
    void SendLevelStartedEvent() override {}
};

class NoScreensStandInTest : public GameTestSupport::GameTest {};

TEST_F(NoScreensStandInTest, SupersededItKeepsOnlyItsCollect) {
    BootGame();
    OtherScreens others;
    GameScreens::Install(&others);
    int generated = 0, started = 0, movedOn = 0;
    SVCore::Events::EventSubscription onGenerated(GameplayEvents::LevelGeneratedEvent, [&] { ++generated; });
    SVCore::Events::EventSubscription onStarted(GameplayEvents::GameStarted, [&] { ++started; });
    SVCore::Events::EventSubscription onMoved(GameplayEvents::LevelCompleteMoveForward, [&] { ++movedOn; });

    Screens()->ReplaceScreen(ScreenID::START_SCREEN);
    EXPECT_FALSE(Screens()->PlayButton()->IsInteractable());
    Screens()->Play();
    EXPECT_EQ(started, 0);
    EXPECT_EQ(Screens()->Top(), ScreenID::START_SCREEN);

    // The real screens' start: then a failure the stand-in leaves to the game screen's fade.
    Levels()->StartStage();
    Screens()->PopScreen();
    Screens()->PushScreen(ScreenID::GAME_SCREEN);
    Levels()->StageFailed();
    driver.Step(4);
    EXPECT_EQ(generated, 0);

    Screens()->ReplaceScreen(ScreenID::LEVEL_COMPLETE);
    ASSERT_TRUE(Screens()->CollectButton()->Press());
    EXPECT_EQ(movedOn, 1);
}

}  // namespace
