/*
 * Connects the game's component types to the engine's component registry, so that scene and prefab
 * data can create them by name. Install is the entry point: it loads the project layers, registers
 * the template's types, hands over the game-started event and then registers the game's own types.
 * A type with scene fields is registered with a reader, which receives the component, its JSON
 * fields and a context that resolves references to other objects. Readers pass what they find to
 * the component's setters and keep no state of their own. Some leave a setter uncalled when a key
 * is absent, others always call it with a fallback, so an absent key does not mean the same
 * everywhere.
 */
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
#include "core/ui/ui_animator.h"
#include "engine/physics/layers.h"
#include "engine/ui/rect_transform.h"
#include "game/camera/ui_camera_controller.h"
#include "game/input/infinity_controls.h"
#include "game/input/swipe_detector.h"
#include "game/player/head_bobber.h"
#include "game/player/on_screen_joystick.h"
#include "game/player/player.h"
#include "game/player/player_combat_handler.h"
#include "game/player/player_controller.h"
#include "game/player/player_follower.h"
#include "template/template_component_types.h"
#include "template/upgrades/upgrade_button.h"

namespace {

using json = nlohmann::json;

Engine::Vector3 Vec3Field(const json& f, const char* key, const Engine::Vector3& fallback) {
    if (!f.contains(key)) return fallback;
    const json& v = f[key];
    // A wrong shape throws instead of using the fallback, so a malformed vector stops the load;
    // only an absent key is allowed to default.
    if (!v.is_array() || v.size() != 3) throw std::runtime_error(std::string(key) + " must be [x, y, z]");
    return Engine::Vector3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
}

// A layer mask as a list of layer names (unknown names add nothing) or a number.
int32_t MaskField(const json& f, const char* key, int32_t fallback) {
    if (!f.contains(key)) return fallback;
    const json& v = f[key];
    // A number is taken as the bit pattern itself, so -1 selects all 32 layers.
    if (v.is_number_integer()) return v.get<int32_t>();
    uint32_t mask = 0;
    // Names on layers 0 and 5 give 1 + 32 = 33; an empty list gives 0, which selects no layer.
    for (const json& name : v) {
        const int layer = Engine::LayerMask::NameToLayer(name.get<std::string>());
        // The negative index of an unknown name must be skipped before the shift, which would be
        // undefined for it. The unsigned 1 keeps layer 31 valid too.
        if (layer >= 0) mask |= 1u << layer;
    }
    return static_cast<int32_t>(mask);
}

void RegisterPlayerTypes() {
    using Engine::ComponentRegistry;
    using Engine::PrefabContext;
    ComponentRegistry::Register<Player>(Engine::TypeName<Player>(), [](Player& p, const json& f, const PrefabContext& ctx) {
        // An absent key leaves the player's slot as it was, since the setter is not called at all.
        if (f.contains("uiAnimator"))
            p.SetUIAnimator(ctx.ResolveComponent<SVUserInterface::UIAnimator>(f["uiAnimator"]));
        if (f.contains("combatHandler"))
            p.SetCombatHandlerSlot(ctx.ResolveComponent<PlayerCombatHandler>(f["combatHandler"]));
        // The object is checked before use because its transform is taken here, while the
        // references above are handed on just as they resolve.
        if (f.contains("spine"))
            if (Engine::GameObject* spine = ctx.ResolveObject(f["spine"])) p.SetSpine(spine->GetTransform());
    });
    // Registered without a reader, so no scene fields are applied to these two types.
    ComponentRegistry::Register<PlayerController>(Engine::TypeName<PlayerController>());
    ComponentRegistry::Register<PlayerCombatHandler>(Engine::TypeName<PlayerCombatHandler>());
    ComponentRegistry::Register<PlayerFollower>(
        Engine::TypeName<PlayerFollower>(), [](PlayerFollower& r, const json& f, const PrefabContext& ctx) {
            if (f.contains("headBobber")) r.SetHeadBobber(ctx.ResolveComponent<HeadBobber>(f["headBobber"]));
            if (f.contains("offset")) r.SetOffset(Engine::Vector2(f["offset"][0].get<float>(), f["offset"][1].get<float>()));
            // From here on the setters run whether or not the keys exist, so an absent key
            // replaces the component's own value with the fallback written here. A key of the
            // wrong type makes the JSON library throw.
            r.SetSmoothFactors(f.value("posSmoothFactor", 0.5f), f.value("stopedSmoothFactor", 0.5f),
                               f.value("rotSmoothFactor", 0.5f), f.value("lockedRotSmoothFactor", 0.5f));
            r.SetStartScreenOffset(Vec3Field(f, "startScreenOffset", Engine::Vector3(0.0f)));
            // The fallback of -1 has every bit set, so a scene that names no mask gets all layers.
            r.SetLayerMasks(MaskField(f, "startScreenLayerMask", -1), MaskField(f, "inGameLayerMask", -1));
            r.SetVaultOffsets(Vec3Field(f, "vaultOffset", Engine::Vector3(0.0f)),
                              Vec3Field(f, "vaultForwardLookOffset", Engine::Vector3(0.0f)));
            r.SetZRotOffset(f.value("zRotOffset", 0.0f));
        });
    ComponentRegistry::Register<HeadBobber>(Engine::TypeName<HeadBobber>(),
                                            [](HeadBobber& b, const json& f, const PrefabContext&) {
                                                b.SetMidPoint(f.value("midPoint", 0.0f));
                                                // Each value defaults separately: a scene giving
                                                // only a bobbingSpeed of 0.2 gets 0.2 with an amount
                                                // of 0.3.
                                                b.SetBobbing(f.value("bobbingSpeed", 0.28f), f.value("bobbingAmount", 0.3f));
                                            });
    ComponentRegistry::Register<OnScreenJoystick>(
        Engine::TypeName<OnScreenJoystick>(), [](OnScreenJoystick& j, const json& f, const PrefabContext& ctx) {
            // SetParts takes everything in one call, so a part the scene does not name is passed
            // as null and an absent strength as 0.
            j.SetParts(f.contains("background") ? ctx.ResolveComponent<Engine::RectTransform>(f["background"]) : nullptr,
                       f.contains("knob") ? ctx.ResolveComponent<Engine::RectTransform>(f["knob"]) : nullptr,
                       f.value("strength", 0.0f));
        });
    ComponentRegistry::Register<UICameraController>(Engine::TypeName<UICameraController>());
    ComponentRegistry::Register<InfinityControls>(Engine::TypeName<InfinityControls>());
    ComponentRegistry::Register<SwipeDetector>(Engine::TypeName<SwipeDetector>());
}

// The scene's fields of the game manager. A police-figure template that is not
// packaged is left out: the manager reports it at the first catch and places none.
void ReadGameManager(GameManager& m, const json& f, const Engine::PrefabContext& ctx) {
    if (f.contains("canvas")) m.SetCanvas(ctx.ResolveComponent<Engine::Canvas>(f["canvas"]));
    if (f.contains("playerFollower")) m.SetPlayerFollower(ctx.ResolveComponent<PlayerFollower>(f["playerFollower"]));
    // An explicit null counts as absent, so the manager's current material stays and FromJson
    // never sees a null.
    if (f.contains("fovConeMaterial") && !f["fovConeMaterial"].is_null())
        m.SetFovConeMaterial(Engine::Material::FromJson(f["fovConeMaterial"]));
    // Anything but a string is passed over without an error, unlike the player template in
    // Install, whose missing prefab throws.
    if (f.contains("propCopsTemplate") && f["propCopsTemplate"].is_string()) {
        const std::string path = f["propCopsTemplate"].get<std::string>();
        m.SetPropCopsTemplate(Engine::Resources::LoadPrefab(path));
    }
    // The fallbacks are the manager's current colours. The setter takes the whole set at once, so
    // an absent key writes the existing colour back unchanged.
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
        // Starts from a copy of the enemy's record and uses its values as fallbacks, so a scene
        // that gives only the range keeps the other three. The copy has to be set back, since
        // changing it does not touch the enemy.
        EnemyData data = e.GetEnemyData();
        data.enemyDetectionFOV = d.value("enemyDetectionFOV", data.enemyDetectionFOV);
        data.enemyDetectionRange = d.value("enemyDetectionRange", data.enemyDetectionRange);
        data.enemyDetectionTimeMs = d.value("enemyDetectionTimeMs", data.enemyDetectionTimeMs);
        data.enemyLockOnRadius = d.value("enemyLockOnRadius", data.enemyLockOnRadius);
        e.SetEnemyData(data);
    }
    // Enemy::Start reads this flag to decide whether to register as a takedown target, so a value
    // set after the start no longer changes that.
    e.SetHasToBeKilled(f.value("hasToBeKilled", e.HasToBeKilled()));
}

}  // namespace

void GameLayer::Install() {
    using Engine::ComponentRegistry;
    using Engine::PrefabContext;
    // Comes before any reader is registered, so the layer names that MaskField looks up are read
    // after this load.
    Engine::ProjectLayers::Load();
    SVGameplay::RegisterTemplateComponentTypes();
    // The button gets the event's address; the event is a static member, so the pointer stays
    // valid while the program runs.
    UpgradeButton::SetGameStartedEvent(&GameplayEvents::GameStarted);
    ComponentRegistry::Register<LevelManager>(
        Engine::TypeName<LevelManager>(), [](LevelManager& m, const json& f, const PrefabContext&) {
            // An absent or null template is accepted and leaves the manager's own unchanged; only
            // a path that leads to no prefab is an error.
            if (!f.contains("playerTemplate") || f["playerTemplate"].is_null()) return;
            const std::string path = f["playerTemplate"].get<std::string>();
            auto prefab = Engine::Resources::LoadPrefab(path);
            // Throwing with the path stops the load here, where the bad scene field is still
            // known, instead of handing a null prefab to the level manager.
            if (!prefab) throw std::runtime_error("playerTemplate: no prefab at '" + path + "'");
            m.SetPlayerTemplate(std::move(prefab));
        });
    ComponentRegistry::Register<PlayerSpawn>(Engine::TypeName<PlayerSpawn>());
    RegisterPlayerTypes();
    ComponentRegistry::Register<GameManager>(Engine::TypeName<GameManager>(), &ReadGameManager);
    ComponentRegistry::Register<TimeStopper>(Engine::TypeName<TimeStopper>());
    ComponentRegistry::Register<Enemy>(Engine::TypeName<Enemy>(), &ReadEnemy);
    ComponentRegistry::Register<TreasureBase>(Engine::TypeName<TreasureBase>());
    ComponentRegistry::Register<LevelDataManager>(Engine::TypeName<LevelDataManager>());
    ComponentRegistry::Register<NoScreensStandIn>(
        Engine::TypeName<NoScreensStandIn>(), [](NoScreensStandIn& s, const json& f, const PrefabContext& ctx) {
            // Each button is optional by itself, so a scene may wire one and leave the other
            // unset.
            if (f.contains("playButton")) s.SetPlayButton(ctx.ResolveComponent<Engine::Button>(f["playButton"]));
            if (f.contains("collectButton"))
                s.SetCollectButton(ctx.ResolveComponent<Engine::Button>(f["collectButton"]));
        });
}
