#pragma once
// Registers the renderers with the engine, so that scenes and prefabs can
// create them by name (their full dotted type names):
//   Engine.MeshRenderer         {material, sharedMaterial}
//   Engine.SkinnedMeshRenderer  {material, sharedMaterial}
//   Engine.SpriteRenderer       {material, sharedMaterial, color: [r, g, b, a], sprite}
// where a material is its JSON form or the resource path of one (see
// material.h); "material" becomes the renderer's own, "sharedMaterial" is
// kept as shared. Safe to call more than once.

namespace Engine {

void RegisterRenderComponentTypes();

}  // namespace Engine
