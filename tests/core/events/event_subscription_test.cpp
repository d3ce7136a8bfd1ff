// The scoped subscription: a holder takes its own handler off the event when
// it goes, leaves the others alone, moves its handler along, and survives an
// event that dropped every handler first.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/events/event_subscription.h"

namespace {

using SVCore::Events::Event;
using SVCore::Events::EventSubscription;

struct Listener {
    std::vector<std::string>* log;
    void Heard(int value) { log->push_back("member " + std::to_string(value)); }
};

TEST(EventSubscription, AHolderTakesOnlyItsOwnHandlerOffWhenItGoes) {
    Event<int> event;
    std::vector<std::string> log;
    Listener listener{&log};
    auto stays = event.Subscribe([&](int v) { log.push_back("stays " + std::to_string(v)); });
    {
        EventSubscription member(event, &listener, &Listener::Heard);
        EventSubscription callable(event, [&](int v) { log.push_back("callable " + std::to_string(v)); });
        EXPECT_TRUE(member);
        event.Raise(1);
        EXPECT_EQ(event.Count(), 3u);
    }
    event.Raise(2);
    EXPECT_EQ(log, (std::vector<std::string>{"stays 1", "member 1", "callable 1", "stays 2"}));
    EXPECT_TRUE(event.Unsubscribe(stays));
}

TEST(EventSubscription, MovingKeepsOneHandlerAndResetOrAResetEventIsHarmless) {
    Event<> event;
    int heard = 0;
    EventSubscription first(event, [&] { ++heard; });
    EventSubscription second = std::move(first);
    EXPECT_FALSE(first);
    first.Reset();  // an empty holder does nothing
    event.Raise();
    EXPECT_EQ(heard, 1);
    EventSubscription third;
    third = std::move(second);
    EXPECT_EQ(event.Count(), 1u);
    // The event drops every handler (a new run); the holder's own removal then changes nothing.
    Event<> other;
    EventSubscription keepsOther(other, [&] { heard += 10; });
    event.Reset();
    third.Reset();
    EXPECT_FALSE(third);
    other.Raise();
    EXPECT_EQ(heard, 11);
    // Assigning over a live holder takes the old handler off first.
    keepsOther = EventSubscription(event, [&] { heard += 100; });
    other.Raise();
    event.Raise();
    EXPECT_EQ(heard, 111);
    EXPECT_EQ(other.Count(), 0u);
}

}  // namespace
