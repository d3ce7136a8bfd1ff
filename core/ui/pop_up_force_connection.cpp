/*
 * Counts game time down in Update and, at zero, closes if the core reports no airplane mode.
 */
#include "core/ui/pop_up_force_connection.h"

#include "core/facade/kestrun.h"
#include "engine/time.h"

namespace SVCore::UI {

void PopUpForceConnection::Update() {
    m_timer -= Engine::Time::DeltaTime();
    if (m_timer > 0.0f) return;
    auto* core = Kestrun::Core();
    if (core && !core->IsAirplaneMode()) Close();
    m_timer = CHECK_TIME;
}

}  // namespace SVCore::UI
