#pragma once
// ExecuteOnTrigger: runs its configured actions with the collider that enters
// its trigger volume. (A 2D twin is not built: the engine has no 2D physics.)

#include <functional>
#include <vector>

#include "engine/component.h"
#include "engine/ref.h"

namespace Engine {
class Collider;
}

// A list of actions that take the entering collider, run in the order added.
class ColliderEvent {
public:
    using Action = std::function<void(Engine::Ref<Engine::Collider>)>;
    void AddListener(Action action) { m_actions.push_back(std::move(action)); }
    void RemoveAllListeners() { m_actions.clear(); }
    std::size_t ListenerCount() const { return m_actions.size(); }
    void Invoke(const Engine::Ref<Engine::Collider>& other) const {
        const std::vector<Action> actions = m_actions;  // an action may add more
        for (const Action& a : actions) a(other);
    }

private:
    std::vector<Action> m_actions;
};

class ExecuteOnTrigger : public Engine::Component {
public:
    ColliderEvent& Events() { return m_events; }

protected:
    void OnTriggerEnter(Engine::Ref<Engine::Collider> other) override { m_events.Invoke(other); }

private:
    ColliderEvent m_events;
};
