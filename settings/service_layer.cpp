#include "settings/service_layer.h"

#include "backend/client/backend_component_types.h"
#include "backend/client/server.h"
#include "backend/client/server_module.h"
#include "core/core_component_types.h"
#include "engine/animation/animation_component_types.h"
#include "engine/physics/physics_component_types.h"
#include "engine/render/render_component_types.h"
#include "engine/ui/ui_component_types.h"
#include "settings/document/game_settings.h"
#include "settings/manager/game_settings_interface.h"
#include "settings/manager/game_settings_manager.h"

namespace SVGameSettings {

void ServiceLayer::Install() {
    Engine::RegisterPhysicsComponentTypes();
    Engine::RegisterUiComponentTypes();
    Engine::RegisterAnimationComponentTypes();
    Engine::RegisterRenderComponentTypes();
    SVCore::RegisterCoreComponentTypes();
    SVServer::RegisterBackendComponentTypes();
    SVServer::ServerModule::InstallInBootstrap();
    // The back-end client files settings documents as records of type "game".
    SVServer::Server::Server::AddFrameworkTypeRegistration(&GameSettings::GameSettings::RegisterType);
    // The settings manager starts from the packaged default document and
    // feeds the core's settings readers and the force-upgrade pop-up.
    Interface::GameSettingsInterface::RegisterComponentType();
    GameSettings::GameSettingsManager::InstallInBootstrap();
}

}  // namespace SVGameSettings
