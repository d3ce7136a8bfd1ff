#pragma once
// Base of the drawing components (mesh, sprite and skinned-mesh renderers),
// headless: it keeps the material it would draw with so that tests can read
// it. Whether it draws is the component's enabled flag (Enabled / SetEnabled).
//
// A renderer draws with one material slot. SharedMaterial() is that slot as
// given (a material other renderers may draw with too). GetMaterial() is the
// renderer's own material: the first call on a shared slot copies the
// material into an instance only this renderer holds ("<name> (Instance)")
// and puts it in the slot, so changing it changes no other renderer.

#include <memory>

#include "engine/component.h"
#include "engine/render/material.h"

namespace Engine {

class Renderer : public Component {
public:
    // The renderer's own material (made on the first call, see above); none
    // when the slot is empty.
    const std::shared_ptr<Material>& GetMaterial();
    // Puts the material in the slot as the renderer's own (no copy is made).
    void SetMaterial(std::shared_ptr<Material> material);
    const std::shared_ptr<Material>& SharedMaterial() const { return m_material; }
    // Puts the material in the slot as shared (GetMaterial copies it when asked).
    void SetSharedMaterial(std::shared_ptr<Material> material);

protected:
    Renderer() = default;
    // A copy draws with the same material, as shared: it makes its own
    // instance when asked, apart from the original's.
    Renderer(const Renderer& other) : Component(other), m_material(other.m_material) {}

private:
    std::shared_ptr<Material> m_material;
    bool m_ownsInstance = false;
};

}  // namespace Engine
