// The queue's per-frame work allocates nothing while the queue is idle:
// counted through the sanitizer's allocation hooks (skipped in a build
// without them).

#include <gtest/gtest.h>

#include "tests/backend/client/server_test_support.h"

#include "platform/net/reachability.h"
#include "tests/support/allocation_counter.h"

namespace QueueTest {
namespace {

using TestSupport::AllocationCounter;

TEST_F(ServerTest, IdleQueueChecksAllocateNothing) {
    if (!AllocationCounter::Present()) GTEST_SKIP() << "allocation hooks need a sanitizer build";
    ASSERT_TRUE(AllocationCounter::Install());

    StartServer();
    CreatePlayer();
    Queue(GadgetRequest(), "a");
    ASSERT_TRUE(RunUntilCalls(1));
    driver.RunFor(1.5);  // the check that empties the map, then idle checks
    ASSERT_EQ(m_server->GetRequestQueue().Size(), 0u);

    EXPECT_EQ(AllocationCounter::During([&] { driver.RunFor(3.0); }), 0);  // six checks of an empty queue

    // Offline with items waiting, a check returns before touching them.
    Platform::Reachability::Set(Platform::NetworkReachability::NotReachable);
    Queue(GadgetRequest("x"), "b");
    driver.RunFor(0.6);
    EXPECT_EQ(AllocationCounter::During([&] { driver.RunFor(2.0); }), 0);

    // The hooks do see the queue's allocations when it works.
    Platform::Reachability::Set(Platform::NetworkReachability::ReachableViaWifi);
    EXPECT_GT(AllocationCounter::During([&] { m_server->CheckQueue(); }), 0);
    ASSERT_TRUE(RunUntilCalls(2));
}

}  // namespace
}  // namespace QueueTest
