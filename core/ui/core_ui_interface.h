#pragma once
// The first scene's configuration of the core user interface: the templates
// of the debug menu (nothing creates it), the information and the
// force-connection pop-ups, and the core canvas, all set in the scene.

#include <memory>

#include "core/ui/core_ui.h"
#include "engine/component.h"

namespace SVCore::UI {

class CoreUIInterface : public Engine::Component, public CoreUI::IDelegate {
public:
    std::shared_ptr<const Engine::Prefab> GetInfoPopUp() override { return m_infoPopUp; }
    std::shared_ptr<const Engine::Prefab> GetForceConnectionPopUp() override { return m_forceConnectionPopUp; }
    Engine::Canvas* GetCanvas() override { return m_canvas.Get(); }
    std::shared_ptr<const Engine::Prefab> GetDebugMenu() const { return m_debugMenu; }

    void SetDebugMenu(std::shared_ptr<const Engine::Prefab> p) { m_debugMenu = std::move(p); }
    void SetInfoPopUp(std::shared_ptr<const Engine::Prefab> p) { m_infoPopUp = std::move(p); }
    void SetForceConnectionPopUp(std::shared_ptr<const Engine::Prefab> p) { m_forceConnectionPopUp = std::move(p); }
    // A handle: the canvas is a scene object the engine may destroy first.
    void SetCanvas(Engine::Canvas* canvas) { m_canvas = canvas; }

private:
    std::shared_ptr<const Engine::Prefab> m_debugMenu;
    std::shared_ptr<const Engine::Prefab> m_infoPopUp;
    std::shared_ptr<const Engine::Prefab> m_forceConnectionPopUp;
    Engine::Ref<Engine::Canvas> m_canvas;
};

}  // namespace SVCore::UI
