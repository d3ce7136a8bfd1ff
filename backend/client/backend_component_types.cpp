/*
 * Maps each back-end component's type name to a function that fills an instance from its JSON
 * fields.
 */
#include "backend/client/backend_component_types.h"

#include "backend/client/game_server_interface.h"
#include "backend/client/popup_force_upgrade.h"
#include "backend/client/server_interface.h"
#include "engine/component_registry.h"

namespace SVServer {

void RegisterBackendComponentTypes() {
    using Engine::ComponentRegistry;
    ComponentRegistry::Register<ServerInterface>(Engine::TypeName<ServerInterface>(), &ServerInterface::ReadFields);
    // The derived type adds no fields of its own, so its reader hands the target to the base
    // reader.
    ComponentRegistry::Register<GameServerInterface>(
        Engine::TypeName<GameServerInterface>(),
        [](GameServerInterface& target, const nlohmann::json& fields, const Engine::PrefabContext& ctx) {
            ServerInterface::ReadFields(target, fields, ctx);
        });
    // A handler name in the fields must match an entry of BUTTON_HANDLERS to connect a button.
    ComponentRegistry::Register<UI::PopupForceUpgrade>(
        Engine::TypeName<UI::PopupForceUpgrade>(),
        [](UI::PopupForceUpgrade& popUp, const nlohmann::json& fields, const Engine::PrefabContext& ctx) {
            popUp.GetButtons().BindFields(popUp, UI::PopupForceUpgrade::BUTTON_HANDLERS, fields, ctx);
        });
}

}  // namespace SVServer
