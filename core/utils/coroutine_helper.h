#pragma once
// The shared routine host: a scene singleton on which plain objects (web
// images, the back-end queue, audio fades, ad waits) run their routines.

#include "core/utils/mono_singleton.h"
#include "engine/routine.h"

namespace SVCore::Utils {

class CoroutineHelper : public MonoSingleton<CoroutineHelper> {
public:
    // Starts the routine on the host (first step at once); the handle serves Stop.
    Engine::RoutineHandle Run(Engine::Routine routine);
    void Stop(Engine::RoutineHandle routine);

protected:
    void Init() override {}
};

}  // namespace SVCore::Utils
