/*
 * Runs the start screen's offers when it appears and turns the first accepted tap into a started
 * stage. TapToStart filters out taps under a pop-up, StartGame asks the facade, and the screen
 * then pops itself. One static flag outlives the screen and tells a run's first start screen from
 * later ones.
 */
#include "game_ui/screens/start_screen.h"

#include "core/ui/popups/pop_up_base.h"
#include "game/level/level_manager.h"
#include "game_ui/screens/game_screen_manager.h"
#include "platform/reset_hooks.h"
#include "settings/facade/stelvo.h"

namespace {
[[maybe_unused]] const bool s_resetRegistered =
    Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Services, &StartScreen::Reset);
}  // namespace

const StartScreen::Buttons::Entry StartScreen::BUTTON_HANDLERS[1] = {
    {"TapToStart", &StartScreen::TapToStart},
};

void StartScreen::Start() {
    Stelvo::EnableBannerAds(true);
    // The first start screen of a run never asks for the rating prompt.
    if (s_initialised) Stelvo::ShowRateUs();
    s_initialised = true;
    Stelvo::TryToShowSpecialOfferAtLocation(SPECIAL_OFFER_LOCATION);
}

void StartScreen::TapToStart() {
    if (SVUserInterface::PopUpBase::IsTherePopupActive() || m_gameStarted) return;
    StartGame();
}

void StartScreen::StartGame() {
    // Checks the flag again because StartGame is public and can be called without TapToStart. A
    // refusal leaves the flag false, so a later tap can try again.
    if (!Stelvo::CheckCanPlay() || m_gameStarted) return;
    m_gameStarted = true;
    if (LevelManager* levels = LevelManager::Instance()) levels->StartStage();
    Stelvo::RecordNewPlay();
    GameScreenManager::PopScreen();
}

void StartScreen::OnCloned(const Engine::CloneMap& map) {
    Screen::OnCloned(map);
    m_buttons.OnCloned(*this, map);
}
