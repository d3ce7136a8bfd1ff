/*
 * Sets up a core UI on a persistent canvas and registers it with the facade.
 */
#include "tests/support/core_canvas.h"

#include "core/facade/kestrun.h"
#include "core/ui/core_ui_interface.h"
#include "engine/game_object.h"
#include "engine/runtime.h"

namespace TestSupport {

CoreCanvas::CoreCanvas() {
    Engine::GameObject* go = Engine::GameObject::Create("CoreCanvas");
    Engine::DontDestroyOnLoad(go);  // as the game's core canvas, it outlives scene loads
    m_canvas = go->AddComponent<Engine::Canvas>();
    auto* coreUIInterface = go->AddComponent<SVCore::UI::CoreUIInterface>();
    coreUIInterface->SetCanvas(m_canvas);
    // The delegate already has its canvas when the core UI receives it.
    m_coreUI.Initialise(coreUIInterface);
    // The facade is given the address of a member, so this object must stay alive while the facade
    // uses it.
    SVCore::Kestrun::InitialiseCoreKestrun(nullptr, nullptr, {}, &m_coreUI);
}

}  // namespace TestSupport
