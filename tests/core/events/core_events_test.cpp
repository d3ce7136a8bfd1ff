/*
 * Exercises the event hubs: subscribing, raising and unsubscribing by receiver and member, by free
 * function or by token, then the static core and UI hubs built on them, and finally the system
 * enumeration. Most tests have handlers append to one shared log or add distinct amounts to a
 * counter, so a single comparison shows which handlers ran, how often and in what order. The
 * static hubs outlive each test, so the fixture clears them around every one.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/events/core_events.h"
#include "core/events/event.h"
#include "core/events/ui_events.h"
#include "core/utils/shared_systems.h"

using SVCore::Events::CoreEvents;
using SVCore::Events::Event;
using SVCore::Events::EventToken;
using SVCore::Events::UIEvents;
using SVCore::Utils::SharedSystems;

namespace {

// Hubs are constant-initialised: no order-of-initialisation hazard between statics.
constinit Event<int> g_constantInitialised;

// Holds a borrowed pointer to the log, so several listeners can write to one vector and their
// relative order shows. OnInt and OnOther share a signature, which lets a test subscribe two
// members of the same receiver to one event.
struct Listener {
    std::vector<std::string>* log;
    std::string name;
    void OnInt(int v) { log->push_back(name + ":" + std::to_string(v)); }
    void OnOther(int v) { log->push_back(name + "/other:" + std::to_string(v)); }
    void OnPause(bool paused) { log->push_back(name + (paused ? ":paused" : ":resumed")); }
};

// Each handler adds a different amount to backs: 1 for the plain member, 100 for the virtual one
// here and 1000 for its override. The sum therefore tells which bodies ran.
struct BaseListener {
    virtual ~BaseListener() = default;
    int backs = 0;
    void HandleBackPressed() { ++backs; }
    virtual void OnVirtual() { backs += 100; }
};
struct OtherBase {
    virtual ~OtherBase() = default;
    int other = 0;
};
// BaseListener is not at the start of this layout: the receiver must be adjusted.
struct DerivedListener : OtherBase, BaseListener {
    void OnVirtual() override { backs += 1000; }
};

// A free function has no receiver to carry the log, so it goes through this pointer. FreeHandler
// does not check it for null; SetUp must have pointed it at the current test's log.
std::vector<std::string>* g_freeLog = nullptr;
void FreeHandler(int v) { g_freeLog->push_back("free:" + std::to_string(v)); }

class EventHubTest : public ::testing::Test {
protected:
    void SetUp() override {
        CoreEvents::Reset();
        UIEvents::Reset();
        g_freeLog = &m_log;
    }
    // Objects local to a test body are already destroyed here, while the static hubs may still
    // hold handlers that refer to them. Dropping those handlers before anything raises again keeps
    // a later test from calling into dead objects.
    void TearDown() override {
        CoreEvents::Reset();
        UIEvents::Reset();
        g_constantInitialised.Reset();
    }
    std::vector<std::string> m_log;
};

}  // namespace

TEST_F(EventHubTest, RaiseWithoutHandlersDoesNothing) {
    EXPECT_TRUE(CoreEvents::highPriorityOnApplicationPause.Empty());
    CoreEvents::SendHighPriorityOnApplicationPauseEvent(true);
    g_constantInitialised.Raise(1);
    EXPECT_TRUE(m_log.empty());
}

TEST_F(EventHubTest, HandlersRunInSubscriptionOrderBeforeRaiseReturns) {
    Listener a{&m_log, "a"}, b{&m_log, "b"};
    CoreEvents::highPriorityOnApplicationPause.Subscribe(&a, &Listener::OnPause);
    CoreEvents::highPriorityOnApplicationPause.Subscribe(&b, &Listener::OnPause);
    CoreEvents::SendHighPriorityOnApplicationPauseEvent(true);
    CoreEvents::SendLowPriorityOnApplicationPauseEvent(false);  // another event: nobody listens
    EXPECT_EQ(m_log, (std::vector<std::string>{"a:paused", "b:paused"}));
}

TEST_F(EventHubTest, HandlersAreIdentifiedByReceiverAndMember) {
    Event<int> e;
    Listener a{&m_log, "a"}, b{&m_log, "b"};
    e.Subscribe(&a, &Listener::OnInt);
    e.Subscribe(&a, &Listener::OnOther);
    e.Subscribe(&b, &Listener::OnInt);
    e.Subscribe(&FreeHandler);
    EXPECT_EQ(e.Count(), 4u);

    // Unknown handlers leave the list unchanged.
    Listener c{&m_log, "c"};
    EXPECT_FALSE(e.Unsubscribe(&c, &Listener::OnInt));
    // A token value that none of the subscriptions above is expected to carry.
    EXPECT_FALSE(e.Unsubscribe(EventToken{987654321}));
    EXPECT_EQ(e.Count(), 4u);

    EXPECT_TRUE(e.Unsubscribe(&a, &Listener::OnInt));  // a's other member stays
    EXPECT_TRUE(e.Unsubscribe(&FreeHandler));
    EXPECT_FALSE(e.Unsubscribe(&FreeHandler));
    e.Raise(1);
    // Four handlers less a's OnInt and the free one leave two, still in their subscription order.
    EXPECT_EQ(m_log, (std::vector<std::string>{"a/other:1", "b:1"}));
}

TEST_F(EventHubTest, MembersOfABaseClassSubscribedFromTheDerivedObject) {
    DerivedListener d;
    CoreEvents::SystemBackPressed.Subscribe(&d, &BaseListener::HandleBackPressed);
    CoreEvents::SystemBackPressed.Subscribe(&d, &BaseListener::OnVirtual);  // dispatches virtually
    CoreEvents::SendSystemBackPressedEvent();
    // 1 from HandleBackPressed plus 1000 from the override. A call bound to the base version would
    // have given 101.
    EXPECT_EQ(d.backs, 1001);
    // The converted pointer refers to the BaseListener part inside d, not to the start of d.
    // Removal through it must still match the subscription made with &d, so both have to be
    // compared after the same conversion.
    BaseListener* asBase = &d;
    EXPECT_TRUE(CoreEvents::SystemBackPressed.Unsubscribe(asBase, &BaseListener::HandleBackPressed));
    EXPECT_TRUE(CoreEvents::SystemBackPressed.Unsubscribe(&d, &BaseListener::OnVirtual));
    EXPECT_TRUE(CoreEvents::SystemBackPressed.Empty());
}

TEST_F(EventHubTest, TwiceSubscribedRunsTwiceAndUnsubscribesOneAtATime) {
    Event<int> e;
    Listener a{&m_log, "a"};
    e.Subscribe(&a, &Listener::OnInt);
    e.Subscribe(&a, &Listener::OnInt);
    e.Raise(1);
    EXPECT_TRUE(e.Unsubscribe(&a, &Listener::OnInt));
    e.Raise(2);
    EXPECT_TRUE(e.Unsubscribe(&a, &Listener::OnInt));
    e.Raise(3);
    // Raise(1) finds two copies, Raise(2) finds one and Raise(3) finds none.
    EXPECT_EQ(m_log, (std::vector<std::string>{"a:1", "a:1", "a:2"}));

    // The latest copy goes: a, b, a less one a runs a then b (not b then a).
    m_log.clear();
    Listener b{&m_log, "b"};
    e.Subscribe(&a, &Listener::OnInt);
    e.Subscribe(&b, &Listener::OnInt);
    e.Subscribe(&a, &Listener::OnInt);
    EXPECT_TRUE(e.Unsubscribe(&a, &Listener::OnInt));
    e.Raise(4);
    EXPECT_EQ(m_log, (std::vector<std::string>{"a:4", "b:4"}));
}

TEST_F(EventHubTest, TokensIdentifyCallables) {
    Event<int> e;
    // Lambdas offer no receiver and member to compare, so the returned token is the handle for
    // removing one.
    auto t1 = e.Subscribe([&](int v) { m_log.push_back("l1:" + std::to_string(v)); });
    auto t2 = e.Subscribe([&](int v) { m_log.push_back("l2:" + std::to_string(v)); });
    EXPECT_NE(t1, t2);
    EXPECT_TRUE(t1);
    EXPECT_TRUE(e.Unsubscribe(t1));
    // A spent token matches nothing, so removing twice is harmless and reported as false.
    EXPECT_FALSE(e.Unsubscribe(t1));
    e.Raise(5);
    EXPECT_EQ(m_log, (std::vector<std::string>{"l2:5"}));
    Listener a{&m_log, "a"};
    auto tm = e.Subscribe(&a, &Listener::OnInt);  // member subscriptions have tokens too
    EXPECT_TRUE(e.Unsubscribe(tm));
    // Only the second lambda is left: the first and the member were removed by their tokens.
    EXPECT_EQ(e.Count(), 1u);
}

TEST_F(EventHubTest, RaiseRunsTheListAsItStoodWhenItBegan) {
    Event<int> e;
    // Declared before the first handler because that handler captures it by reference; it receives
    // its value only once the second subscription is made, which must happen before the first
    // raise.
    EventToken second;
    bool added = false;
    e.Subscribe([&](int v) {
        m_log.push_back("first:" + std::to_string(v));
        // Without this guard every raise would add another late handler.
        if (!added) {
            added = true;
            e.Subscribe([&](int w) { m_log.push_back("late:" + std::to_string(w)); });
        }
        e.Unsubscribe(second);  // removed during the raise: still runs in this one
    });
    second = e.Subscribe([&](int v) { m_log.push_back("second:" + std::to_string(v)); });
    e.Raise(1);
    e.Raise(2);
    // In Raise(1) the first handler adds "late" and removes "second", yet the running list still
    // holds "second" and lacks "late". Raise(2) starts from the changed list, and its repeated
    // Unsubscribe finds nothing to remove.
    EXPECT_EQ(m_log, (std::vector<std::string>{"first:1", "second:1", "first:2", "late:2"}));
}

TEST_F(EventHubTest, HandlerExceptionReachesTheRaiser) {
    Event<> e;
    int after = 0;
    e.Subscribe([] { throw std::runtime_error("handler failed"); });
    e.Subscribe([&] { ++after; });
    EXPECT_THROW(e.Raise(), std::runtime_error);
    // The throwing handler was subscribed first, so the exception leaves Raise before the second
    // one is reached.
    EXPECT_EQ(after, 0);
    EXPECT_EQ(e.Count(), 2u);  // the hub itself is unharmed
}

TEST_F(EventHubTest, ConcurrentSubscribeAndUnsubscribeLoseNothing) {
    Event<int> e;
    std::atomic<int> calls{0};
    constexpr int THREADS = 8, PER_THREAD = 200;
    // Sized up front so that each worker appends only to its own inner vector; the outer one is
    // not resized while threads run, and the tokens need no lock.
    std::vector<std::vector<EventToken>> tokens(THREADS);
    std::atomic<bool> stop{false};
    // Raises without pause through both rounds, so the list is being read while the workers change
    // it.
    std::thread raiser([&] {
        while (!stop.load()) e.Raise(0);
    });
    std::vector<std::thread> workers;
    for (int t = 0; t < THREADS; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < PER_THREAD; ++i)
                tokens[static_cast<std::size_t>(t)].push_back(e.Subscribe([&](int) { calls.fetch_add(1); }));
        });
    // Joining first makes the count final and the token vectors safe to read from the next round's
    // threads.
    for (auto& w : workers) w.join();
    EXPECT_EQ(e.Count(), static_cast<std::size_t>(THREADS * PER_THREAD));

    // Destroying a std::thread that is still joinable terminates the program, so this relies on
    // the joins above.
    workers.clear();
    std::atomic<int> removed{0};
    for (int t = 0; t < THREADS; ++t)
        workers.emplace_back([&, t] {
            // Every thread removes the odd half of its own tokens.
            for (std::size_t i = 1; i < tokens[static_cast<std::size_t>(t)].size(); i += 2)
                if (e.Unsubscribe(tokens[static_cast<std::size_t>(t)][i])) removed.fetch_add(1);
        });
    for (auto& w : workers) w.join();
    // Must be set before the join, or the raiser would loop forever.
    stop = true;
    raiser.join();
    // Indices 1, 3, ... 199 give 100 removals per thread, so 8 threads remove 800 of the 1600
    // handlers.
    EXPECT_EQ(removed.load(), THREADS * PER_THREAD / 2);
    EXPECT_EQ(e.Count(), static_cast<std::size_t>(THREADS * PER_THREAD / 2));
    // Cleared only after the raiser has ended, so the count below comes from the single raise that
    // follows: one call for each of the 800 handlers left.
    calls = 0;
    e.Raise(0);
    EXPECT_EQ(calls.load(), THREADS * PER_THREAD / 2);
}

TEST_F(EventHubTest, CoreAndUiSendOperations) {
    // Not a real pop-up: the handlers only store and compare the pointer, and it must not be
    // dereferenced.
    auto* popup = reinterpret_cast<SVUserInterface::PopUpBase*>(&m_log);
    std::vector<SVUserInterface::PopUpBase*> shown, closed;
    std::vector<int32_t> counts;
    int backs = 0, quits = 0, plays = 0, subs = 0;
    CoreEvents::PopupShown.Subscribe([&](SVUserInterface::PopUpBase* p) { shown.push_back(p); });
    CoreEvents::PopupClosed.Subscribe([&](SVUserInterface::PopUpBase* p) { closed.push_back(p); });
    CoreEvents::SystemBackPressed.Subscribe([&] { ++backs; });
    // High priority adds 1 and low priority 10, so a total of 11 shows that each ran once; two
    // calls of the same one would give 2 or 20. The subscription handlers below use 1 and 100 in
    // the same way.
    CoreEvents::highPriorityOnApplicationQuit.Subscribe([&] { quits += 1; });
    CoreEvents::lowPriorityOnApplicationQuit.Subscribe([&] { quits += 10; });
    CoreEvents::newPlayRecorded.Subscribe([&] { ++plays; });
    UIEvents::PopUpShown.Subscribe([&](int32_t n) { counts.push_back(n); });
    // Negated so that one vector tells closed counts from shown ones: shown 2 then closed 1 gives
    // {2, -1}.
    UIEvents::PopUpClosed.Subscribe([&](int32_t n) { counts.push_back(-n); });
    UIEvents::SubscriptionOpened.Subscribe([&] { subs += 1; });
    UIEvents::SubscriptionClosed.Subscribe([&] { subs += 100; });

    CoreEvents::SendPopupShownEvent(popup);
    CoreEvents::SendPopupClosedEvent(popup);
    CoreEvents::SendSystemBackPressedEvent();
    CoreEvents::SendHighPriorityOnApplicationQuitEvent();
    CoreEvents::SendLowPriorityOnApplicationQuitEvent();
    CoreEvents::SendNewPlayRecordedEvent();
    UIEvents::SendPopUpShownEvent(2);
    UIEvents::SendPopUpClosedEvent(1);
    UIEvents::SendSubscriptionOpenedEvent();
    UIEvents::SendSubscriptionClosedEvent();

    EXPECT_EQ(shown, std::vector<SVUserInterface::PopUpBase*>{popup});
    EXPECT_EQ(closed, std::vector<SVUserInterface::PopUpBase*>{popup});
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(quits, 11);
    EXPECT_EQ(plays, 1);
    EXPECT_EQ(counts, (std::vector<int32_t>{2, -1}));
    EXPECT_EQ(subs, 101);

    // After the resets the two sends below reach nobody, so plays stays at 1 and counts keeps its
    // two entries.
    CoreEvents::Reset();
    UIEvents::Reset();
    CoreEvents::SendNewPlayRecordedEvent();
    UIEvents::SendPopUpShownEvent(3);
    EXPECT_EQ(plays, 1);
    EXPECT_EQ(counts.size(), 2u);
}

TEST(SharedSystemsTest, MembersAndNames) {
    using S = SharedSystems::Systems;
    // Pins the numeric values. With implicit numbering, an enumerator inserted between SERVER and
    // CORE would move CORE to 16 and shift the ones after it.
    EXPECT_EQ(static_cast<int>(S::SERVER), 0);
    EXPECT_EQ(static_cast<int>(S::CORE), 15);
    EXPECT_EQ(static_cast<int>(S::SAVE_DATA), 27);
    EXPECT_EQ(static_cast<int>(S::GAME_SETTINGS), 30);
    EXPECT_EQ(static_cast<int>(S::RATING), 44);
    EXPECT_EQ(static_cast<int>(S::MAX_SYSTEMS), 45);
    EXPECT_EQ(SharedSystems::Name(S::HTTP_RESPONSE), "HTTP_RESPONSE");
    EXPECT_EQ(SharedSystems::Name(S::XPSYSTEM), "XPSYSTEM");
    EXPECT_EQ(SharedSystems::Name(S::RATING), "RATING");
    // MAX_SYSTEMS is one past RATING and marks the end rather than a system, so its name is empty.
    EXPECT_EQ(SharedSystems::Name(S::MAX_SYSTEMS), "");
}
