#include "engine/ui/button.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/ui/event_system.h"

namespace Engine {

uint64_t Button::AddListener(Listener listener) {
    const uint64_t token = m_nextToken++;
    m_listeners.push_back({token, std::move(listener)});
    return token;
}

void Button::RemoveListener(uint64_t token) {
    std::erase_if(m_listeners, [token](const Entry& e) { return e.token == token; });
}

bool Button::Press() {
    if (!IsInteractable()) return false;
    if (EventSystem* events = EventSystem::Current()) events->SetSelectedGameObject(GetGameObject());
    // A listener may add or remove listeners, or destroy the button: run a copy.
    const auto listeners = m_listeners;
    for (const Entry& e : listeners)
        if (e.listener) e.listener();
    return true;
}

}  // namespace Engine
