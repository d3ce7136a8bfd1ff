#pragma once
// IGameScreens: what the game calls in its screens, offers and game
// analytics, which live in the layer above: the screen stack by identifier,
// whether the game screen is up, the taser offer, and the level-started
// event. The screens layer installs its implementation; until then the
// no-screens stand-in (no_screens_stand_in.h) does, from the boot scene.
//
// GameScreens holds the one installed implementation through a handle that
// reads as none once it is gone (a destroyed component, a deleted module);
// every caller asks Get() at each use and skips the step when it answers
// none. Main thread only.

#include "core/handles/module_handle.h"
#include "game/screens/screen_id.h"
#include "platform/reset_hooks.h"

class IGameScreens {
public:
    virtual ~IGameScreens() = default;
    // Every caller passes pushBehind = false.
    virtual void PushScreen(ScreenID screen) = 0;
    virtual void ReplaceScreen(ScreenID screen) = 0;
    virtual void PopScreen() = 0;
    // True while a game screen exists: movement and targets wait for it.
    virtual bool IsGameScreenActive() const = 0;
    // The taser offer after a treasure was taken, and its pop-up after a failure
    // (false when it showed none).
    virtual void ResetTaserOffer() = 0;
    virtual bool TryShowTaserPopUp() = 0;
    // The stage's statistics record opens (a stage loaded or reset).
    virtual void SendLevelStartedEvent() = 0;
    // The screen on top, for reports and scripted runs; NONE when it is not known.
    virtual ScreenID TopScreen() const { return ScreenID::NONE; }
    // The stun-gun hint is showing (movement waits for it to go).
    virtual bool IsStunGunHintShowing() const { return false; }
    // The game's sound cues the burglar and the camera rig play: the stage won, one footstep.
    virtual void PlayWinCue() {}
    virtual void PlayFootstepCue() {}
};

class GameScreens {
public:
    // `screens` must be a component or derive from SVCore::HandleTarget; it replaces the earlier one.
    template <class T>
    static void Install(T* screens) {
        s_screens = SVCore::ModuleHandle<IGameScreens>(screens);
    }
    // The installed implementation for this call, or none.
    static IGameScreens* Get() { return s_screens.Get(); }

    static void Reset() { s_screens = {}; }

private:
    static inline SVCore::ModuleHandle<IGameScreens> s_screens;
    static inline const bool s_resetRegistered =
        Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Services, &GameScreens::Reset);
};
