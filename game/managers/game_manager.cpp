/*
 * Runs the scene-wide state around a stage attempt: three gameplay events set flags for the light
 * pulse and the control-hint watch, and the per-frame update acts on those flags. A generated
 * stage resets the lot and restarts the stage clock, a catch only starts the pulse, and a bribe
 * undoes the catch while the clock keeps running. Init saves the scene's ambient colours, from
 * which each pulse frame and each restore start, so it has to come before any of these events.
 * Enemies, burglar and treasure are handed in from outside and kept as handles, which the queries
 * check before use.
 */
#include "game/managers/game_manager.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "core/ui/screens/screen_manager.h"
#include "engine/log.h"
#include "engine/physics/physics_world.h"
#include "engine/render/render_settings.h"
#include "engine/runtime.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "game/events/gameplay_events.h"
#include "game/player/player_hub.h"
#include "game/upgrades/upgrade_setup.h"
#include "platform/clock.h"
#include "settings/document/game_settings.h"
#include "settings/facade/stelvo.h"
#include "settings/sections/gameplay/gameplay_settings.h"

namespace {

// The distance after which the control hint goes; the section's default without the section.
int32_t HideControlHintAfterDistance() {
    using Gameplay = SVGameSettings::GameSettings::GameSettings::GameplaySettings;
    // Built once, because this function runs on every frame in which the hint is being watched.
    static const int32_t sectionDefault = Gameplay().hideControlFTUEAfterXDistance;
    // The settings are fetched anew on each call, and one local serves both the null checks and
    // the read.
    const auto settings = Stelvo::GetGameSettings();
    return settings && settings->gameplaySettings ? settings->gameplaySettings->hideControlFTUEAfterXDistance
                                                  : sectionDefault;
}

}  // namespace

// ---- life ----

void GameManager::Init() {
    // Saved before a pulse can touch them: colours read in the middle of a pulse would make a
    // tinted light the default.
    m_defaultAmbientSkyColor = Engine::RenderSettings::AmbientSkyColor();
    m_defaultAmbientEquatorColor = Engine::RenderSettings::AmbientEquatorColor();
    m_onLevelGenerated = SVCore::Events::EventSubscription(GameplayEvents::LevelGeneratedEvent, this,
                                                           &GameManager::HandleLevelGeneratedEvent);
    m_onPlayerCaught = SVCore::Events::EventSubscription(GameplayEvents::PlayerCaughtEvent, this,
                                                         &GameManager::HandlePlayerCaughtEvent);
    m_onPlayerBribed =
        SVCore::Events::EventSubscription(GameplayEvents::PlayerBribed, this, &GameManager::HandlePlayerBribed);
    // A manager made on demand has no canvas and leaves the stack's root canvas as it is.
    if (Engine::Canvas* canvas = m_canvas.Get())
        if (auto* screens = SVUserInterface::ScreenManager::Instance()) screens->SetRootCanvas(canvas);
    m_firstBoot = true;
    m_caughtCops.clear();
    EnemyRegistry::Install(this);
    InstallPlayerHub();
}

// The burglar and the rig ask for the rig and the treasure through the hub (player/player_hub.h).
void GameManager::InstallPlayerHub() {
    // The callbacks capture a handle instead of `this`, so if the hub calls them after the manager
    // is gone they answer null or nullopt.
    Engine::Ref<GameManager> self(this);
    PlayerHub::SetRegistrar([self](Player* player) -> PlayerFollower* {
        GameManager* game = self.Get();
        return game ? game->RegisterPlayerToFollower(player) : nullptr;
    });
    PlayerHub::SetTreasureQuery([self](const Engine::Vector3& playerPos) -> std::optional<PlayerHub::TreasureLook> {
        GameManager* game = self.Get();
        TreasureBase* treasure = game ? game->GetLevelTreasure() : nullptr;
        // The range test measures to the treasure's root, while the answer carries both the root's
        // position and that of the visible treasure, which can differ.
        if (!treasure || !treasure->CloseEnoughToLockOn(playerPos)) return std::nullopt;
        return PlayerHub::TreasureLook{treasure->GetTransform()->Position(), treasure->TreasurePos()};
    });
}

void GameManager::Start() {
    if (IUpgradeSetup* upgrades = UpgradeSetup::Get()) upgrades->Config();
}

void GameManager::OnDestroy() {
    m_onLevelGenerated.Reset();
    m_onPlayerCaught.Reset();
    m_onPlayerBribed.Reset();
    // This override replaces the singleton's own teardown, so the base version must be called
    // explicitly.
    MonoSingleton<GameManager>::OnDestroy();
}

void GameManager::Update() {
    if (m_startPulse) UpdateLightPulse();
    UpdateControlHint();
}

// ---- burglar, rig, treasure ----

PlayerFollower* GameManager::RegisterPlayerToFollower(Player* player) {
    // The burglar is kept even when there is no rig, since the walked distance and the control
    // hint depend on it alone.
    m_player = player;
    PlayerFollower* follower = m_playerFollower.Get();
    if (follower) follower->RegisterPlayer(player);
    return follower;
}

float GameManager::PlayerDistanceFromStart() const {
    const Player* player = m_player.Get();
    return player ? player->GetDistanceTravelled() : 0.0f;
}

// ---- enemies ----

void GameManager::RegisterEnemy(Enemy* enemy) {
    if (!enemy) return;
    // An enemy destroyed without being unregistered leaves an empty handle behind; sweeping here
    // keeps the list from growing.
    std::erase_if(m_enemies, [](const Engine::Ref<Enemy>& listed) { return !listed; });
    if (std::find(m_enemies.begin(), m_enemies.end(), enemy) == m_enemies.end()) m_enemies.emplace_back(enemy);
}

void GameManager::UnregisterEnemy(Enemy* enemy) {
    // The sweep runs before the event goes out, so a handler that asks for the alive count gets it
    // without this enemy. A null enemy removes only empty handles.
    std::erase_if(m_enemies, [enemy](const Engine::Ref<Enemy>& listed) { return !listed || listed == enemy; });
    GameplayEvents::SendEnemyKilled();
}

int GameManager::GetAliveEnemyCount() const {
    // The list's size will not do here, because empty handles stay in it until the next
    // registration or removal.
    return static_cast<int>(std::count_if(m_enemies.begin(), m_enemies.end(),
                                          [](const Engine::Ref<Enemy>& listed) { return static_cast<bool>(listed); }));
}

Enemy* GameManager::TryGetEnemyInRange(const Engine::Vector3& toPosition) const {
    Enemy* nearest = nullptr;
    float nearestSquared = 0.0f;
    for (const Engine::Ref<Enemy>& listed : m_enemies) {
        Enemy* enemy = listed.Get();
        if (!enemy) continue;
        const Engine::Vector3 offset = enemy->GetTransform()->Position() - toPosition;
        // Each enemy is judged by its own radius: one 6 units away with radius 5 is skipped, while
        // one 8 units away with radius 10 qualifies. The negated test also skips an enemy whose
        // distance is not a number.
        if (!(glm::length(offset) < enemy->GetEnemyData().enemyLockOnRadius)) continue;
        const float squared = glm::dot(offset, offset);
        // Squared distances rank the same as plain ones (3 and 4 become 9 and 16).
        if (!nearest || squared < nearestSquared) {
            nearest = enemy;
            nearestSquared = squared;
        }
    }
    return nearest;
}

// ---- police figures ----

Engine::Vector3 GameManager::TrySpawnPropCops(const Engine::Transform* playerTransform) {
    // Without a transform there is no facing to answer, so the world's forward stands in and
    // nothing is placed.
    if (!playerTransform) return Engine::Math::FORWARD;
    const Engine::Vector3 forward = playerTransform->Forward();
    if (!m_propCopsTemplate) {
        if (!m_missingTemplateLogged)
            Engine::Log::Error("GameManager: no police-figure template in the scene; no police figures are placed");
        m_missingTemplateLogged = true;
        return forward;
    }
    const Engine::Vector3 origin = playerTransform->Position();
    const Engine::Vector3 right = playerTransform->Right();
    // Straight ahead is never tried. With the burglar at (0, 1, 0) facing (0, 0, 1), the first
    // candidate point is (0, 1, -20).
    for (const Engine::Vector3& direction : {-forward, -right, right}) {
        // Anything hit within the spawn distance rules the direction out; otherwise the figures
        // could end up behind a wall.
        if (Engine::Physics::Raycast(origin, direction, GUARD_SPAWN_DISTANCE)) continue;
        const Engine::Vector3 point = origin + direction * GUARD_SPAWN_DISTANCE;
        // A cast of length 0: it starts inside whatever it could touch and so never hits.
        if (Engine::Physics::SphereCast(point, GUARD_SPAWN_SPHERE_RADIUS, direction, 0.0f)) continue;
        // The height comes from the burglar, not from the computed point, so a tilted burglar does
        // not lift or sink the figures. Looking along the negated direction turns them towards the
        // burglar.
        Engine::GameObject* figures =
            Engine::Instantiate(*m_propCopsTemplate, Engine::Vector3(point.x, origin.y, point.z),
                                Engine::Math::LookRotation(-direction));
        // Only figures that were really created are recorded for removal, but the direction is
        // answered either way.
        if (figures) m_caughtCops.emplace_back(figures);
        return direction;
    }
    return forward;
}

std::vector<Engine::GameObject*> GameManager::CaughtCops() const {
    std::vector<Engine::GameObject*> out;
    for (const auto& figures : m_caughtCops)
        if (Engine::GameObject* object = figures.Get()) out.push_back(object);
    return out;
}

void GameManager::RemovePropCops() {
    // Figures already gone are skipped, and the list is emptied afterwards, so a second call does
    // nothing.
    for (auto it = m_caughtCops.rbegin(); it != m_caughtCops.rend(); ++it)
        if (Engine::GameObject* figures = it->Get()) Engine::Destroy(figures);
    m_caughtCops.clear();
}

// ---- stage time, light pulse, control hint ----

int64_t GameManager::GetLevelTime() const { return Platform::Clock::NowMillis() - m_startStageTime; }

void GameManager::RestoreDefaultAmbient() {
    Engine::RenderSettings::SetAmbientSkyColor(m_defaultAmbientSkyColor);
    Engine::RenderSettings::SetAmbientEquatorColor(m_defaultAmbientEquatorColor);
}

void GameManager::UpdateLightPulse() {
    // Elapsed time follows the scaled clock, so the pulse holds still while the time scale is 0.
    const float elapsed = static_cast<float>(Engine::Time::ScaledTime()) - m_startTime;
    // Maps the sine's -1 to 1 onto a blend of 0 to 1. At elapsed 0 the blend is 0.5, so a catch
    // starts halfway to the caught colour; it peaks at 1 near elapsed 0.314 and repeats about
    // every 1.257.
    const float s = (std::sin(elapsed * PULSE_SPEED) + 1.0f) * SINE_OFFSET;
    // Blending starts from the saved defaults, not from the current light, so the colours do not
    // drift from frame to frame.
    Engine::RenderSettings::SetAmbientSkyColor(Engine::Color::Lerp(m_defaultAmbientSkyColor, m_caughtAmbientSkyColor, s));
    Engine::RenderSettings::SetAmbientEquatorColor(
        Engine::Color::Lerp(m_defaultAmbientEquatorColor, m_caughtAmbientEquatorColor, s));
}

void GameManager::UpdateControlHint() {
    const Player* player = m_player.Get();
    if (!player || !m_calcPlayerDist) return;
    // Both sides are widened to double because a float cannot hold every 32-bit integer exactly.
    // Reaching the limit exactly already hides the hint, and a limit of 0 hides it on the first
    // watched frame with a burglar.
    if (static_cast<double>(player->GetDistanceTravelled()) < static_cast<double>(HideControlHintAfterDistance()))
        return;
    // Lowering the flag makes the event go out once, until a new stage or a bribe raises the flag
    // again.
    m_calcPlayerDist = false;
    GameplayEvents::SendHideFTUE();
}

// ---- events ----

void GameManager::HandleLevelGeneratedEvent() {
    m_startStageTime = Platform::Clock::NowMillis();
    // Stopping the pulse alone would leave the last blended colour in the scene, so the defaults
    // are written back as well.
    RestoreDefaultAmbient();
    m_startPulse = false;
    m_calcPlayerDist = true;
    // The figures stand in the game scene, not in a stage piece: a new stage clears them.
    RemovePropCops();
}

void GameManager::HandlePlayerCaughtEvent(const std::string&) {
    // Restarts the pulse's phase, also on a repeated catch. The light itself changes only in the
    // next Update.
    m_startTime = static_cast<float>(Engine::Time::ScaledTime());
    m_startPulse = true;
}

// The stage clock is left alone, so the time spent caught counts towards the stage. The hint watch
// starts again, and a burglar already past the limit triggers the hide event on the next Update.
void GameManager::HandlePlayerBribed() {
    RestoreDefaultAmbient();
    m_startPulse = false;
    m_calcPlayerDist = true;
    RemovePropCops();
}
