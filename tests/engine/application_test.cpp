// The application's target frame rate: the platform's own rate until a
// positive rate is set, the frame interval the program's loop paces by, and
// a fresh engine back at the platform's rate.

#include <gtest/gtest.h>

#include "engine/application.h"
#include "engine/runtime.h"

namespace {

using Engine::Application;

TEST(ApplicationTest, TargetFrameRateGivesTheFrameIntervalAndResetsWithTheEngine) {
    Engine::Runtime::Reset();
    EXPECT_EQ(Application::TargetFrameRate(), Application::PLATFORM_DEFAULT);
    EXPECT_DOUBLE_EQ(Application::FrameInterval(), 1.0 / Application::DEFAULT_FRAME_RATE);
    Application::SetTargetFrameRate(30);
    EXPECT_EQ(Application::TargetFrameRate(), 30);
    EXPECT_DOUBLE_EQ(Application::FrameInterval(), 1.0 / 30);
    for (int platformsOwn : {0, -1, -45}) {
        Application::SetTargetFrameRate(platformsOwn);
        EXPECT_EQ(Application::TargetFrameRate(), Application::PLATFORM_DEFAULT) << platformsOwn;
        EXPECT_DOUBLE_EQ(Application::FrameInterval(), 1.0 / 60) << platformsOwn;
    }
    Application::SetTargetFrameRate(120);
    Engine::Runtime::Reset();
    EXPECT_EQ(Application::TargetFrameRate(), Application::PLATFORM_DEFAULT);
}

}  // namespace
