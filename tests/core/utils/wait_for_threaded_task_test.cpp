/*
 * Runs actions on worker threads and checks when a routine awaiting them goes on. The routine
 * resumes in a driven frame after the action has returned, even if the action was over before the
 * await. Atomic flags let the test thread hold the worker back and see it finish, while a shared
 * job keeps the data alive for whichever side ends last. Polling loops are bounded where a failure
 * should end the test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "core/utils/coroutine_helper.h"
#include "core/utils/wait_for_threaded_task.h"
#include "engine/engine.h"
#include "tests/support/frame_driver.h"

using namespace Engine;
using SVCore::Utils::CoroutineHelper;
using SVCore::Utils::WaitForThreadedTask;

namespace {

class WaitForThreadedTaskTest : public TestSupport::EngineTest {};

struct Job {
    std::atomic<bool> release{false};
    std::atomic<bool> finished{false};
    std::vector<int> result;  // written by the worker, read after resuming
};

void WaitFor(const std::atomic<bool>& flag) {
    for (int i = 0; i < 5000 && !flag.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(flag.load());
}

Routine RunJob(std::shared_ptr<Job> job, int64_t* resumedAt, std::vector<int>* seen) {
    // The lambda holds its own shared pointer, so the job outlives the routine if that is stopped
    // while the worker still runs.
    auto work = [job] {
        while (!job->release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The result is written before the atomic flag is set, so a thread that sees the flag also
        // sees the finished vector.
        job->result = {1, 2, 3};
        job->finished = true;
    };
    co_await WaitForThreadedTask(work);
    *resumedAt = Time::FrameCount();
    *seen = job->result;
}

TEST_F(WaitForThreadedTaskTest, RoutineResumesInFirstFrameAfterActionReturns) {
    auto job = std::make_shared<Job>();
    int64_t resumedAt = -1;
    std::vector<int> seen;
    CoroutineHelper::Instance()->Run(RunJob(job, &resumedAt, &seen));
    // The worker is still held back, so these three frames must pass without a resume.
    driver.Step(3);
    EXPECT_EQ(resumedAt, -1);
    job->release = true;
    WaitFor(job->finished);
    ASSERT_TRUE(driver.RunUntil([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return resumedAt != -1;
    }));
    // Three frames were driven before the release, so the fourth is the earliest that can resume
    // the routine.
    EXPECT_GE(resumedAt, 4);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

Routine QuickJob(int64_t* resumedAt, std::atomic<bool>* ran) {
    auto work = [ran] { ran->store(true); };
    // Waiting for the worker before the await makes sure that the routine suspends on an action
    // already over.
    WaitForThreadedTask wait(work);
    while (wait.isRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    co_await wait;
    *resumedAt = Time::FrameCount();
}

TEST_F(WaitForThreadedTaskTest, FinishedActionStillWaitsForNextFrame) {
    int64_t resumedAt = -1;
    std::atomic<bool> ran{false};
    CoroutineHelper::Instance()->Run(QuickJob(&resumedAt, &ran));
    EXPECT_TRUE(ran.load());
    EXPECT_EQ(resumedAt, -1);
    driver.Step();
    EXPECT_EQ(resumedAt, 1);
}

TEST_F(WaitForThreadedTaskTest, ThrowingActionClearsFlagAndReportsError) {
    // Capture starts before the worker does, so an error logged at once is not missed.
    LogCapture log;
    auto fail = [] { throw std::runtime_error("decode failed"); };
    WaitForThreadedTask wait(fail);
    for (int i = 0; i < 5000 && wait.isRunning(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(wait.KeepWaiting());
    ASSERT_TRUE(wait.Error().has_value());
    EXPECT_EQ(*wait.Error(), "decode failed");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "decode failed"));
    auto fine = [] {};
    WaitForThreadedTask ok(fine);
    while (ok.isRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(ok.Error().has_value());
}

TEST_F(WaitForThreadedTaskTest, StoppedRoutineLeavesWorkerWithLiveData) {
    auto job = std::make_shared<Job>();
    int64_t resumedAt = -1;
    std::vector<int> seen;
    RoutineHandle h = CoroutineHelper::Instance()->Run(RunJob(job, &resumedAt, &seen));
    driver.Step();
    CoroutineHelper::Instance()->Stop(h);
    Runtime::Reset();  // the routine's frame and wait object are gone
    driver.Install();
    std::weak_ptr<Job> watch = job;
    job->release = true;
    // With the routine's copy gone too, the weak pointer expires exactly when the worker drops its
    // lambda.
    job.reset();  // only the worker owns the job now
    for (int i = 0; i < 5000 && !watch.expired(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(watch.expired());  // released by the worker once done
    EXPECT_EQ(resumedAt, -1);
}

}  // namespace
