#pragma once
// NoScreensStandIn: the game's screens until the screens layer installs its
// own (see screens/game_screens.h). It keeps the screen stack as
// identifiers, counts the game screen as up while GAME_SCREEN is on top,
// offers no taser and sends no analytics. Two buttons drive a stage without
// screens, pressed by a front end, a test or a script like any button:
//   "Play"     while START_SCREEN is on top: starts the stage, counts a play, pops;
//   "Collect"  once per LEVEL_COMPLETE on top: the treasure item goes, the
//              stage completes and the burglar moves on.
// One frame after a stage failed (RestartedGame) it rebuilds the stage
// (LevelManager::ResetLevel), as the game screen's fade does.

#include <cstdint>
#include <vector>

#include "core/events/event_subscription.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "engine/ui/button.h"
#include "game/screens/game_screens.h"

class NoScreensStandIn : public Engine::Component, public IGameScreens {
public:
    // Buttons of the boot scene; handles, so a destroyed button reads as none.
    void SetPlayButton(Engine::Button* button) { m_playButton = button; }
    void SetCollectButton(Engine::Button* button) { m_collectButton = button; }
    Engine::Button* PlayButton() const { return m_playButton.Get(); }
    Engine::Button* CollectButton() const { return m_collectButton.Get(); }

    void PushScreen(ScreenID screen) override;
    void ReplaceScreen(ScreenID screen) override;
    void PopScreen() override;
    bool IsGameScreenActive() const override { return Top() == ScreenID::GAME_SCREEN; }
    void ResetTaserOffer() override {}
    bool TryShowTaserPopUp() override { return false; }
    void SendLevelStartedEvent() override {}

    const std::vector<ScreenID>& Stack() const { return m_stack; }
    ScreenID Top() const { return m_stack.empty() ? ScreenID::NONE : m_stack.back(); }
    ScreenID TopScreen() const override { return Top(); }

    void Play();
    void Collect();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void StackChanged();
    void HandleRestartedGame();
    Engine::Routine ResetLevelNextFrame();

    Engine::Ref<Engine::Button> m_playButton;
    Engine::Ref<Engine::Button> m_collectButton;
    uint64_t m_playListener = 0;
    uint64_t m_collectListener = 0;
    std::vector<ScreenID> m_stack;
    bool m_collected = false;
    SVCore::Events::EventSubscription m_onRestartedGame;
};
