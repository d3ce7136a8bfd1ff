#include "tests/support/core_canvas.h"

#include "core/facade/kestrun.h"
#include "engine/game_object.h"
#include "engine/runtime.h"

namespace TestSupport {

namespace {

class CanvasDelegate : public Engine::Component, public SVCore::UI::CoreUI::IDelegate {
public:
    Engine::Canvas* GetCanvas() override { return GetGameObject()->GetComponent<Engine::Canvas>(); }
};

}  // namespace

CoreCanvas::CoreCanvas() {
    Engine::GameObject* go = Engine::GameObject::Create("CoreCanvas");
    Engine::DontDestroyOnLoad(go);  // as the game's core canvas, it outlives scene loads
    m_canvas = go->AddComponent<Engine::Canvas>();
    m_coreUI.SetDelegate(go->AddComponent<CanvasDelegate>());
    SVCore::Kestrun::InitialiseCoreKestrun(nullptr, nullptr, {}, &m_coreUI);
}

}  // namespace TestSupport
