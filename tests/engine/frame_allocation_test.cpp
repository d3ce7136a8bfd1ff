// Counts heap allocations made by steady-state engine frames, through the
// sanitizer's allocation hooks (the test skips itself in a build without them).

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/frame_driver.h"

using namespace Engine;
using TestSupport::AllocationCounter;

namespace {

// Load for the counted frames: three frame callbacks and three endless routines, each with a
// different kind of wait. The routines do not finish, so none has to be started again while
// allocations are counted.
class Busy : public Component {
public:
    int frames = 0;
    int fixed = 0;
    int late = 0;

protected:
    void Start() override {
        StartRoutine(EveryFrame());
        StartRoutine(EveryHalfSecond());
        StartRoutine(AtEndOfFrame());
    }
    void Update() override {
        ++frames;
        // Moves parents and children alike, so the count covers changes to nested transforms too.
        GetTransform()->Translate(Vector3(0, 0, Time::DeltaTime()));
    }
    void FixedUpdate() override { ++fixed; }
    void LateUpdate() override { ++late; }

private:
    Routine EveryFrame() {
        for (;;) co_await NextFrame();
    }
    Routine EveryHalfSecond() {
        for (;;) co_await WaitForSeconds(0.5);
    }
    Routine AtEndOfFrame() {
        for (;;) co_await EndOfFrame();
    }
};

class FrameAllocationTest : public TestSupport::EngineTest {};

TEST_F(FrameAllocationTest, SteadyFramesDoNotAllocate) {
    if (!AllocationCounter::Present()) GTEST_SKIP() << "allocation hooks need a sanitizer build";
    ASSERT_TRUE(AllocationCounter::Install());
    // Twenty parents with a child each make 40 Busy components and 120 running routines.
    for (int i = 0; i < 20; ++i) {
        GameObject* go = GameObject::Create("Busy");
        go->AddComponent<Busy>();
        GameObject::Create("Child", go->GetTransform())->AddComponent<Busy>();
    }
    // An outstanding delayed destroy makes the counted frames cover that bookkeeping as well.
    GameObject* doomed = GameObject::Create("Later");
    Destroy(doomed, 100.0f);  // pending but not due
    driver.Step(3);           // warm-up: starts, first waits, list capacities
    EXPECT_EQ(AllocationCounter::During([&] { driver.Step(120); }), 0);
    // 3 warm-up frames plus 120 counted ones; this shows that the counted frames did run Update.
    EXPECT_EQ(FindObjectOfType<Busy>()->frames, 123);
    // The hooks do see allocations.
    EXPECT_GT(AllocationCounter::During([] { GameObject::Create("Counted"); }), 0);
}

class StaysInContact : public Component {
public:
    int stays = 0;

protected:
    void OnTriggerStay(Ref<Collider> other) override {
        (void)other;
        ++stays;
    }
};

TEST_F(FrameAllocationTest, TriggerReportsOfASteadyContactDoNotAllocate) {
    if (!AllocationCounter::Present()) GTEST_SKIP() << "allocation hooks need a sanitizer build";
    ASSERT_TRUE(AllocationCounter::Install());
    GameObject* go = GameObject::Create("Touching");
    auto* a = go->AddComponent<StaysInContact>();
    // A second receiver on the same object, so that a report has more than one component to reach.
    auto* b = go->AddComponent<StaysInContact>();
    Runtime::Instance().DispatchTrigger(TriggerPhase::Stay, go, nullptr);  // warm-up: the list's capacity
    EXPECT_EQ(AllocationCounter::During([go] {
                  for (int i = 0; i < 100; ++i) Runtime::Instance().DispatchTrigger(TriggerPhase::Stay, go, nullptr);
              }),
              0);
    // One warm-up report and 100 counted ones reach both components, so the zero above does not
    // come from reports that went nowhere.
    EXPECT_EQ(a->stays, 101);
    EXPECT_EQ(b->stays, 101);
}

}  // namespace
