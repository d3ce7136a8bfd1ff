/*
 * Manages one material slot, with a flag that decides whether GetMaterial must copy the material
 * before handing it out.
 */
#include "engine/render/renderer.h"

namespace Engine {

const std::shared_ptr<Material>& Renderer::GetMaterial() {
    // Once the flag is set, later calls return the same instance, so earlier changes to it
    // persist.
    if (m_material && !m_ownsInstance) {
        auto instance = std::make_shared<Material>(*m_material);
        instance->SetName(m_material->Name() + " (Instance)");
        m_material = std::move(instance);
        m_ownsInstance = true;
    }
    return m_material;
}

void Renderer::SetMaterial(std::shared_ptr<Material> material) {
    m_material = std::move(material);
    m_ownsInstance = true;
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    m_material = std::move(material);
    m_ownsInstance = false;
}

}  // namespace Engine
