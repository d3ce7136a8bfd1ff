#pragma once
// Registers the physics and camera components with the engine so that
// scenes and prefabs can create them by their dotted type names
// ("Engine.BoxCollider", "Engine.Rigidbody", "Engine.Camera", ...). Fields,
// all optional:
//   colliders: "center" [x, y, z], "isTrigger"; box "size" [x, y, z];
//     sphere "radius"; capsule "radius", "height", "direction" (0 x, 1 y, 2 z);
//     mesh "vertices" [[x, y, z], ...], "triangles" [i, ...], "convex"
//   rigid body: "mass", "isKinematic", "useGravity", "drag", "angularDrag",
//     "constraints" (bit flags), "freezeRotation"
//   camera: "fieldOfView", "nearClipPlane", "farClipPlane", "orthographic",
//     "orthographicSize"
// (The canvas registers with the other interface components: ui_component_types.h.)
// Safe to call more than once.

namespace Engine {

void RegisterPhysicsComponentTypes();

}  // namespace Engine
