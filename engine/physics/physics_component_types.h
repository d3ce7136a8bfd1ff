#pragma once
// Registers the physics, camera and canvas components with the engine so that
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
//   canvas: "size" [width, height], "scaleFactor", "sortingLayer" (value),
//     "sortingLayerName", "sortingOrder"
// Safe to call more than once.

namespace Engine {

void RegisterPhysicsComponentTypes();

}  // namespace Engine
