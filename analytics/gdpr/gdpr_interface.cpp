/*
 * Registers the consent configuration and its pop-up as scene components, with a loader that turns
 * the scene's fields into assets.
 */
#include "analytics/gdpr/gdpr_interface.h"

#include <string>

#include "analytics/gdpr/pop_up_gdpr.h"
#include "engine/component_registry.h"
#include "engine/resources.h"
#include "engine/type_name.h"

namespace SVGDPR {

void GDPRInterface::RegisterComponentType() {
    Engine::ComponentRegistry::Register<GDPRInterface>(
        Engine::TypeName<GDPRInterface>(),
        [](GDPRInterface& target, const nlohmann::json& fields, const Engine::PrefabContext&) {
            // A missing or damaged asset logs its error and leaves the reference none.
            if (const auto it = fields.find("gdprData"); it != fields.end() && it->is_string())
                target.m_gdprData = GDPRData::Load(it->get<std::string>());
            // A field that is absent or not a text is passed over, leaving the template as it was.
            if (const auto it = fields.find("templateGDPR"); it != fields.end() && it->is_string())
                target.m_templateGDPR = Engine::Resources::LoadPrefab(it->get<std::string>());
            target.m_projectOverrideGDPRShow = fields.value("projectOverrideGDPRShow", false);
        });
    // Registered here too, so that one call covers both types.
    PopUpGDPR::RegisterComponentType();
}

}  // namespace SVGDPR
