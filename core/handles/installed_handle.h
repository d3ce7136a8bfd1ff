#pragma once
// InstalledHandle<I>: the one implementation of face I that a higher layer
// installs for a lower one to call (the game's upgrade set-up, its enemy
// registry, ...). It is held through a ModuleHandle, so it reads as none once
// the implementation is gone; callers ask Get() at each use and skip the step
// when it answers none. A new run (the Services reset) forgets it.
// Main thread only.
//
//     using UpgradeSetup = SVCore::InstalledHandle<IUpgradeSetup>;
//     UpgradeSetup::Install(this);                       // from the implementation
//     if (IUpgradeSetup* s = UpgradeSetup::Get()) s->Config();

#include "core/handles/module_handle.h"
#include "platform/reset_hooks.h"

namespace SVCore {

template <class I>
class InstalledHandle {
public:
    // `implementation` must be a component or derive from SVCore::HandleTarget; it replaces the earlier one.
    template <class T>
    static void Install(T* implementation) {
        (void)s_resetRegistered;
        s_installed = ModuleHandle<I>(implementation);
    }
    // The installed implementation for this call, or none.
    static I* Get() {
        (void)s_resetRegistered;
        return s_installed.Get();
    }
    static void Reset() { s_installed = {}; }

private:
    static inline ModuleHandle<I> s_installed;
    static inline const bool s_resetRegistered =
        Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Services, &InstalledHandle<I>::Reset);
};

}  // namespace SVCore
