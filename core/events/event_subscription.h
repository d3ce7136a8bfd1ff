#pragma once
// EventSubscription: one handler on one event, taken off that event when the
// holder is destroyed (or reset), so a component that keeps its
// subscriptions in holders leaves no handler behind when it goes.
//
//     m_onTreasure = EventSubscription(GameplayEvents::TreasureTaken, this, &LevelManager::TreasureTaken);
//
// Lifetime rule: the event must outlive the holder; the project's events are
// class-wide statics, which do. Unsubscribing a handler that a reset already
// dropped changes nothing. Move-only; main thread only.

#include <utility>

#include "core/events/event.h"

namespace SVCore::Events {

class EventSubscription {
public:
    EventSubscription() = default;
    // A plain callable on `event`.
    template <typename... Args, typename F>
        requires std::is_constructible_v<typename Event<Args...>::Handler, F>
    EventSubscription(Event<Args...>& event, F&& handler)
        : m_event(&event), m_token(event.Subscribe(typename Event<Args...>::Handler(std::forward<F>(handler)))),
          m_unsubscribe(&UnsubscribeFrom<Args...>) {}
    // A member of `receiver` on `event`.
    template <typename... Args, typename R, typename C>
        requires std::is_base_of_v<C, R>
    EventSubscription(Event<Args...>& event, R* receiver, void (C::*member)(Args...))
        : m_event(&event), m_token(event.Subscribe(receiver, member)), m_unsubscribe(&UnsubscribeFrom<Args...>) {}

    EventSubscription(EventSubscription&& other) noexcept
        : m_event(std::exchange(other.m_event, nullptr)), m_token(std::exchange(other.m_token, {})),
          m_unsubscribe(std::exchange(other.m_unsubscribe, nullptr)) {}
    EventSubscription& operator=(EventSubscription&& other) noexcept {
        if (this != &other) {
            Reset();
            m_event = std::exchange(other.m_event, nullptr);
            m_token = std::exchange(other.m_token, {});
            m_unsubscribe = std::exchange(other.m_unsubscribe, nullptr);
        }
        return *this;
    }
    EventSubscription(const EventSubscription&) = delete;
    EventSubscription& operator=(const EventSubscription&) = delete;
    ~EventSubscription() { Reset(); }

    // Takes the handler off its event now; an empty holder does nothing.
    void Reset() {
        if (m_event && m_unsubscribe) m_unsubscribe(m_event, m_token);
        m_event = nullptr;
        m_token = {};
        m_unsubscribe = nullptr;
    }
    // True while it holds a handler.
    explicit operator bool() const { return m_event != nullptr; }

private:
    template <typename... Args>
    static void UnsubscribeFrom(void* event, EventToken token) {
        static_cast<Event<Args...>*>(event)->Unsubscribe(token);
    }

    // The event the handler is on; it outlives this holder (see above).
    void* m_event = nullptr;
    EventToken m_token;
    void (*m_unsubscribe)(void*, EventToken) = nullptr;
};

}  // namespace SVCore::Events
