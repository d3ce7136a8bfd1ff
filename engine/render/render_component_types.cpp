/*
 * Registers, for each renderer component, a reader that applies its JSON fields to the component.
 * The three readers share the material handling, and the sprite one adds a tint and a sprite path.
 * Malformed fields are reported by throwing out of the reader.
 */
#include "engine/render/render_component_types.h"

#include <stdexcept>
#include <string>

#include "engine/component_registry.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/sprite_renderer.h"

namespace Engine {

namespace {

using json = nlohmann::json;

// The key must exist, because operator[] on a const json does not tolerate a missing one. A null
// material becomes an exception here, so a missing asset is not mistaken for an empty slot.
std::shared_ptr<Material> ReadMaterial(const json& f, const char* key) {
    auto material = Material::FromJson(f[key]);
    if (!material) throw std::runtime_error(std::string(key) + " could not be loaded");
    return material;
}

void ReadRenderer(Renderer& r, const json& f) {
    if (f.contains("sharedMaterial")) r.SetSharedMaterial(ReadMaterial(f, "sharedMaterial"));
    // Both keys write the same slot, so "material" wins when both are given.
    if (f.contains("material")) r.SetMaterial(ReadMaterial(f, "material"));
}

}  // namespace

void RegisterRenderComponentTypes() {
    ComponentRegistry::Register<MeshRenderer>(TypeName<MeshRenderer>(),
                                              [](MeshRenderer& r, const json& f, const PrefabContext&) { ReadRenderer(r, f); });
    ComponentRegistry::Register<SkinnedMeshRenderer>(
        TypeName<SkinnedMeshRenderer>(),
        [](SkinnedMeshRenderer& r, const json& f, const PrefabContext&) { ReadRenderer(r, f); });
    ComponentRegistry::Register<SpriteRenderer>(
        TypeName<SpriteRenderer>(), [](SpriteRenderer& r, const json& f, const PrefabContext&) {
            ReadRenderer(r, f);
            if (f.contains("color")) {
                const json& c = f["color"];
                if (!c.is_array() || (c.size() != 3 && c.size() != 4))
                    throw std::runtime_error("color must be [r, g, b, a]");
                r.SetColor({c[0].get<float>(), c[1].get<float>(), c[2].get<float>(),
                            c.size() == 4 ? c[3].get<float>() : 1.0f});
            }
            // Without the key, the current path is written back unchanged.
            r.SetSprite(f.value("sprite", r.Sprite()));
        });
}

}  // namespace Engine
