#pragma once
// Registers the core layer's scene components with the engine, so that the
// boot scene and prefabs can create them by name. Safe to call more than once.

namespace SVCore {

void RegisterCoreComponentTypes();

}  // namespace SVCore
