#pragma once
// The one way class-wide state goes back to its start. Every class with
// state of its own (singletons, event lists, registries, scripted stand-ins)
// registers its reset next to that state, once, so a new static cannot be
// left out of a reset:
//
//   // in clock.cpp
//   const bool s_resetRegistered = Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Device, &Clock::Reset);
//   // in a header-only class
//   static inline const bool s_resetRegistered = Platform::ResetHooks::Add(Scope::Run, &CoreEvents::Reset);
//
// Two scopes: the state of one run of the application (the engine's
// Runtime::Reset runs these, so a fresh engine is a fresh run), and the
// facts a test scripts about the device and the outside world (stand-ins,
// injected clocks), which a simulated restart of the application keeps and
// the test fixture clears between tests. Main thread only.

#include <functional>

namespace Platform {

class ResetHooks {
public:
    enum class Scope {
        Run,     // one run of the application: facade, events, singletons, registries
        Device,  // scripted device facts and outside services: kept across a restart
    };

    // Keeps `hook` for every later Run of its scope; answers true, so that a
    // namespace-scope or inline static constant can register at load time.
    static bool Add(Scope scope, std::function<void()> hook);
    // Runs the hooks of the scope in registration order.
    static void Run(Scope scope);
};

}  // namespace Platform
