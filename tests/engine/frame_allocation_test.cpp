// Counts heap allocations made by steady-state engine frames, through the
// sanitizer's allocation hooks (the test skips itself in a build without them).

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>

#include "engine/engine.h"
#include "tests/support/frame_driver.h"

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*))
    __attribute__((weak));

namespace {
std::atomic<bool> s_counting{false};
std::atomic<long> s_allocations{0};

void OnMalloc(const volatile void*, size_t) {
    if (s_counting.load(std::memory_order_relaxed)) s_allocations.fetch_add(1, std::memory_order_relaxed);
}
void OnFree(const volatile void*) {}
}  // namespace

using namespace Engine;

namespace {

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
    if (!__sanitizer_install_malloc_and_free_hooks) GTEST_SKIP() << "allocation hooks need a sanitizer build";
    static bool s_installed = false;
    if (!s_installed) s_installed = __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree) != 0;
    ASSERT_TRUE(s_installed);
    for (int i = 0; i < 20; ++i) {
        GameObject* go = GameObject::Create("Busy");
        go->AddComponent<Busy>();
        GameObject::Create("Child", go->GetTransform())->AddComponent<Busy>();
    }
    GameObject* doomed = GameObject::Create("Later");
    Destroy(doomed, 100.0f);  // pending but not due
    driver.Step(3);           // warm-up: starts, first waits, list capacities
    s_allocations = 0;
    s_counting = true;
    driver.Step(120);
    s_counting = false;
    EXPECT_EQ(s_allocations.load(), 0);
    EXPECT_EQ(FindObjectOfType<Busy>()->frames, 123);
    // The hooks do see allocations.
    s_counting = true;
    GameObject::Create("Counted");
    s_counting = false;
    EXPECT_GT(s_allocations.load(), 0);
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
    if (!__sanitizer_install_malloc_and_free_hooks) GTEST_SKIP() << "allocation hooks need a sanitizer build";
    static bool s_installed = false;
    if (!s_installed) s_installed = __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree) != 0;
    ASSERT_TRUE(s_installed);
    GameObject* go = GameObject::Create("Touching");
    auto* a = go->AddComponent<StaysInContact>();
    auto* b = go->AddComponent<StaysInContact>();
    Runtime::Instance().DispatchTrigger(TriggerPhase::Stay, go, nullptr);  // warm-up: the list's capacity
    s_allocations = 0;
    s_counting = true;
    for (int i = 0; i < 100; ++i) Runtime::Instance().DispatchTrigger(TriggerPhase::Stay, go, nullptr);
    s_counting = false;
    EXPECT_EQ(s_allocations.load(), 0);
    EXPECT_EQ(a->stays, 101);
    EXPECT_EQ(b->stays, 101);
}

}  // namespace
