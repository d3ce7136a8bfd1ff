// The game screen on the packaged boot scene: its life as the gate of play,
// the watch-out warning and the control hint, the fade that rebuilds a failed
// stage (once: the stand-in gives way), the pause pop-up it puts up, and the
// screens of the table no flow opens.

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "core/events/core_events.h"
#include "core/ui/popups/pop_up_base.h"
#include "core/ui/ui_animator.h"
#include "engine/runtime.h"
#include "engine/time.h"
#include "game_ui/popups/pop_up_pause.h"
#include "game_ui/screens/game_over_screen.h"
#include "game_ui/screens/game_screen.h"
#include "game_ui/screens/level_select_screen.h"
#include "settings/document/game_settings.h"
#include "settings/facade/stelvo.h"
#include "settings/sections/gameplay/gameplay_settings.h"
#include "tests/game_ui/game_ui_fixture.h"

namespace {

using SVUserInterface::PopUpBase;
using SVUserInterface::UIAnimator;

// Both lookups start from the current game screen on each call, so no pointer is kept here when
// screens change.
class GameScreenTest : public GameUITestSupport::GameUITest {
protected:
    Engine::GameObject* Warning() { return Child(Current<GameScreen>(), "WatchOut"); }
    Engine::GameObject* Hint() { return Child(Current<GameScreen>(), "ControlHint"); }
    // Normalized time counts passes of the state: 1.0 is one full play. The hint test relies on it
    // rising further after that, and on a restarted state dropping back towards 0.
    static float HintTime(Engine::GameObject* hint) {
        return hint->GetComponent<Engine::Animator>()->GetCurrentAnimatorStateInfo(0).normalizedTime;
    }
};

// Follows one run through start screen, play, level complete and back to the start screen, and
// asks at each stop whether play is open.
TEST_F(GameScreenTest, PlayIsOpenExactlyWhileAGameScreenExists) {
    BootWithScreens();
    EXPECT_FALSE(GameScreens::Get()->IsGameScreenActive()) << "the start screen is up";
    StartPlaying();
    ASSERT_NE(Current<GameScreen>(), nullptr);
    EXPECT_TRUE(GameScreen::IsActive());
    EXPECT_TRUE(GameScreens::Get()->IsGameScreenActive());

    // The treasure: the level-complete screen takes its place, and the
    // stand-in's Collect (followed stack) completes the stage.
    GameScreens::Get()->ReplaceScreen(ScreenID::LEVEL_COMPLETE);
    // One frame passes before the checks, since a screen that is taken down is only gone at the
    // end of the frame.
    driver.Step();
    EXPECT_FALSE(GameScreens::Get()->IsGameScreenActive());
    EXPECT_EQ(StackCount(), 1);
    int movedOn = 0;
    // Declared after movedOn, so it is destroyed before the counter its callback refers to.
    SVCore::Events::EventSubscription onMove(GameplayEvents::LevelCompleteMoveForward, [&] { ++movedOn; });
    EXPECT_TRUE(Press("Collect"));
    EXPECT_EQ(movedOn, 1);
    GameScreens::Get()->ReplaceScreen(ScreenID::START_SCREEN);
    driver.Step();
    EXPECT_NE(Current<StartScreen>(), nullptr);
    EXPECT_FALSE(Press("Collect")) << "only while the level-complete screen is up";
}

// Each event that takes the warning down, and whether it goes at once or when
// the overlay's "Default" state ends.
struct WarningCase {
    const char* name;
    std::function<void()> raise;
    // True when the overlay must be inactive as soon as the event returns; false when it must
    // still be active then and gone 0.4 seconds later.
    bool atOnce;
};

TEST_F(GameScreenTest, TheWatchOutWarningShowsWhenSpottedAndGoesOnEachEndOfIt) {
    const WarningCase cases[] = {
        {"bribed free", [] { GameplayEvents::SendPlayerBribed(); }, false},
        {"enemy knocked out", [] { GameplayEvents::SendEnemyKilled(); }, false},
        {"enemy calmed down", [] { GameplayEvents::SendEnemyNoLongerSuspicious(); }, false},
        {"stage failed", [] { GameplayEvents::SendRestartGameEvent(); }, true},
    };
    BootWithScreens();
    StartPlaying();
    ASSERT_NE(Warning(), nullptr);
    EXPECT_FALSE(Warning()->ActiveSelf());
    // All four cases share one game screen. Each ends with the warning hidden, which is what makes
    // the next PlayerSpotted a real change from hidden to shown.
    for (const WarningCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameplayEvents::SendPlayerSpotted();
        ASSERT_TRUE(Warning()->ActiveSelf());
        // The animation is read one frame after the warning is shown, not straight after the
        // event.
        driver.Step();
        EXPECT_EQ(Warning()->GetComponent<UIAnimator>()->GetCurrentAnim(), GameScreen::ANIM_WATCH_OUT_INTRO);
        c.raise();
        // For "stage failed" atOnce is true, so the overlay must be inactive here; for the other
        // three it must still be active while it plays out.
        EXPECT_EQ(Warning()->ActiveSelf(), !c.atOnce);
        driver.RunFor(0.4);
        EXPECT_FALSE(Warning()->ActiveSelf());
    }
}

TEST_F(GameScreenTest, TheControlHintFadesOutOnce) {
    BootWithScreens();
    StartPlaying();
    Engine::GameObject* hint = Hint();
    ASSERT_NE(hint, nullptr);
    ASSERT_TRUE(hint->ActiveSelf());
    EXPECT_TRUE(Current<GameScreen>()->FtueShowing());
    GameplayEvents::SendHideFTUE();
    EXPECT_FALSE(Current<GameScreen>()->FtueShowing());
    driver.RunFor(1.0);
    EXPECT_EQ(hint->GetComponent<UIAnimator>()->GetCurrentAnim(), GameScreen::ANIM_FTUE_OUT);
    // At 1.0 or more the fade-out has played through. The value is kept as the mark to beat:
    // without a replay the time grows beyond it, while a replay would start again near 0 and fall
    // short.
    const float played = HintTime(hint);
    EXPECT_GE(played, 1.0f);
    GameplayEvents::SendHideFTUE();
    driver.RunFor(0.2);  // past the cross-fade a replay would make
    EXPECT_GT(HintTime(hint), played) << "a second HideFTUE plays nothing";
}

TEST_F(GameScreenTest, WithoutAHintDistanceTheHintIsHiddenFromTheStart) {
    BootWithScreens();
    auto settings = Stelvo::GetGameSettings();
    ASSERT_TRUE(settings && settings->gameplaySettings);
    // Set before StartPlaying, so the game screen comes up with the distance already 0. No event
    // is sent before the first check: the hint has to be hidden by the screen's own setup.
    settings->gameplaySettings->hideControlFTUEAfterXDistance = 0;
    StartPlaying();
    ASSERT_NE(Hint(), nullptr);
    EXPECT_FALSE(Hint()->ActiveSelf());
    // The event must not bring a hidden hint back in order to play its fade-out.
    GameplayEvents::SendHideFTUE();
    EXPECT_FALSE(Hint()->ActiveSelf());
}

TEST_F(GameScreenTest, AFailedStageFadesToBlackAndIsRebuiltOnceBehindIt) {
    BootWithScreens();
    StartPlaying();
    // Both counts are taken after StartPlaying, so the stage it generated and started itself does
    // not enter the differences below.
    const int generated = m_generated;
    const int started = m_started;
    Levels()->StageFailed();
    // This pointer is used again after the rebuild. That works only because the game screen stays;
    // a failure that replaced the screen would leave it dangling.
    auto* fade = Current<GameScreen>()->GetComponent<Engine::Animator>();
    EXPECT_TRUE(fade->GetCurrentAnimatorStateInfo(GameScreen::FADE_LAYER).IsName(GameScreen::ANIM_FADE_TO_BLACK));
    // Two windows, 0.3 and then 1.5 seconds: the first ends before the black point, the second
    // runs past the end of the fade, so a second rebuild in that time would show as generated + 2.
    driver.RunFor(0.3);
    EXPECT_EQ(m_generated, generated) << "not rebuilt before the screen is black";
    driver.RunFor(1.5);
    EXPECT_EQ(m_generated, generated + 1) << "rebuilt once: the fade's event, not also the stand-in";
    EXPECT_EQ(m_started, started + 1) << "a retry starts at once";
    EXPECT_NE(Current<GameScreen>(), nullptr) << "play goes on under the same game screen";
    EXPECT_TRUE(fade->GetCurrentAnimatorStateInfo(GameScreen::FADE_LAYER).IsName("Clear"));
}

TEST_F(GameScreenTest, ThePausePopUpFreezesTheGameAndItsCloseSetsTheTimeScaleToOne) {
    BootWithScreens();
    // On the start screen a pause shows nothing.
    Engine::Runtime::Instance().Pause(true);
    Engine::Runtime::Instance().Pause(false);
    EXPECT_FALSE(PopUpPause::IsShowing());
    StartPlaying();

    // A value that is neither 0 nor 1, so that the checks can tell the freeze, a restored scale
    // and a scale set to 1 apart.
    Engine::Time::SetTimeScale(0.5f);
    Engine::Runtime::Instance().Pause(true);
    EXPECT_TRUE(PopUpPause::IsShowing());
    EXPECT_EQ(Engine::Time::TimeScale(), 0.0f);
    Engine::Runtime::Instance().Pause(true);
    EXPECT_EQ(Engine::FindObjectsOfType<PopUpPause>().size(), 1u) << "no second pause pop-up";
    Engine::Runtime::Instance().Pause(false);
    EXPECT_TRUE(PopUpPause::IsShowing()) << "resuming leaves it up";
    // Frames go on after the resume, and the scale has to stay 0 for as long as the pop-up is up.
    driver.RunFor(1.0);
    EXPECT_EQ(Engine::Time::TimeScale(), 0.0f);

    ASSERT_TRUE(Press("ContinueButton"));
    // The scale is still 0 here. An outro on scaled time would never advance, and RunUntil would
    // reach its limit of 100 and return false.
    ASSERT_TRUE(driver.RunUntil([] { return !PopUpPause::IsShowing(); }, 100)) << "its outro runs on unscaled time";
    EXPECT_EQ(Engine::Time::TimeScale(), 1.0f) << "1, not the 0.5 of before the pause";
    EXPECT_FALSE(PopUpBase::IsTherePopupActive());

    // The back button closes it too.
    Engine::Runtime::Instance().Pause(true);
    ASSERT_TRUE(PopUpPause::IsShowing());
    SVCore::Events::CoreEvents::SendSystemBackPressedEvent();
    ASSERT_TRUE(driver.RunUntil([] { return !PopUpPause::IsShowing(); }, 100));
    EXPECT_EQ(Engine::Time::TimeScale(), 1.0f);
}

TEST_F(GameScreenTest, ScreenPathsAndTheScreensNoFlowOpens) {
    // Besides the named ids, the table holds the number 6 cast to ScreenID: it must give "NONE"
    // like ScreenID::NONE, not a path.
    const std::pair<ScreenID, const char*> table[] = {
        {ScreenID::NONE, "NONE"},
        {ScreenID::START_SCREEN, "Prefabs/Screens/StartScreen"},
        {ScreenID::GAME_SCREEN, "Prefabs/Screens/GameScreen"},
        {ScreenID::LEVEL_COMPLETE, "Prefabs/Screens/LevelCompleteScreen"},
        {ScreenID::GAME_OVER, "Prefabs/Screens/GameOverScreen"},
        {ScreenID::LEVEL_SELECT, "Prefabs/Screens/LevelSelectScreen"},
        {static_cast<ScreenID>(6), "NONE"},
    };
    for (const auto& [id, path] : table) EXPECT_EQ(GameScreenManager::GetScreenDir(id), path);

    BootWithScreens();
    driver.Step();
    // The stack count goes from 1 with the start screen to 2 with this push. The game over screen
    // then replaces the top, its reset button replaces that with a start screen, and the refused
    // push of NONE adds nothing, so it stays 2.
    ASSERT_NE(GameScreenManager::PushScreen(ScreenID::LEVEL_SELECT), nullptr);
    EXPECT_NE(Current<LevelSelectScreen>(), nullptr);
    EXPECT_EQ(StackCount(), 2);
    ASSERT_NE(GameScreenManager::ReplaceScreen(ScreenID::GAME_OVER), nullptr);
    ASSERT_TRUE(Press("ResetGameButton"));
    EXPECT_NE(Current<StartScreen>(), nullptr);
    EXPECT_EQ(StackCount(), 2) << "replaced, not pushed";
    EXPECT_EQ(GameScreenManager::PushScreen(ScreenID::NONE), nullptr) << "no template: the stack stays";
    EXPECT_EQ(StackCount(), 2);
}

}  // namespace
