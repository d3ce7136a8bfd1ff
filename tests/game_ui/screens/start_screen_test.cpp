// The start screen on the packaged boot scene: what its tap starts and when
// it starts nothing, what it asks of banners, rating and offers, its
// settings button and transition blocker, and the stand-in giving way.

#include <algorithm>

#include <gtest/gtest.h>

#include "core/ui/popups/pop_up_base.h"
#include "core/stats/use_stats_manager.h"
#include "core/ui/popups/pop_up_settings.h"
#include "engine/runtime.h"
#include "game_ui/screens/game_screen.h"
#include "settings/document/game_settings.h"
#include "settings/facade/stelvo.h"
#include "settings/sections/services/force_connection_settings.h"
#include "tests/game_ui/game_ui_fixture.h"

namespace {

using SVUserInterface::PopUpBase;

class StartScreenTest : public GameUITestSupport::GameUITest {
protected:
    static int Plays() { return SVCore::Kestrun::Core()->GetUseStats()->GetTotalNumberOfPlays(); }
    // Closes every open pop-up and waits for their outros.
    void CloseAll() {
        for (PopUpBase* popup : Engine::FindObjectsOfType<PopUpBase>()) popup->Close();
        ASSERT_TRUE(driver.RunUntil([] { return !PopUpBase::IsTherePopupActive(); }, 200));
    }
};

TEST_F(StartScreenTest, ATapStartsTheStageOnceAndOnlyWithNoPopUpOpen) {
    BootWithScreens();
    driver.Step();
    Engine::Ref<StartScreen> start = Current<StartScreen>();
    ASSERT_NE(start.Get(), nullptr) << "the level manager put up the start screen";
    EXPECT_EQ(StackCount(), 1);
    // The stand-in's Play gave way: the script's Play finds nothing to press.
    EXPECT_FALSE(Press("Play"));

    // An open pop-up (here the information pop-up) swallows the tap.
    Stelvo::ShowPopUpInfo();
    ASSERT_TRUE(PopUpBase::IsTherePopupActive());
    EXPECT_TRUE(Press("TapToStart"));
    EXPECT_EQ(m_started, 0);
    EXPECT_EQ(Plays(), 0);
    EXPECT_EQ(Current(), start.Get());
    CloseAll();

    ASSERT_TRUE(Press("TapToStart"));
    EXPECT_EQ(m_started, 1);
    EXPECT_EQ(Plays(), 1);
    EXPECT_EQ(StackCount(), 0) << "the tap pops the start screen";
    EXPECT_FALSE(GameScreens::Get()->IsGameScreenActive()) << "play waits for the game screen";
    // The popped screen goes at the end of the frame; until then more taps start nothing.
    ASSERT_NE(start.Get(), nullptr);
    start->TapToStart();
    start->StartGame();
    EXPECT_EQ(m_started, 1);
    EXPECT_EQ(Plays(), 1);
    driver.Step();
    EXPECT_EQ(start.Get(), nullptr);
}

TEST_F(StartScreenTest, OfflineWithAForcedConnectionTheTapIsIgnored) {
    BootWithScreens();
    auto settings = Stelvo::GetGameSettings();
    ASSERT_TRUE(settings);
    for (auto& section : {settings->forceConnectionSettings, settings->forceConnectionSettingsAndroid}) {
        ASSERT_TRUE(section);
        section->enabled = true;
        section->showAfterXBoots = section->showAfterXSessions = section->showAfterXGames = 0;
    }
    driver.Step();
    ASSERT_TRUE(Press("TapToStart"));
    EXPECT_EQ(m_started, 0);
    EXPECT_EQ(Plays(), 0);
    ASSERT_NE(Current<StartScreen>(), nullptr);
    EXPECT_FALSE(Current<StartScreen>()->GameStarted()) << "a later tap may start it";
    EXPECT_TRUE(PopUpBase::IsTherePopupActive()) << "the facade's force-connection pop-up";
}

TEST_F(StartScreenTest, BannersAndOfferEveryTimeTheRatingPromptFromTheSecondStartScreenOfARun) {
    BootWithScreens();
    driver.Step();
    auto count = [](const std::vector<std::string>& calls, const std::string& call) {
        return std::count(calls.begin(), calls.end(), call);
    };
    EXPECT_EQ(count(m_ads->calls, "EnableBannerAds(true)"), 1);
    EXPECT_EQ(count(m_market.calls, "TryToShowSpecialOfferAtLocation(home,true)"), 1);
    EXPECT_EQ(m_ratings.shown, 0) << "never on the first start screen of a run";

    GameScreenManager::ReplaceScreen(ScreenID::START_SCREEN);
    driver.Step();
    EXPECT_EQ(count(m_ads->calls, "EnableBannerAds(true)"), 2);
    EXPECT_EQ(count(m_market.calls, "TryToShowSpecialOfferAtLocation(home,true)"), 2);
    EXPECT_EQ(m_ratings.shown, 1);
    GameScreenManager::ReplaceScreen(ScreenID::START_SCREEN);
    driver.Step();
    EXPECT_EQ(m_ratings.shown, 2);
}

TEST_F(StartScreenTest, SettingsButtonOpensSettingsAndTheTapWaitsForIt) {
    BootWithScreens();
    driver.Step();
    ASSERT_TRUE(Press("SettingsButton"));
    EXPECT_EQ(Engine::FindObjectsOfType<SVCore::UI::PopUpSettings>().size(), 1u);
    EXPECT_TRUE(Press("TapToStart"));
    EXPECT_EQ(m_started, 0);
}

TEST_F(StartScreenTest, TransitionBlockerComesOnWhenTheStageStarts) {
    BootWithScreens();
    driver.Step();
    Engine::GameObject* blocker = Child(Current<StartScreen>(), "TransitionBlocker");
    ASSERT_NE(blocker, nullptr);
    EXPECT_FALSE(blocker->ActiveSelf());
    GameplayEvents::SendGameStartedEvent();
    EXPECT_TRUE(blocker->ActiveSelf());
}

}  // namespace
