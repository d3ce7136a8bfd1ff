/*
 * Checks when coroutines started on a component resume, what ends them and that their memory is
 * given back. StartRoutine runs a body up to its first wait; after that the frame driver's steps
 * move it on, so tests count steps and compare frame numbers. The small routines here report
 * through pointers to the test's locals, which must outlive them, and a Tracker inside a routine
 * shows whether its frame is still alive. The last test leaves the scheduler out and exercises the
 * frame allocator directly.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "tests/support/frame_driver.h"

using namespace Engine;

namespace {

class Host : public Component {};

// Counts live instances, to see coroutine frames freed.
struct Tracker {
    // Placed as a local in a routine, it is destroyed with the coroutine frame, whether the body
    // returns, throws or is stopped while suspended. A count of 0 therefore means that no started
    // body still holds its frame.
    explicit Tracker(int* live) : m_live(live) { ++*m_live; }
    ~Tracker() { --*m_live; }
    int* m_live;
};

class RoutineTest : public TestSupport::EngineTest {
protected:
    void SetUp() override {
        // The base goes first, because the objects below are created in the engine it prepares.
        EngineTest::SetUp();
        go = GameObject::Create("Host");
        host = go->AddComponent<Host>();
    }
    GameObject* go = nullptr;
    Host* host = nullptr;
};

// A coroutine copies its parameters into its frame, so a pointer is passed to reach the caller's
// log.
Routine Steps(std::vector<int>* log) {
    log->push_back(1);
    co_await NextFrame();
    log->push_back(2);
    co_await NextFrame();
    log->push_back(3);
}

TEST_F(RoutineTest, FirstStepRunsAtOnceThenOneStepPerFrame) {
    std::vector<int> log;
    RoutineHandle h = host->StartRoutine(Steps(&log));
    // The first step has run before StartRoutine returns; no frame was needed.
    EXPECT_EQ(log, (std::vector<int>{1}));
    EXPECT_TRUE(h.IsRunning());
    driver.Step();
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
    driver.Step();
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(h.IsRunning());
    // The scheduler has also let go of its record, beyond the handle reporting the end.
    EXPECT_EQ(Runtime::Instance().RunningRoutineCount(), 0u);
}

Routine AwaitSeconds(std::vector<int64_t>* frames, double seconds, bool real) {
    if (real) co_await WaitForSecondsRealtime(seconds);
    else co_await WaitForSeconds(seconds);
    frames->push_back(Time::FrameCount());
}

TEST_F(RoutineTest, ScaledWaitFollowsTimeScaleAndRealWaitDoesNot) {
    std::vector<int64_t> scaled;
    std::vector<int64_t> real;
    Time::SetTimeScale(0.5f);
    host->StartRoutine(AwaitSeconds(&scaled, 1.0, false));
    host->StartRoutine(AwaitSeconds(&real, 1.0, true));
    // Four frames of 0.25 s make 1 s of real time. At scale 0.5 each frame adds 0.125 s of scaled
    // time, so the other wait needs eight. Both steps are exact in binary, so rounding cannot move
    // the frame.
    driver.SetFrameSeconds(0.25f);
    driver.Step(3);
    EXPECT_TRUE(real.empty());
    driver.Step();  // 1 s of real time
    EXPECT_EQ(real, (std::vector<int64_t>{4}));
    EXPECT_TRUE(scaled.empty());
    driver.Step(3);
    EXPECT_TRUE(scaled.empty());
    driver.Step();  // 2 s real, 1 s scaled
    EXPECT_EQ(scaled, (std::vector<int64_t>{8}));
}

TEST_F(RoutineTest, ZeroSecondWaitAndTrueConditionStillWaitForNextFrame) {
    std::vector<int64_t> frames;
    host->StartRoutine(AwaitSeconds(&frames, 0.0, false));
    // Even a wait of zero seconds suspends the routine, so nothing is logged yet.
    EXPECT_TRUE(frames.empty());
    driver.Step();
    EXPECT_EQ(frames, (std::vector<int64_t>{1}));
}

Routine EndOfFrameTwice(std::vector<std::string>* log) {
    co_await EndOfFrame();
    log->push_back("end1@" + std::to_string(Time::FrameCount()));
    co_await EndOfFrame();
    log->push_back("end2@" + std::to_string(Time::FrameCount()));
}

class LateStarter : public Component {
public:
    std::vector<std::string> log;

protected:
    void Update() override {
        // Starts the routine in the middle of a frame, so that the end of that same frame is still
        // to come.
        if (Time::FrameCount() == 1) StartRoutine(EndOfFrameTwice(&log));
    }
};

TEST_F(RoutineTest, EndOfFrameResumesSameFrameThenNextFrame) {
    auto* starter = go->AddComponent<LateStarter>();
    driver.Step();
    // The second wait begins during the end-of-frame pass and must not be served by that same
    // pass; otherwise a routine that loops on EndOfFrame would keep the frame from ending.
    EXPECT_EQ(starter->log, (std::vector<std::string>{"end1@1"}));
    driver.Step();
    EXPECT_EQ(starter->log, (std::vector<std::string>{"end1@1", "end2@2"}));
}

// Has no end of its own; it runs until it is stopped or loses its host.
Routine EveryEndOfFrame(int* count) {
    for (;;) {
        co_await EndOfFrame();
        ++*count;
    }
}

// End-of-frame waiters keep resuming whatever happens to others around them:
// waiters stopped while waiting, a host that goes inactive, routines that end and whose
// records are taken by later starts.
TEST_F(RoutineTest, EndOfFrameWaitersSurviveStopsHostLossAndReuse) {
    int kept = 0;
    int stopped = 0;
    int hostGone = 0;
    int late = 0;
    host->StartRoutine(EveryEndOfFrame(&kept));
    RoutineHandle toStop = host->StartRoutine(EveryEndOfFrame(&stopped));
    GameObject* other = GameObject::Create("Other");
    // This one hangs on a second object, so it can lose its host without touching the others.
    other->AddComponent<Host>()->StartRoutine(EveryEndOfFrame(&hostGone));
    std::vector<int> log;
    host->StartRoutine(Steps(&log));  // ends in the second frame
    driver.Step();
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(hostGone, 1);

    host->StopRoutine(toStop);
    other->SetActive(false);  // its routines end at once
    driver.Step();
    driver.Step();
    // One frame before the stops and two after make 3; the other two counters stay at 1.
    EXPECT_EQ(kept, 3);
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(hostGone, 1);

    // Only the first waiter is left; a new one (in a reused record) joins it.
    EXPECT_EQ(Runtime::Instance().RunningRoutineCount(), 1u);
    // By now three routines have ended, so the scheduler has free records to reuse.
    host->StartRoutine(EveryEndOfFrame(&late));
    driver.Step();
    EXPECT_EQ(kept, 4);
    EXPECT_EQ(late, 1);
    host->StopAllRoutines();
    driver.Step();
    EXPECT_EQ(kept, 4);
    EXPECT_EQ(Runtime::Instance().RunningRoutineCount(), 0u);
    // Starting again after everything was stopped shows that the emptied waiting list still works.
    // The earlier waiter had brought the counter to 1, so one more frame makes 2.
    host->StartRoutine(EveryEndOfFrame(&late));
    driver.Step();
    EXPECT_EQ(late, 2);
}

Routine UntilFlag(bool* flag, bool* done) {
    co_await WaitUntil([flag] { return *flag; });
    *done = true;
}

Routine WhileFlag(bool* flag, bool* done) {
    // A named predicate, where UntilFlag passes a temporary. As a local it lives in the coroutine
    // frame and stays valid while the routine is suspended.
    auto busy = [flag] { return *flag; };
    co_await WaitWhile(busy);
    *done = true;
}

TEST_F(RoutineTest, PredicateWaitsCheckOncePerFrame) {
    bool flag = false;
    bool untilDone = false;
    bool whileDone = false;
    bool busy = true;
    host->StartRoutine(UntilFlag(&flag, &untilDone));
    host->StartRoutine(WhileFlag(&busy, &whileDone));
    driver.Step(3);
    EXPECT_FALSE(untilDone);
    EXPECT_FALSE(whileDone);
    flag = true;
    busy = false;
    // Changing the flag does not resume anything by itself; the predicate is asked again when the
    // next frame runs.
    EXPECT_FALSE(untilDone);  // not before the next frame
    driver.Step();
    EXPECT_TRUE(untilDone);
    EXPECT_TRUE(whileDone);
}

class Countdown : public CustomYieldInstruction {
public:
    explicit Countdown(int checks) : m_left(checks) {}
    bool KeepWaiting() override {
        ++asked;
        // Built with 3, the calls leave 2, 1 and 0 and so return true, true and false: the wait
        // ends on the third call.
        return --m_left > 0;
    }
    int asked = 0;

private:
    int m_left;
};

Routine AwaitCustom(Countdown* wait, int64_t* resumedAt) {
    // Awaits the caller's object and not a copy, so the test can read how often it was asked.
    co_await *wait;
    *resumedAt = Time::FrameCount();
}

TEST_F(RoutineTest, CustomInstructionResumesInFirstFrameItStopsWaiting) {
    Countdown wait(3);
    int64_t resumedAt = -1;
    host->StartRoutine(AwaitCustom(&wait, &resumedAt));
    // Starting the wait does not ask the instruction; the first question comes with the first
    // frame.
    EXPECT_EQ(wait.asked, 0);
    driver.Step(2);
    EXPECT_EQ(resumedAt, -1);
    driver.Step();
    EXPECT_EQ(resumedAt, 3);
    EXPECT_EQ(wait.asked, 3);
}

Routine Child(std::vector<std::string>* log, int* live) {
    Tracker t(live);
    log->push_back("child start");
    co_await NextFrame();
    log->push_back("child end");
}

Routine Parent(std::vector<std::string>* log, int* live) {
    Tracker t(live);
    log->push_back("parent start");
    // The child has no handle or host of its own here. It is a temporary inside the parent's frame
    // and is destroyed once this await is over.
    co_await Child(log, live);
    log->push_back("parent after child");
    co_await NextFrame();
    log->push_back("parent end");
}

TEST_F(RoutineTest, AwaitedSubRoutineRunsInlineAndHandsBackAtOnce) {
    std::vector<std::string> log;
    int live = 0;
    host->StartRoutine(Parent(&log, &live));
    EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start"}));
    EXPECT_EQ(live, 2);
    driver.Step();
    // The child's end and the parent's next line fall in the same frame, so awaiting a sub-routine
    // costs no extra frame.
    EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start", "child end", "parent after child"}));
    // The child's frame is already freed, while the parent waits at its second await.
    EXPECT_EQ(live, 1);
    driver.Step();
    EXPECT_EQ(log.back(), "parent end");
    EXPECT_EQ(live, 0);
}

Routine WaitFrames(int n, int64_t* endedAt = nullptr) {
    for (int i = 0; i < n; ++i) co_await NextFrame();
    if (endedAt) *endedAt = Time::FrameCount();
}

Routine AwaitHandle(RoutineHandle other, int64_t* resumedAt) {
    // Awaits a routine that runs on its own; the handle was passed by value and is kept in this
    // frame.
    co_await other;
    *resumedAt = Time::FrameCount();
}

TEST_F(RoutineTest, AwaitingAnotherStartedRoutineResumesAfterItEnds) {
    RoutineHandle other = host->StartRoutine(WaitFrames(2));
    int64_t resumedAt = -1;
    host->StartRoutine(AwaitHandle(other, &resumedAt));
    driver.Step();
    EXPECT_EQ(resumedAt, -1);
    driver.Step();  // the other one, started first, ends earlier in the same pass
    EXPECT_EQ(resumedAt, 2);
    // A finished routine is awaited without suspending.
    int64_t again = -1;
    host->StartRoutine(AwaitHandle(other, &again));
    // No step was taken since frame 2, so the routine ran to its end inside StartRoutine.
    EXPECT_EQ(again, 2);
}

Routine StartsAndAwaits(Component* host, int64_t* endedAt, int64_t* resumedAt) {
    RoutineHandle child = host->StartRoutine(WaitFrames(2, endedAt));
    co_await child;
    *resumedAt = Time::FrameCount();
}

// The waiter goes on in the frame the awaited routine ends, whichever was
// started first: the awaited one before, or by the waiter itself (after it).
TEST_F(RoutineTest, AwaitingAStartedRoutineResumesInTheFrameItEnds) {
    int64_t endedAt = -1, resumedAt = -1;
    host->StartRoutine(StartsAndAwaits(host, &endedAt, &resumedAt));
    // The waiter was started before its child. Polled once in its turn, it would find the child
    // still running in frame 2 and resume in frame 3.
    driver.Step(2);
    EXPECT_EQ(endedAt, 2);
    EXPECT_EQ(resumedAt, 2);

    // The frame count goes on from the first half, so two more frames end at 4.
    endedAt = resumedAt = -1;
    RoutineHandle first = host->StartRoutine(WaitFrames(2, &endedAt));
    host->StartRoutine(AwaitHandle(first, &resumedAt));
    driver.Step(2);
    EXPECT_EQ(endedAt, 4);
    EXPECT_EQ(resumedAt, 4);
}

Routine Forever(int* live, int* steps) {
    Tracker t(live);
    for (;;) {
        ++*steps;
        co_await NextFrame();
    }
}

TEST_F(RoutineTest, StopRoutineAndStopAllFreeTheFrames) {
    int live = 0;
    int steps = 0;
    RoutineHandle a = host->StartRoutine(Forever(&live, &steps));
    host->StartRoutine(Forever(&live, &steps));
    host->StartRoutine(Forever(&live, &steps));
    EXPECT_EQ(live, 3);
    host->StopRoutine(a);
    // The stopped frame is freed inside the call, without waiting for a frame to run.
    EXPECT_EQ(live, 2);
    EXPECT_FALSE(a.IsRunning());
    driver.Step();
    // Three first steps at the start, plus one step from each of the two routines left, make 5.
    EXPECT_EQ(steps, 5);
    host->StopAllRoutines();
    EXPECT_EQ(live, 0);
    driver.Step();
    EXPECT_EQ(steps, 5);
}

TEST_F(RoutineTest, RoutinesEndWithTheirHost) {
    struct Case {
        const char* name;
        std::function<void(GameObject*, Host*)> act;
        // Whether the action ends the routine. Disabling the component is the one case that does
        // not; the routine goes on while its object is active.
        bool stops;
    };
    const std::vector<Case> cases = {
        {"object destroyed", [](GameObject* g, Host*) { Destroy(g); }, true},
        {"component destroyed now", [](GameObject*, Host* h) { DestroyImmediate(h); }, true},
        {"object deactivated", [](GameObject* g, Host*) { g->SetActive(false); }, true},
        {"parent deactivated",
         [](GameObject* g, Host*) { g->GetTransform()->Parent()->GetGameObject()->SetActive(false); }, true},
        {"component disabled", [](GameObject*, Host* h) { h->SetEnabled(false); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh tree for each case, with a parent above the host so that one case can switch off
        // the parent alone.
        GameObject* parent = GameObject::Create("Parent");
        GameObject* g = GameObject::Create("G", parent->GetTransform());
        Host* h = g->AddComponent<Host>();
        int live = 0;
        int steps = 0;
        RoutineHandle handle = h->StartRoutine(Forever(&live, &steps));
        c.act(g, h);
        driver.Step(2);
        EXPECT_EQ(handle.IsRunning(), !c.stops);
        EXPECT_EQ(live, c.stops ? 0 : 1);
        // Must come before live and steps go out of scope: the routine of the disabled component
        // still runs and writes through pointers to both.
        DestroyImmediate(parent);
        EXPECT_EQ(live, 0);
    }
}

TEST_F(RoutineTest, StartOnInactiveObjectIsRefusedAndFreed) {
    LogCapture log;
    go->SetActive(false);
    int live = 0;
    int steps = 0;
    RoutineHandle h = host->StartRoutine(Forever(&live, &steps));
    // The caller gets an invalid handle and an error is logged.
    EXPECT_FALSE(h.IsValid());
    // The body was not run at all, not even up to its first await.
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(live, 0);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

Routine StopsItself(Host* host, int* live, int* after) {
    Tracker t(live);
    co_await NextFrame();
    // The host goes away while this routine is executing, so its frame cannot be freed yet: t and
    // the parameters are still in use. It is freed when the routine reaches its next await.
    DestroyImmediate(host->GetGameObject());
    ++*after;  // still runs up to the next await
    co_await NextFrame();
    ++*after;
}

TEST_F(RoutineTest, RoutineDestroyingItsHostStopsAtItsNextAwait) {
    int live = 0;
    int after = 0;
    host->StartRoutine(StopsItself(host, &live, &after));
    driver.Step(3);
    // It would be 2 if the routine had been resumed after the second await.
    EXPECT_EQ(after, 1);
    EXPECT_EQ(live, 0);
}

Routine Throws(int* live) {
    Tracker t(live);
    co_await NextFrame();
    throw std::runtime_error("routine failed");
}

Routine CatchesChild(int* live, bool* caught) {
    try {
        // An exception in the child comes out of this await, so an ordinary catch handles it.
        co_await Throws(live);
    } catch (const std::runtime_error&) {
        *caught = true;
    }
}

TEST_F(RoutineTest, ExceptionEndsRoutineWithLogAndReachesAwaitingParent) {
    LogCapture log;
    int live = 0;
    host->StartRoutine(Throws(&live));
    bool caught = false;
    host->StartRoutine(CatchesChild(&live, &caught));
    driver.Step();
    EXPECT_EQ(live, 0);
    EXPECT_TRUE(caught);
    // Two routines threw, but the one whose parent caught the exception is not logged.
    EXPECT_EQ(log.Count(LogLevel::Exception), 1u);
    EXPECT_TRUE(log.Contains("routine failed"));
}

TEST_F(RoutineTest, ResetFreesSuspendedRoutines) {
    int live = 0;
    int steps = 0;
    host->StartRoutine(Forever(&live, &steps));
    std::vector<std::string> log;
    host->StartRoutine(Parent(&log, &live));
    // Forever, Parent and the Child that Parent is waiting for.
    EXPECT_EQ(live, 3);
    Runtime::Reset();
    // Resetting also frees the nested child, which is reached only through its suspended parent.
    EXPECT_EQ(live, 0);
}

}  // namespace

// Frames of many sizes made, partly freed and made again: every live frame
// keeps its own bytes (no block handed out twice, none shared between size
// classes), and each is aligned as the heap would align it.
TEST(RoutineFrames, LiveFramesNeverOverlapAcrossSizesAndReuse) {
    struct Block {
        unsigned char* bytes;
        std::size_t size;
        unsigned char mark;
    };
    // Pairs such as 16 and 17 or 4096 and 4097 differ by one byte. If the larger one got a block
    // meant for the smaller, filling it would run over the end.
    const std::size_t sizes[] = {1, 8, 16, 17, 100, 240, 256, 1000, 4096, 4097, 20000};
    std::vector<Block> live;
    unsigned char mark = 1;
    auto make = [&](std::size_t size) {
        auto* p = static_cast<unsigned char*>(Detail::AllocateRoutineFrame(size));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % __STDCPP_DEFAULT_NEW_ALIGNMENT__, 0u) << size;
        // Fills the block to its last byte, so that an overlap with another live block changes
        // that block's pattern.
        std::memset(p, mark, size);
        live.push_back({p, size, mark});
        // Marks run from 1 to 250 and then start again at 1. The test makes 33 + 22 = 55 blocks,
        // so no two share a mark.
        mark = static_cast<unsigned char>(mark % 250 + 1);
    };
    auto intact = [&] {
        for (const Block& b : live)
            for (std::size_t i = 0; i < b.size; ++i)
                if (b.bytes[i] != b.mark) return false;
        return true;
    };
    for (int round = 0; round < 3; ++round)
        for (std::size_t size : sizes) make(size);
    ASSERT_TRUE(intact());
    // Free every other frame, then make the same sizes again: the new frames
    // take the freed blocks and must not touch the ones still live.
    std::vector<Block> kept;
    // There are 11 sizes, an odd number, so a size that has an even index in one round has an odd
    // one in the next. Each size thus has blocks that are freed and blocks that stay.
    for (std::size_t i = 0; i < live.size(); ++i) {
        // The size handed back is the one the block was made with.
        if (i % 2 == 0) Detail::FreeRoutineFrame(live[i].bytes, live[i].size);
        else kept.push_back(live[i]);
    }
    // Drops the freed blocks from the list, so that the check below does not read memory that was
    // given back.
    live = kept;
    for (int round = 0; round < 2; ++round)
        for (std::size_t size : sizes) make(size);
    // Covers the 16 blocks that stayed and the 22 new ones.
    EXPECT_TRUE(intact());
    for (const Block& b : live) Detail::FreeRoutineFrame(b.bytes, b.size);
}
