/*
 * Passes routines and handles straight through to StartRoutine and StopRoutine on the singleton.
 */
#include "core/utils/coroutine_helper.h"

namespace SVCore::Utils {

Engine::RoutineHandle CoroutineHelper::Run(Engine::Routine routine) { return StartRoutine(std::move(routine)); }

void CoroutineHelper::Stop(Engine::RoutineHandle routine) { StopRoutine(routine); }

}  // namespace SVCore::Utils
