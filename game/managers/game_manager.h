#pragma once
// GameManager: the game scene's hub object. It keeps the registry of living
// enemies and answers the combat handler's lock-on query, holds the
// registered burglar, its camera rig and the stage treasure, pulses the
// scene's ambient light while the burglar is caught, places the police
// figures around a caught burglar, measures the stage time and hides the
// control hint once the burglar has walked far enough. When it initialises it
// hands the screen stack its root canvas; when it starts it configures the
// game's upgrades (through game/upgrades/upgrade_setup.h).
//
// Lifetime rule: the burglar, the rig, the treasure, the enemies, the canvas
// and the placed police figures are scene objects held through handles; each
// reads as none once it is gone, and a destroyed enemy counts no more.
// Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/events/event_subscription.h"
#include "core/utils/mono_singleton.h"
#include "engine/color.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/prefab.h"
#include "engine/ref.h"
#include "engine/render/material.h"
#include "engine/ui/canvas.h"
#include "game/enemies/enemy.h"
#include "game/enemies/enemy_registry.h"
#include "game/loot/treasure_base.h"
#include "game/player/player.h"
#include "game/player/player_follower.h"

class GameManager : public SVCore::Utils::MonoSingleton<GameManager>, public IEnemyRegistry {
public:
    // Distance of a police figure from the burglar, and the radius that must be free around it.
    static constexpr float GUARD_SPAWN_DISTANCE = 20.0f;
    static constexpr float GUARD_SPAWN_SPHERE_RADIUS = 20.0f;
    // The caught light pulse: s = (sin(t x PULSE_SPEED) + 1) x SINE_OFFSET.
    static constexpr float PULSE_SPEED = 5.0f;
    static constexpr float SINE_OFFSET = 0.5f;

    // Scene fields.
    void SetCanvas(Engine::Canvas* canvas) { m_canvas = canvas; }
    void SetPlayerFollower(PlayerFollower* follower) { m_playerFollower = follower; }
    void SetFovConeMaterial(std::shared_ptr<Engine::Material> material) { m_fovConeMaterial = std::move(material); }
    void SetPropCopsTemplate(std::shared_ptr<const Engine::Prefab> figures) { m_propCopsTemplate = std::move(figures); }
    void SetCaughtAmbientColors(const Engine::Color& sky, const Engine::Color& equator) {
        m_caughtAmbientSkyColor = sky;
        m_caughtAmbientEquatorColor = equator;
    }
    Engine::Canvas* GetCanvas() const { return m_canvas.Get(); }
    PlayerFollower* GetPlayerFollower() const { return m_playerFollower.Get(); }
    bool HasPropCopsTemplate() const { return m_propCopsTemplate != nullptr; }
    Engine::Color CaughtAmbientSkyColor() const { return m_caughtAmbientSkyColor; }
    Engine::Color CaughtAmbientEquatorColor() const { return m_caughtAmbientEquatorColor; }

    // True until the first stage has been generated.
    bool FirstBoot() const { return m_firstBoot; }
    void SetFirstBoot(bool firstBoot) { m_firstBoot = firstBoot; }

    // Keeps the burglar, hands it to the camera rig and answers the rig (none without one).
    PlayerFollower* RegisterPlayerToFollower(Player* player);
    Player* GetPlayer() const { return m_player.Get(); }
    void RegisterLevelTreasure(TreasureBase* treasureBase) { m_levelTreasure = treasureBase; }
    TreasureBase* GetLevelTreasure() const { return m_levelTreasure.Get(); }
    // The material of the enemies' vision cones; none when the scene sets none.
    const std::shared_ptr<Engine::Material>& GetFovConeMaterial() const { return m_fovConeMaterial; }

    // Appends the enemy unless it is listed already.
    void RegisterEnemy(Enemy* enemy) override;
    // Takes the enemy off the list when listed, and raises EnemyKilled in every case.
    void UnregisterEnemy(Enemy* enemy) override;
    // Listed enemies that still exist.
    int GetAliveEnemyCount() const;
    // The lock-on query: the nearest listed enemy whose own lock-on radius
    // reaches the position (strictly), the earlier listed on a tie; none when
    // no enemy qualifies.
    Enemy* TryGetEnemyInRange(const Engine::Vector3& toPosition) const;
    // Places the police figures behind, to the left of or to the right of the
    // burglar, the first of those directions that is free, and answers it; the
    // burglar's forward when none is free or there is no figure template.
    Engine::Vector3 TrySpawnPropCops(const Engine::Transform* playerTransform);
    // Police figures placed for the current catch, in placement order.
    std::vector<Engine::GameObject*> CaughtCops() const;

    // Milliseconds since the current stage was generated.
    int64_t GetLevelTime() const;
    // The registered burglar's walked distance from the stage start; 0 without a burglar.
    float PlayerDistanceFromStart() const;
    // The caught light pulse runs.
    bool IsPulsing() const { return m_startPulse; }
    // The control-hint distance is still being watched.
    bool IsWatchingPlayerDistance() const { return m_calcPlayerDist; }

protected:
    void Init() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void InstallPlayerHub();
    void HandleLevelGeneratedEvent();
    void HandlePlayerCaughtEvent(const std::string& caughtBy);
    void HandlePlayerBribed();
    void RestoreDefaultAmbient();
    void RemovePropCops();
    void UpdateLightPulse();
    void UpdateControlHint();

    Engine::Ref<Engine::Canvas> m_canvas;
    Engine::Ref<PlayerFollower> m_playerFollower;
    std::shared_ptr<Engine::Material> m_fovConeMaterial;
    std::shared_ptr<const Engine::Prefab> m_propCopsTemplate;
    Engine::Color m_caughtAmbientSkyColor = Engine::Color::Black();
    Engine::Color m_caughtAmbientEquatorColor = Engine::Color::Black();
    Engine::Color m_defaultAmbientSkyColor;
    Engine::Color m_defaultAmbientEquatorColor;
    std::vector<Engine::Ref<Enemy>> m_enemies;
    Engine::Ref<Player> m_player;
    Engine::Ref<TreasureBase> m_levelTreasure;
    float m_startTime = 0.0f;
    bool m_startPulse = false;
    bool m_firstBoot = true;
    int64_t m_startStageTime = 0;
    bool m_calcPlayerDist = false;
    std::vector<Engine::Ref<Engine::GameObject>> m_caughtCops;
    // The missing figure template has been reported (once per manager).
    bool m_missingTemplateLogged = false;
    SVCore::Events::EventSubscription m_onLevelGenerated;
    SVCore::Events::EventSubscription m_onPlayerCaught;
    SVCore::Events::EventSubscription m_onPlayerBribed;
};
