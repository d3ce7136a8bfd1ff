#include "core/core_component_types.h"

#include "core/bootstrap.h"
#include "core/save_data/project_save_data_interface.h"
#include "engine/component_registry.h"

namespace SVCore {

void RegisterCoreComponentTypes() {
    Bootstrap::RegisterComponentType();
    Engine::ComponentRegistry::Register<ProjectSaveDataInterface>("ProjectSaveDataInterface");
}

}  // namespace SVCore
