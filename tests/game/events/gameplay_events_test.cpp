// The gameplay hub's edge cases as one table: each case subscribes, raises
// and unsubscribes in its own way and names the calls it expects, in order.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/events/event_subscription.h"
#include "game/events/gameplay_events.h"
#include "tests/support/frame_driver.h"

namespace {

using Log = std::vector<std::string>;

// Handlers that write to a shared log, so that one list shows both who was called and in what
// order. Subscriptions hold the address of a receiver, which must therefore outlive them or be
// unsubscribed first.
struct Receiver {
    Log* log;
    std::string name;
    void Basic() { log->push_back(name); }
    void Caught(const std::string& by) { log->push_back(name + " caught by " + by); }
    // Only x is logged, cut to a whole number, which keeps the expected text free of decimals.
    void Input(const Engine::Vector3& v) { log->push_back(name + " input " + std::to_string(static_cast<int>(v.x))); }
};

// One scenario with the exact log it must leave. The two receivers passed to it are fresh for each
// case and named "a" and "b".
struct HubCase {
    const char* name;
    std::function<void(Log&, Receiver&, Receiver&)> play;
    Log expected;
};

class GameplayEventsTest : public TestSupport::EngineTest {};

TEST_F(GameplayEventsTest, HubEdgeCases) {
    const std::vector<HubCase> cases = {
        {"no subscribers: nothing happens",
         [](Log&, Receiver&, Receiver&) {
             GameplayEvents::SendTreasureTakenEvent();
             GameplayEvents::SendPlayerCaughtEvent("Guard");
             GameplayEvents::SendInputChanged(Engine::Vector3(1, 0, 0));
         },
         {}},
        {"subscribed twice runs twice; one unsubscribe removes one",
         [](Log&, Receiver& a, Receiver&) {
             GameplayEvents::GameStarted.Subscribe(&a, &Receiver::Basic);
             GameplayEvents::GameStarted.Subscribe(&a, &Receiver::Basic);
             GameplayEvents::SendGameStartedEvent();
             // Two entries existed, so the first raise logs "a" twice; one entry is left and the
             // second raise logs it once more.
             EXPECT_TRUE(GameplayEvents::GameStarted.Unsubscribe(&a, &Receiver::Basic));
             GameplayEvents::SendGameStartedEvent();
         },
         {"a", "a", "a"}},
        {"unknown handler: the list is unchanged",
         [](Log&, Receiver& a, Receiver& b) {
             GameplayEvents::PlayerSpotted.Subscribe(&a, &Receiver::Basic);
             // The same method on another object is not a match: the object and the method
             // together identify a handler.
             EXPECT_FALSE(GameplayEvents::PlayerSpotted.Unsubscribe(&b, &Receiver::Basic));
             GameplayEvents::SendPlayerSpotted();
         },
         {"a"}},
        {"unsubscribed by an earlier handler of the same raise: still called in that raise",
         [](Log& log, Receiver& a, Receiver& b) {
             GameplayEvents::RestartedGame.Subscribe([&log, &b] {
                 log.push_back("first");
                 // A raise works on the handlers it started with, so "b" still runs this time. The
                 // second raise logs only "first", and the repeated unsubscribe finds nothing to
                 // remove.
                 GameplayEvents::RestartedGame.Unsubscribe(&b, &Receiver::Basic);
             });
             GameplayEvents::RestartedGame.Subscribe(&b, &Receiver::Basic);
             GameplayEvents::SendRestartGameEvent();
             GameplayEvents::SendRestartGameEvent();
             (void)a;
         },
         {"first", "b", "first"}},
        {"subscribed during a raise: first called by the next raise",
         [](Log& log, Receiver& a, Receiver&) {
             GameplayEvents::HideFTUE.Subscribe([&log, &a] {
                 log.push_back("adds");
                 // This subscribes again on every raise. During the second raise "a" runs once,
                 // from the first subscription, while the new one waits for a later raise.
                 GameplayEvents::HideFTUE.Subscribe(&a, &Receiver::Basic);
             });
             GameplayEvents::SendHideFTUE();
             log.push_back("--");
             GameplayEvents::SendHideFTUE();
         },
         {"adds", "--", "adds", "a"}},
        {"arguments reach the text and vector handlers",
         [](Log&, Receiver& a, Receiver& b) {
             GameplayEvents::PlayerCaughtEvent.Subscribe(&a, &Receiver::Caught);
             GameplayEvents::InputChanged.Subscribe(&b, &Receiver::Input);
             GameplayEvents::SendPlayerCaughtEvent("CCTV");
             GameplayEvents::SendInputChanged(Engine::Vector3(3, 0, 0));
         },
         {"a caught by CCTV", "b input 3"}},
        {"one successful bribe: pre-bribe, then bribed",
         [](Log&, Receiver& a, Receiver& b) {
             // Subscribed in the opposite order to the raises, so the expected "a" then "b" can
             // come only from the order of the raises.
             GameplayEvents::PlayerBribed.Subscribe(&b, &Receiver::Basic);
             GameplayEvents::PlayerPreBribe.Subscribe(&a, &Receiver::Basic);
             GameplayEvents::SendPlayerPreBribe();
             GameplayEvents::SendPlayerBribed();
         },
         {"a", "b"}},
        {"each event is its own list: a raise reaches only its subscribers",
         [](Log&, Receiver& a, Receiver& b) {
             GameplayEvents::LevelComplete.Subscribe(&a, &Receiver::Basic);
             GameplayEvents::TreasureTaken.Subscribe(&b, &Receiver::Basic);
             GameplayEvents::SendLevelCompleteEvent();
             // Nobody subscribes to this event, so it must add nothing between the two entries.
             GameplayEvents::SendStageCompleteEvent();
             GameplayEvents::SendTreasureTakenEvent();
         },
         {"a", "b"}},
        {"a scoped holder leaves no handler once it goes",
         [](Log&, Receiver& a, Receiver& b) {
             {
                 // The inner block ends the holder's life before the second raise. The plain
                 // subscription beside it stays, which shows that only the held handler is
                 // removed.
                 SVCore::Events::EventSubscription held(GameplayEvents::LevelGeneratedEvent, &a, &Receiver::Basic);
                 GameplayEvents::LevelGeneratedEvent.Subscribe(&b, &Receiver::Basic);
                 GameplayEvents::SendLevelGeneratedEvent();
             }
             GameplayEvents::SendLevelGeneratedEvent();
         },
         {"a", "b", "b"}},
        {"a reset of the hub drops every handler of every event",
         [](Log&, Receiver& a, Receiver&) {
             GameplayEvents::GameOver.Subscribe(&a, &Receiver::Basic);
             GameplayEvents::InputChanged.Subscribe(&a, &Receiver::Input);
             // The two events take different arguments, so the reset has to reach lists of
             // different handler types.
             GameplayEvents::Reset();
             GameplayEvents::SendGameOverEvent();
             GameplayEvents::SendInputChanged(Engine::Vector3());
         },
         {}},
    };
    for (const HubCase& c : cases) {
        // All cases share one test body, so a failure inside a case is reported with the name of
        // that case.
        SCOPED_TRACE(c.name);
        // The hub's lists are static and outlast the loop body, while the log and receivers do
        // not. Without this reset a raise could call a handler whose receiver from an earlier case
        // is already gone.
        GameplayEvents::Reset();
        Log log;
        Receiver a{&log, "a"}, b{&log, "b"};
        c.play(log, a, b);
        EXPECT_EQ(log, c.expected);
    }
    // Leaves no handler behind for tests that run later in the same process.
    GameplayEvents::Reset();
}

}  // namespace
