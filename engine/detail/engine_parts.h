#pragma once
// Engine-internal: the parts of the running engine, for the engine's own
// units (objects, prefabs, scenes, time, physics). The Runtime owns them for
// the whole process and clears them on Runtime::Reset, so these references
// never dangle.

#include <functional>

#include "engine/detail/internal_only.h"

namespace Engine::Detail {

class DestructionQueue;
class FrameClock;
class ObjectTree;
class RoutineScheduler;
class SceneRegistry;

FrameClock& Clock();
RoutineScheduler& Routines();
SceneRegistry& Scenes();
ObjectTree& Tree();
DestructionQueue& Destruction();
// Runs `load` at the start of the next frame (scene loads).
void QueueSceneLoad(std::function<void()> load);

}  // namespace Engine::Detail
