/*
 * Holds one process-wide target frame rate and turns it into the time between frames.
 */
#include "engine/application.h"

#include "platform/reset_hooks.h"

namespace Engine {

namespace {

int s_targetFrameRate = Application::PLATFORM_DEFAULT;

[[maybe_unused]] const bool s_resetRegistered =
    Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Engine, &Application::Reset);

}  // namespace

int Application::TargetFrameRate() { return s_targetFrameRate; }

void Application::SetTargetFrameRate(int framesPerSecond) {
    // 0 and negative values all become -1, so the stored rate is either positive or
    // PLATFORM_DEFAULT.
    s_targetFrameRate = framesPerSecond > 0 ? framesPerSecond : PLATFORM_DEFAULT;
}

double Application::FrameInterval() {
    // With -1 stored, 60 is used, giving about 0.0167 seconds.
    const int rate = s_targetFrameRate > 0 ? s_targetFrameRate : DEFAULT_FRAME_RATE;
    return 1.0 / static_cast<double>(rate);
}

void Application::Reset() { s_targetFrameRate = PLATFORM_DEFAULT; }

}  // namespace Engine
