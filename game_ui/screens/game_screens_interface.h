#pragma once
// GameScreensInterface: the game's screens behind its face (IGameScreens,
// game/screens/game_screens.h), a component of the boot scene's screens
// canvas (which the game manager makes the root of the core screen stack).
// When it wakes it installs itself in place of the no-screens stand-in; the
// stand-in, when set, then only follows the identifier stack for its
// Collect button (see GameScreenManager::Follow).
//
// The taser offer and the level-started record belong to modules not built
// yet: they offer nothing and record nothing.

#include "engine/component.h"
#include "engine/ref.h"
#include "game/screens/game_screens.h"

class NoScreensStandIn;

class GameScreensInterface : public Engine::Component, public IGameScreens {
public:
    // The boot scene's stand-in; a handle, so a destroyed one reads as none.
    void SetStandIn(NoScreensStandIn* standIn) { m_standIn = standIn; }

    void PushScreen(ScreenID screen) override;
    void ReplaceScreen(ScreenID screen) override;
    void PopScreen() override;
    bool IsGameScreenActive() const override;
    // The screen on top of the core stack, by the prefab it was made from.
    ScreenID TopScreen() const override;
    void ResetTaserOffer() override {}
    bool TryShowTaserPopUp() override { return false; }
    void SendLevelStartedEvent() override {}

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    Engine::Ref<NoScreensStandIn> m_standIn;
};
