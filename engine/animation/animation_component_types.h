#pragma once
// Registers the animator with the engine, so that scenes and prefabs can
// create it by name: "Engine.Animator" {controller: resource path of the
// controller asset, speed, updateMode: "Normal" | "UnscaledTime"}.
// Safe to call more than once.

namespace Engine {

void RegisterAnimationComponentTypes();

}  // namespace Engine
