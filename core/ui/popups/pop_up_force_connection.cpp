/*
 * The timer and the retry button both lead to Check, which closes the pop-up or restarts the wait.
 */
#include "core/ui/popups/pop_up_force_connection.h"

#include "core/facade/kestrun.h"
#include "engine/time.h"

namespace SVCore::UI {

const PopUpForceConnection::Buttons::Entry PopUpForceConnection::BUTTON_HANDLERS[1] = {
    {"OnRetryPressed", &PopUpForceConnection::OnRetryPressed},
};

void PopUpForceConnection::Update() {
    m_timer -= Engine::Time::DeltaTime();
    if (m_timer > 0.0f) return;
    Check();
}

void PopUpForceConnection::OnRetryPressed() {
    // A press during the outro is ignored.
    if (!IsClosing()) Check();
}

void PopUpForceConnection::Check() {
    auto* core = Kestrun::Core();
    // Without a core the pop-up stays open, as if offline.
    if (core && !core->IsAirplaneMode()) Close();
    m_timer = CHECK_TIME;
}

void PopUpForceConnection::OnCloned(const Engine::CloneMap& map) {
    PopUpBase::OnCloned(map);
    // Moves the copied bindings onto the copy's own buttons.
    m_buttons.OnCloned(*this, map);
}

}  // namespace SVCore::UI
