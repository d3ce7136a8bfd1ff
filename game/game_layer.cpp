#include "game/game_layer.h"

#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/component_registry.h"
#include "engine/physics/project_layers.h"
#include "engine/render/material.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "game/enemies/enemy.h"
#include "game/events/gameplay_events.h"
#include "game/loot/treasure_base.h"
#include "game/managers/game_manager.h"
#include "game/managers/time_stopper.h"
#include "game/level/level_data_manager.h"
#include "game/level/level_manager.h"
#include "game/level/player_spawn.h"
#include "game/no_screens_stand_in.h"
#include "game/player/player.h"
#include "game/player/player_follower.h"
#include "template/template_component_types.h"
#include "template/upgrades/upgrade_button.h"

namespace {

using json = nlohmann::json;

// The scene's fields of the game manager. A police-figure template that is not
// packaged is left out: the manager reports it at the first catch and places none.
void ReadGameManager(GameManager& m, const json& f, const Engine::PrefabContext& ctx) {
    if (f.contains("canvas")) m.SetCanvas(ctx.ResolveComponent<Engine::Canvas>(f["canvas"]));
    if (f.contains("playerFollower")) m.SetPlayerFollower(ctx.ResolveComponent<PlayerFollower>(f["playerFollower"]));
    if (f.contains("fovConeMaterial") && !f["fovConeMaterial"].is_null())
        m.SetFovConeMaterial(Engine::Material::FromJson(f["fovConeMaterial"]));
    if (f.contains("propCopsTemplate") && f["propCopsTemplate"].is_string()) {
        const std::string path = f["propCopsTemplate"].get<std::string>();
        m.SetPropCopsTemplate(Engine::Resources::LoadPrefab(path));
    }
    const auto color = [&f](const char* key, const Engine::Color& fallback) {
        return f.contains(key) ? Engine::Material::ColorFromJson(f[key], key) : fallback;
    };
    m.SetCaughtAmbientColors(color("caughtAmbientSkyColor", m.CaughtAmbientSkyColor()),
                             color("caughtAmbientEquatorColor", m.CaughtAmbientEquatorColor()));
}

// The first cut of the enemy's scene fields: its perception record and whether it is a takedown target.
void ReadEnemy(Enemy& e, const json& f, const Engine::PrefabContext&) {
    if (f.contains("enemyData")) {
        const json& d = f["enemyData"];
        EnemyData data = e.GetEnemyData();
        data.enemyDetectionFOV = d.value("enemyDetectionFOV", data.enemyDetectionFOV);
        data.enemyDetectionRange = d.value("enemyDetectionRange", data.enemyDetectionRange);
        data.enemyDetectionTimeMs = d.value("enemyDetectionTimeMs", data.enemyDetectionTimeMs);
        data.enemyLockOnRadius = d.value("enemyLockOnRadius", data.enemyLockOnRadius);
        e.SetEnemyData(data);
    }
    e.SetHasToBeKilled(f.value("hasToBeKilled", e.HasToBeKilled()));
}

}  // namespace

void GameLayer::Install() {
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
    ComponentRegistry::Register<GameManager>(Engine::TypeName<GameManager>(), &ReadGameManager);
    ComponentRegistry::Register<PlayerFollower>(Engine::TypeName<PlayerFollower>());
    ComponentRegistry::Register<TimeStopper>(Engine::TypeName<TimeStopper>());
    ComponentRegistry::Register<Enemy>(Engine::TypeName<Enemy>(), &ReadEnemy);
    ComponentRegistry::Register<TreasureBase>(Engine::TypeName<TreasureBase>());
    ComponentRegistry::Register<LevelDataManager>(Engine::TypeName<LevelDataManager>());
    ComponentRegistry::Register<NoScreensStandIn>(
        Engine::TypeName<NoScreensStandIn>(), [](NoScreensStandIn& s, const json& f, const PrefabContext& ctx) {
            if (f.contains("playButton")) s.SetPlayButton(ctx.ResolveComponent<Engine::Button>(f["playButton"]));
            if (f.contains("collectButton"))
                s.SetCollectButton(ctx.ResolveComponent<Engine::Button>(f["collectButton"]));
        });
}
