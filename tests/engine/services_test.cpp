/*
 * Checks three engine services through their static calls: random numbers, logging and input.
 * Their state is shared across the engine, so each test seeds, swaps the sink or steps frames
 * before it reads. Draws and log calls take effect at once, while input events wait until
 * driver.Step() runs the frame that samples them.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/engine.h"
#include "tests/support/frame_driver.h"

using namespace Engine;

namespace {

class ServicesTest : public TestSupport::EngineTest {};

// Each start-up (a fresh engine) seeds from the secure random source, so two
// of them draw different sequences; explicit seeding still repeats one.
TEST_F(ServicesTest, UnseededStartUpsDrawDifferentValues) {
    auto draw = [] {
        std::vector<int> values;
        // Four draws from about a billion values each make a chance match between two sequences
        // negligible.
        for (int i = 0; i < 4; ++i) values.push_back(Random::Range(0, 1 << 30));
        return values;
    };
    Runtime::Reset();
    std::vector<int> first = draw();
    Runtime::Reset();
    std::vector<int> second = draw();
    EXPECT_NE(first, second);
    Random::InitState(7);
    first = draw();
    Runtime::Reset();
    Random::InitState(7);
    EXPECT_EQ(draw(), first);
}

TEST_F(ServicesTest, RandomIsSeedableWithIntTopExcludedAndFloatTopIncluded) {
    Random::InitState(42);
    std::vector<int> first;
    for (int i = 0; i < 20; ++i) first.push_back(Random::Range(0, 100));
    Random::InitState(42);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Random::Range(0, 100), first[static_cast<size_t>(i)]);

    bool sawMin = false;
    // The range holds only -2, -1 and 0, so 2000 draws without a -2 would mean the lower bound is
    // left out.
    for (int i = 0; i < 2000; ++i) {
        int v = Random::Range(-2, 1);
        EXPECT_GE(v, -2);
        EXPECT_LT(v, 1);
        sawMin |= v == -2;
    }
    EXPECT_TRUE(sawMin);
    // An empty or reversed range gives back its first argument instead of failing.
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(5, 3), 5);
    for (int i = 0; i < 1000; ++i) {
        float f = Random::Range(1.0f, 2.0f);
        EXPECT_GE(f, 1.0f);
        EXPECT_LE(f, 2.0f);
        float v = Random::Value();
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
    }
    EXPECT_EQ(Random::Range(3.0f, 3.0f), 3.0f);
}

TEST_F(ServicesTest, LogCaptureReadsEntriesAndRestoresPreviousSink) {
    std::vector<std::string> outer;
    LogSink previous = Log::SetSink([&](LogLevel, const std::string& m) { outer.push_back(m); });
    {
        LogCapture capture;
        Log::Info("one");
        Log::Warning("two");
        // Joining at once fixes this entry as the third, and it shows that messages from other
        // threads are captured too.
        std::thread([] { Log::Error("three"); }).join();
        Log::Assertion("four");
        Log::Exception(std::runtime_error("five"));
        auto entries = capture.Entries();
        ASSERT_EQ(entries.size(), 5u);
        EXPECT_EQ(entries[0].level, LogLevel::Log);
        EXPECT_EQ(entries[2].level, LogLevel::Error);
        EXPECT_EQ(entries[3].level, LogLevel::Assert);
        EXPECT_EQ(entries[4].message, "five");
        EXPECT_EQ(capture.Count(LogLevel::Warning), 1u);
        EXPECT_TRUE(outer.empty());
    }
    // Leaving the block destroyed the capture, which put the outer sink back.
    Log::Info("after");
    EXPECT_EQ(outer, (std::vector<std::string>{"after"}));
    // The sink refers to the local vector outer, so it has to be replaced before the test returns.
    Log::SetSink(std::move(previous));
}

TEST_F(ServicesTest, InputIsSampledPerFrameAndKeepsQuickTaps) {
    Input::PointerDown(Vector2(10, 20));
    Input::PointerUp(Vector2(10, 20));
    EXPECT_FALSE(Input::GetPointerDown());  // nothing before the frame samples it
    driver.Step();
    EXPECT_TRUE(Input::GetPointerDown());
    EXPECT_TRUE(Input::GetPointer());
    EXPECT_FALSE(Input::GetPointerUp());
    EXPECT_EQ(Input::PointerPosition(), Vector2(10, 20));
    // Press and release arrived within one frame, so the release is held back to the next;
    // otherwise the tap would never read as held.
    driver.Step();
    EXPECT_FALSE(Input::GetPointerDown());
    EXPECT_TRUE(Input::GetPointerUp());
    EXPECT_FALSE(Input::GetPointer());
    driver.Step();
    EXPECT_FALSE(Input::GetPointerUp());

    Input::FingerDown(3, Vector2(1, 1));
    Input::PressBack();
    driver.Step();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(Input::BackKeyDown());
    // The delta is the movement since the last frame: (4, 5) - (1, 1) = (3, 4). Here 3 is the
    // finger's id, while GetTouch takes a position in the touch list.
    Input::FingerMove(3, Vector2(4, 5));
    driver.Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(3, 4));
    EXPECT_FALSE(Input::BackKeyDown());
    driver.Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    // An ended touch stays listed for one frame so that its last phase can be read, then drops
    // out.
    Input::FingerUp(3, Vector2(4, 5));
    driver.Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    driver.Step();
    EXPECT_EQ(Input::TouchCount(), 0);
}

}  // namespace
