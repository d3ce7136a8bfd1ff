/*
 * Polls the engine's back key on each update and sends the core event, with a static frame stamp
 * keeping repeated calls to one raise per frame.
 */
#include "core/input/system_back_key.h"

#include "core/events/core_events.h"
#include "engine/input.h"
#include "engine/time.h"
#include "platform/reset_hooks.h"

namespace SVCore::Input {

int64_t SystemBackKey::s_raisedFrame = -1;

namespace {
[[maybe_unused]] const bool s_resetRegistered =
    Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Engine, &SystemBackKey::ResetStatics);
}  // namespace

void SystemBackKey::RaiseIfPressed() {
    if (!Engine::Input::BackKeyDown()) return;
    const int64_t frame = Engine::Time::FrameCount();
    if (frame == s_raisedFrame) return;
    // Stamped before sending, so a listener that calls back in here during the event returns at
    // the check above.
    s_raisedFrame = frame;
    Events::CoreEvents::SendSystemBackPressedEvent();
}

void SystemBackKey::ResetStatics() { s_raisedFrame = -1; }

void SystemBackKey::Update() { RaiseIfPressed(); }

}  // namespace SVCore::Input
