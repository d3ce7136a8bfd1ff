#pragma once
// A pressable user-interface button. A front end or a test presses it, directly
// (Press) or through the event system's pointer handling; the click listeners
// then run in the order they were added.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/ui/selectable.h"

namespace Engine {

class Button : public Selectable {
public:
    using Listener = std::function<void()>;

    // Returns a token for RemoveListener.
    uint64_t AddListener(Listener listener);
    void RemoveListener(uint64_t token);
    void RemoveAllListeners() { m_listeners.clear(); }
    std::size_t ListenerCount() const { return m_listeners.size(); }

    // Selects the button in the event system (when there is one) and runs its
    // listeners; false (and nothing runs) when it is not interactable.
    bool Press();
    void OnPointerClick() override { Press(); }

private:
    struct Entry {
        uint64_t token;
        Listener listener;
    };
    std::vector<Entry> m_listeners;
    uint64_t m_nextToken = 1;
};

}  // namespace Engine
