// The queue's per-frame work allocates nothing while the queue is idle:
// counted through the sanitizer's allocation hooks (skipped in a build
// without them).

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>

#include "tests/backend/client/server_test_support.h"

#include "platform/reachability.h"

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*))
    __attribute__((weak));

namespace QueueTest {
namespace {

std::atomic<bool> s_counting{false};
std::atomic<long> s_allocations{0};

void OnMalloc(const volatile void*, size_t) {
    if (s_counting.load(std::memory_order_relaxed)) s_allocations.fetch_add(1, std::memory_order_relaxed);
}
void OnFree(const volatile void*) {}

TEST_F(ServerTest, IdleQueueChecksAllocateNothing) {
    if (!__sanitizer_install_malloc_and_free_hooks) GTEST_SKIP() << "allocation hooks need a sanitizer build";
    static bool s_installed = false;
    if (!s_installed) s_installed = __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree) != 0;
    ASSERT_TRUE(s_installed);

    StartServer();
    CreatePlayer();
    Queue(GadgetRequest(), "a");
    ASSERT_TRUE(RunUntilCalls(1));
    driver.RunFor(1.5);  // the check that empties the map, then idle checks
    ASSERT_EQ(m_server->GetRequestQueue().Size(), 0u);

    s_allocations = 0;
    s_counting = true;
    driver.RunFor(3.0);  // six checks of an empty queue
    s_counting = false;
    EXPECT_EQ(s_allocations.load(), 0);

    // Offline with items waiting, a check returns before touching them.
    Platform::Reachability::Set(Platform::NetworkReachability::NotReachable);
    Queue(GadgetRequest("x"), "b");
    driver.RunFor(0.6);
    s_allocations = 0;
    s_counting = true;
    driver.RunFor(2.0);
    s_counting = false;
    EXPECT_EQ(s_allocations.load(), 0);

    // The hooks do see the queue's allocations when it works.
    Platform::Reachability::Set(Platform::NetworkReachability::ReachableViaWifi);
    s_counting = true;
    m_server->CheckQueue();
    s_counting = false;
    EXPECT_GT(s_allocations.load(), 0);
    ASSERT_TRUE(RunUntilCalls(2));
}

}  // namespace
}  // namespace QueueTest
