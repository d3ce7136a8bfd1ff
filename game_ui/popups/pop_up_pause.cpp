/*
 * Stops scaled time as the pop-up wakes and restarts it as it is destroyed, with a static flag
 * raised and lowered at the same two points.
 */
#include "game_ui/popups/pop_up_pause.h"

#include "engine/time.h"
#include "platform/reset_hooks.h"

namespace {
[[maybe_unused]] const bool s_resetRegistered =
    Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Engine, &PopUpPause::Reset);
}  // namespace

const PopUpPause::Buttons::Entry PopUpPause::BUTTON_HANDLERS[1] = {
    {"OnContinuePressed", &PopUpPause::OnContinuePressed},
};

void PopUpPause::Awake() {
    PopUpBase::Awake();
    s_isShowing = true;
    Engine::Time::SetTimeScale(0.0f);
}

void PopUpPause::OnContinuePressed() { Close(); }

void PopUpPause::OnDestroy() {
    // Undone here, not in OnContinuePressed, so that a pop-up destroyed without a press also lets
    // the game run again.
    s_isShowing = false;
    Engine::Time::SetTimeScale(1.0f);
    PopUpBase::OnDestroy();
}

void PopUpPause::OnCloned(const Engine::CloneMap& map) {
    PopUpBase::OnCloned(map);
    m_buttons.OnCloned(*this, map);
}
