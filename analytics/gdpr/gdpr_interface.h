#pragma once
// The consent module's configuration on the boot scene: the consent data asset
// (field "gdprData", a resource path such as "Configs/GDPRData"), the pop-up
// template (field "templateGDPR", a prefab path) and whether the game decides
// itself when the pop-up is tried (field "projectOverrideGDPRShow"). The
// start-up sequence hands it, present or not, to GDPRManager::Initialise.

#include <memory>

#include "analytics/gdpr/gdpr_data.h"
#include "analytics/gdpr/gdpr_manager.h"
#include "engine/component.h"
#include "engine/prefab.h"

namespace SVGDPR {

class GDPRInterface : public Engine::Component, public GDPRManager::IDelegate {
public:
    std::shared_ptr<const GDPRData> GetGDPRData() override { return m_gdprData; }
    std::shared_ptr<const Engine::Prefab> GetGDPRPopUpTemplate() override { return m_templateGDPR; }
    bool ProjectOverrideGDPRShow() override { return m_projectOverrideGDPRShow; }

    void SetGDPRData(std::shared_ptr<const GDPRData> data) { m_gdprData = std::move(data); }
    void SetTemplateGDPR(std::shared_ptr<const Engine::Prefab> popUpTemplate) { m_templateGDPR = std::move(popUpTemplate); }
    void SetProjectOverrideGDPRShow(bool value) { m_projectOverrideGDPRShow = value; }

    // Registers "SVGDPR.GDPRInterface" and "SVGDPR.PopUpGDPR" with the engine. Safe to call again.
    static void RegisterComponentType();

private:
    std::shared_ptr<const GDPRData> m_gdprData;
    std::shared_ptr<const Engine::Prefab> m_templateGDPR;
    bool m_projectOverrideGDPRShow = false;
};

}  // namespace SVGDPR
