#pragma once
// The one way class-wide state goes back to its start. Every class with
// state of its own (singletons, event lists, registries, scripted stand-ins)
// registers its reset next to that state, once, so a new static cannot be
// left out of a reset:
//
//   // in clock.cpp
//   [[maybe_unused]] const bool s_resetRegistered =
//       Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Device, &Clock::Reset);
//   // in a header-only class
//   static inline const bool s_resetRegistered =
//       Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Services, &CoreEvents::Reset);
//
// Three scopes, from the inside out:
//   Engine    the engine and what lives with its objects (scene singletons,
//             the physics world, input, the random source): Runtime::Reset
//             runs these, so a fresh engine is a fresh start of the engine.
//   Services  the service layer's state for one run of the application
//             (facade, events, bootstrap, hooks): a new run resets these.
//   Device    what a test scripts about the device and the outside world
//             (stand-ins, injected clocks, the back end's address): a
//             simulated restart keeps these; the test fixture clears them.
// Main thread only.

#include <functional>

namespace Platform {

class ResetHooks {
public:
    enum class Scope { Engine, Services, Device };

    // Keeps `hook` for every later Run of its scope; answers true, so that a
    // namespace-scope or inline static constant can register at load time.
    static bool Add(Scope scope, std::function<void()> hook);
    // Runs the hooks of the scope in registration order.
    static void Run(Scope scope);
};

}  // namespace Platform
