#include "game/game_layer.h"

#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/component_registry.h"
#include "engine/physics/project_layers.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "game/events/gameplay_events.h"
#include "game/managers/game_manager.h"
#include "game/level/level_data_manager.h"
#include "game/level/level_manager.h"
#include "game/level/player_spawn.h"
#include "game/no_screens_stand_in.h"
#include "game/player/player.h"
#include "template/template_component_types.h"
#include "template/upgrades/upgrade_button.h"

void GameLayer::Install() {
    using json = nlohmann::json;
    using Engine::ComponentRegistry;
    using Engine::PrefabContext;
    Engine::ProjectLayers::Load();
    SVGameplay::RegisterTemplateComponentTypes();
    UpgradeButton::SetGameStartedEvent(&GameplayEvents::GameStarted);
    ComponentRegistry::Register<LevelManager>(
        Engine::TypeName<LevelManager>(), [](LevelManager& m, const json& f, const PrefabContext&) {
            if (!f.contains("playerTemplate") || f["playerTemplate"].is_null()) return;
            const std::string path = f["playerTemplate"].get<std::string>();
            auto prefab = Engine::Resources::LoadPrefab(path);
            if (!prefab) throw std::runtime_error("playerTemplate: no prefab at '" + path + "'");
            m.SetPlayerTemplate(std::move(prefab));
        });
    ComponentRegistry::Register<PlayerSpawn>(Engine::TypeName<PlayerSpawn>());
    ComponentRegistry::Register<Player>(Engine::TypeName<Player>());
    ComponentRegistry::Register<GameManager>(Engine::TypeName<GameManager>());
    ComponentRegistry::Register<LevelDataManager>(Engine::TypeName<LevelDataManager>());
    ComponentRegistry::Register<NoScreensStandIn>(
        Engine::TypeName<NoScreensStandIn>(), [](NoScreensStandIn& s, const json& f, const PrefabContext& ctx) {
            if (f.contains("playButton")) s.SetPlayButton(ctx.ResolveComponent<Engine::Button>(f["playButton"]));
            if (f.contains("collectButton"))
                s.SetCollectButton(ctx.ResolveComponent<Engine::Button>(f["collectButton"]));
        });
}
