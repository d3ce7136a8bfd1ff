#pragma once
// Counts heap allocations, on every thread, made while a piece of work runs,
// through the sanitizer's allocation hooks. A build without the hooks cannot
// count: a test asks Present() first and skips itself when it is false.
//
//   if (!TestSupport::AllocationCounter::Present()) GTEST_SKIP() << "allocation hooks need a sanitizer build";
//   ASSERT_TRUE(TestSupport::AllocationCounter::Install());
//   EXPECT_EQ(TestSupport::AllocationCounter::During([&] { driver.Step(120); }), 0);

namespace TestSupport {

class AllocationCounter {
public:
    // True when this build has the sanitizer's allocation hooks.
    static bool Present();
    // Installs the counting hooks, once per process; false when the sanitizer refused them.
    static bool Install();
    // Allocations made while `work` ran; the work itself is called as given, not copied.
    template <class Work>
    static long During(Work&& work) {
        Start();
        work();
        return Stop();
    }

private:
    static void Start();
    static long Stop();
};

}  // namespace TestSupport
