#pragma once
// GameScreen: the screen of a stage in play. While one exists (IsActive) the
// burglar moves and fights. It shows the watch-out warning while the burglar
// is spotted (hidden again when it is bribed free, an enemy is knocked out or
// calms down, the bribe pop-up opens or the stage fails), fades out the
// control hint once (HideFTUE), fades to black when the stage fails (the
// "FadeToBlack" animation's "ResetLevel" event rebuilds the stage), and puts
// up the pause pop-up when the application goes to the background.
//
// The three animators are components of the screen's own template, held
// through handles (a destroyed one reads as none).

#include <array>
#include <string_view>

#include "core/events/event_subscription.h"
#include "core/ui/screens/screen.h"
#include "core/ui/ui_animator.h"
#include "engine/animation/animator.h"
#include "engine/ref.h"

namespace SVUserInterface {
class PopUpBase;
}

class GameScreen : public SVUserInterface::Screen, public Engine::IAnimationEventReceiver {
public:
    static constexpr const char* ANIM_FADE_TO_BLACK = "FadeToBlack";
    static constexpr const char* ANIM_WATCH_OUT_INTRO = "WatchOutIntro";
    static constexpr const char* ANIM_FTUE_OUT = "FTUEOut";
    static constexpr const char* ANIM_DEFAULT = "Default";
    // The fade's event at the black point.
    static constexpr const char* EVENT_RESET_LEVEL = "ResetLevel";
    static constexpr int FADE_LAYER = 1;
    static constexpr float FTUE_OUT_CROSS_FADE = 0.25f;
    // The bribe pop-up, matched by its exact type's name.
    static constexpr std::string_view BRIBE_POPUP_TYPE = "PopUpBribe";

    // True from a game screen's creation to its destruction.
    static bool IsActive() { return s_isActive; }
    static void Reset() { s_isActive = false; }

    void SetAnimators(SVUserInterface::UIAnimator* screen, SVUserInterface::UIAnimator* caught,
                      SVUserInterface::UIAnimator* ftue);
    bool FtueShowing() const { return m_ftueShowing; }

    // The fade's event: the stage is rebuilt behind the black screen.
    void ResetLevel();
    void OnAnimationEvent(const Engine::AnimationEvent& event) override;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

private:
    void HandlePlayerSpotted();
    void HideWarning();
    void HandlePopupShown(SVUserInterface::PopUpBase* popup);
    void HandleHideFTUE();
    void HandleRestartedGame();
    void DeactivateWarning();

    Engine::Ref<SVUserInterface::UIAnimator> m_uiAnimator;
    Engine::Ref<SVUserInterface::UIAnimator> m_caughtAnimator;
    Engine::Ref<SVUserInterface::UIAnimator> m_ftueAnimator;
    bool m_ftueShowing = true;
    // Fixed size: a list that could grow would look copyable to the engine's cloner.
    std::array<SVCore::Events::EventSubscription, 7> m_subscriptions;
    static inline bool s_isActive = false;
};
