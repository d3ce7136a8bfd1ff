#pragma once
// The gameplay events by name, as a play script and the run's trace name
// them: the hub's event names as declared (GameplayEvents). Listen attaches
// one observer to every event; the observer hears the event's name and, for
// the events that carry one, its argument as text.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/events/event_subscription.h"

class GameplayEventNames {
public:
    static bool Known(std::string_view name);
    static const std::vector<std::string>& All();
    // Frequent events a trace leaves out (the drag input of every physics step).
    static bool Chatty(std::string_view name);

    using Observer = std::function<void(const std::string& name, const std::string& argument)>;
    // One subscription per event; they end when the returned holders go.
    static std::vector<SVCore::Events::EventSubscription> Listen(Observer observer);
};
