#include "core/core_component_types.h"

#include "core/bootstrap.h"
#include "core/debugging/debug_menu.h"
#include "core/input/core_input_interface.h"
#include "core/save_data/project_save_data_interface.h"
#include "engine/component_registry.h"

namespace SVCore {

void RegisterCoreComponentTypes() {
    Bootstrap::RegisterComponentType();
    Engine::ComponentRegistry::Register<ProjectSaveDataInterface>("ProjectSaveDataInterface");
    Engine::ComponentRegistry::Register<SVDebug::DebugMenu::DebugMenu>();
    Engine::ComponentRegistry::Register<Input::CoreInputInterface>(
        Engine::TypeName<Input::CoreInputInterface>(),
        [](Input::CoreInputInterface& c, const nlohmann::json& f, const Engine::PrefabContext&) {
            c.SetMaxFingerCount(f.value("maxFingerCount", c.GetMaxFingerCount()));
            c.SetStopInputDuringAds(f.value("stopInputDuringAds", c.GetStopInputDuringAds()));
            c.SetPopUpsToStopInput(f.value("popUpsToStopInput", c.GetPopUpsToStopInput()));
        });
}

}  // namespace SVCore
