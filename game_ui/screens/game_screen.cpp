/*
 * Turns gameplay events into animations on three overlays of the screen: the warning, the control
 * hint and the fade. Awake subscribes the handlers and OnDestroy releases them, so the events
 * reach the screen just between those two calls. A failed stage takes two steps: the restart event
 * starts the fade, and the fade's own animation event later calls ResetLevel. The static active
 * flag is raised and lowered along with the subscriptions.
 */
#include "game_ui/screens/game_screen.h"

#include "core/events/core_events.h"
#include "core/ui/popups/pop_up_base.h"
#include "engine/game_object.h"
#include "engine/type_name.h"
#include "game/events/gameplay_events.h"
#include "game/level/level_manager.h"
#include "game_ui/popups/pop_up_pause.h"
#include "platform/reset_hooks.h"
#include "settings/facade/stelvo.h"
#include "settings/sections/gameplay/gameplay_settings.h"
#include "settings/document/game_settings.h"

using SVCore::Events::CoreEvents;
using SVCore::Events::EventSubscription;
using SVUserInterface::UIAnimator;

namespace {
// The flag follows the screen objects: a fresh engine has no game screen.
[[maybe_unused]] const bool s_resetRegistered =
    Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Engine, &GameScreen::Reset);
}  // namespace

void GameScreen::SetAnimators(UIAnimator* screen, UIAnimator* caught, UIAnimator* ftue) {
    m_uiAnimator = screen;
    m_caughtAnimator = caught;
    m_ftueAnimator = ftue;
}

void GameScreen::Awake() {
    m_subscriptions = {
        EventSubscription(GameplayEvents::RestartedGame, this, &GameScreen::HandleRestartedGame),
        EventSubscription(GameplayEvents::HideFTUE, this, &GameScreen::HandleHideFTUE),
        EventSubscription(GameplayEvents::PlayerBribed, this, &GameScreen::HideWarning),
        EventSubscription(GameplayEvents::PlayerSpotted, this, &GameScreen::HandlePlayerSpotted),
        EventSubscription(GameplayEvents::EnemyKilled, this, &GameScreen::HideWarning),
        EventSubscription(GameplayEvents::EnemyNoLongerSuspicious, this, &GameScreen::HideWarning),
        EventSubscription(CoreEvents::PopupShown, this, &GameScreen::HandlePopupShown),
    };
    const auto settings = Stelvo::GetGameSettings();
    const auto* gameplay = settings ? settings->gameplaySettings.get() : nullptr;
    // A distance of 0 or less switches the hint off from the start; without gameplay settings it
    // stays as the template has it.
    if (gameplay && gameplay->hideControlFTUEAfterXDistance <= 0)
        if (UIAnimator* ftue = m_ftueAnimator.Get()) ftue->GetGameObject()->SetActive(false);
    s_isActive = true;
}

void GameScreen::Start() { m_ftueShowing = true; }

void GameScreen::OnDestroy() {
    // Released before the base class tears down, so that no later event calls a handler on a
    // destroyed screen.
    for (EventSubscription& subscription : m_subscriptions) subscription.Reset();
    s_isActive = false;
    Screen::OnDestroy();
}

void GameScreen::HandlePlayerSpotted() {
    UIAnimator* caught = m_caughtAnimator.Get();
    if (!caught) return;
    caught->GetGameObject()->SetActive(true);
    caught->PlayAnimation(ANIM_WATCH_OUT_INTRO, {}, 1.0f, false, 0.0f, 0);
}

// The overlay is switched off in the animation's callback, not at once. The callback holds a
// handle of its own rather than the screen or a raw pointer, since either may be gone by the time
// it runs.
void GameScreen::HideWarning() {
    UIAnimator* caught = m_caughtAnimator.Get();
    if (!caught) return;
    const Engine::Ref<UIAnimator> overlay(caught);
    caught->PlayAnimation(ANIM_DEFAULT, [overlay] {
        if (UIAnimator* ended = overlay.Get()) ended->GetGameObject()->SetActive(false);
    }, 0.0f, false, 0.0f, 0);
}

void GameScreen::DeactivateWarning() {
    if (UIAnimator* caught = m_caughtAnimator.Get()) caught->GetGameObject()->SetActive(false);
}

void GameScreen::HandlePopupShown(SVUserInterface::PopUpBase* popup) {
    // The null check must come first: typeid on a dereferenced null pointer throws. It names the
    // dynamic type, so a class derived from the bribe pop-up would not match.
    if (popup && Engine::TypeNameOf(typeid(*popup)) == BRIBE_POPUP_TYPE) DeactivateWarning();
}

void GameScreen::HandleHideFTUE() {
    // The hint fades out once; later events stop here until Start raises the flag again.
    if (!m_ftueShowing) return;
    if (UIAnimator* ftue = m_ftueAnimator.Get()) ftue->PlayAnimation(ANIM_FTUE_OUT, {}, 0.0f, false, FTUE_OUT_CROSS_FADE);
    m_ftueShowing = false;
}

// Only starts the fade. The level is untouched until the animation's event arrives in
// OnAnimationEvent, so a fade without that event would never rebuild it.
void GameScreen::HandleRestartedGame() {
    DeactivateWarning();
    if (UIAnimator* screen = m_uiAnimator.Get()) screen->PlayAnimation(ANIM_FADE_TO_BLACK, {}, 0.0f, false, 0.0f, FADE_LAYER);
}

void GameScreen::ResetLevel() {
    if (LevelManager* levels = LevelManager::Instance()) levels->ResetLevel();
}

void GameScreen::OnAnimationEvent(const Engine::AnimationEvent& event) {
    if (event.function == EVENT_RESET_LEVEL) ResetLevel();
}

void GameScreen::OnApplicationPause(bool paused) {
    // Coming back to the foreground does nothing here, and a second pause while the pop-up is up
    // does not stack another one.
    if (!paused || PopUpPause::IsShowing()) return;
    SVUserInterface::PopUpBase::ShowPopup<PopUpPause>(PopUpPause::RESOURCE_PATH);
}
