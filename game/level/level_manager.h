#pragma once
// LevelManager: turns the back end's ordered level list into worlds of
// stages, decides which stage is current, loads it as a level piece chained
// after the previous one, spawns the burglar into it and runs the stage's
// life: start, treasure taken (the next stage is pre-generated behind the
// current one), complete, failed and retried.
//
// A world is the run of records up to and including an "endstage" record;
// the saved level counter of the progress manager is the world number, its
// stage counter the stage within the world. A retry is a load that repeats
// the world number and stage index of the load before it: it starts at once,
// without the start screen. Choosing a stage never saves; only loading one
// past its world's end moves the saved progress to stage 0 of the next world.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backend/levels/level_server.h"
#include "core/events/event_subscription.h"
#include "core/utils/mono_singleton.h"
#include "engine/prefab.h"
#include "engine/ref.h"
#include "game/level/world_data.h"
#include "game/player/player.h"
#include "template/level/chunk.h"

class PlayerSpawn;

class LevelManager : public SVCore::Utils::MonoSingleton<LevelManager>, public GameRequests::LevelServer::IDelegate {
public:
    using Level = GameRequests::Level;
    static constexpr const char* LEVEL_TYPE_DEFAULT = "default";
    static constexpr const char* LEVEL_TYPE_ENDSTAGE = "endstage";
    static constexpr float LEVEL_OFFSET_Y = 0.01f;
    // Saved counters of completed stages (absent reads as 1 here) and of those after a speed upgrade.
    static constexpr const char* COMPLETED_STAGE_COUNT = "completed_stage_count";
    static constexpr const char* COMPLETED_STAGE_COUNT_POST_SPEED_UPGRADE = "completed_stage_count_post_speed_upgrade";
    // The interstitial's location after a failed stage without a taser offer.
    static constexpr const char* LEVEL_FAIL_LOCATION = "level_failed";

    LevelManager();
    ~LevelManager() override;

    void SetPlayerTemplate(std::shared_ptr<const Engine::Prefab> playerTemplate) {
        m_playerTemplate = std::move(playerTemplate);
    }

    // The level list's answers (cached and fresh alike) and its failure (nothing changes).
    void GetLevelsSuccess(const std::vector<std::shared_ptr<Level>>& levels) override;
    void GetLevelsFail(const SVCore::Utils::JsonTable& error) override;
    void HandleNewPlayer();

    static int32_t CurrentWorld();
    static int32_t CurrentStage();
    const std::vector<WorldData>& Worlds() const { return m_worlds; }
    // The scene names of each world's stages, in order.
    std::vector<std::vector<std::string>> WorldSceneNames() const;
    // The world played for a world number (the saved one when negative); none while there are no worlds.
    const WorldData* GetCurrentWorld(int overrideIndex = -1) const;
    const WorldData* GetWorldData(int overrideIndex = -1) const { return GetCurrentWorld(overrideIndex); }
    int NumStagesInCurrentLevel(int overrideIndex = -1) const;
    // The record of a stage of the current world; past its end, stage 0 of the next world. None without worlds.
    std::shared_ptr<Level> GetStage(int stage) const;
    std::shared_ptr<Level> GetCurrentStage() const { return GetStage(CurrentStage()); }
    std::string GetLevelName() const;
    std::string GetLevelTreasureID() const;
    bool IsEndStage() const;
    // The stage loaded last is its world's "endstage".
    bool HasLoadedEndStage() const;
    // The last load repeated the world number and stage index of the load before it.
    bool DidReset() const { return m_lastLoadRepeated; }
    int GetUnrolledStageNumber() const;
    PlayerSpawn* GetPlayerSpawnForLevel() const { return m_playerSpawnPoint.Get(); }
    void RegisterPlayerSpawnpoint(PlayerSpawn* playerSpawn);

    void LoadCurrentLevel(bool showStartScreen = true, bool sendLevelStartedEvent = true);
    void LoadNextStage();
    void StartStage();
    // True when the stage completed its world.
    bool StageComplete();
    void StageFailed();
    void ResetLevel();
    void ForceLoadLevel(int levelToLoad);

    // What was loaded last, for reports: world number, stage index and scene name ("" before a load).
    int LoadedWorld() const { return m_loadedWorld; }
    int LoadedStage() const { return m_loadedStage; }
    std::string LoadedSceneName() const;
    bool StageInWaiting() const { return m_stageInWaiting; }
    Player* ActivePlayer() const { return m_activePlayer.Get(); }
    SVGameplayDeprecated::Chunk* ActiveChunk() const { return m_activeChunk.Get(); }

protected:
    void Init() override;
    void Start() override;

private:
    using Callback = std::function<void()>;
    // False (and nothing loads) without a world.
    bool LoadStage(int stage, Callback loaded);
    void CleanAndLoadStage(int stage, Callback callback);
    void OnScenarioGenerated();
    void SpawnPlayer(SVGameplayDeprecated::Chunk* root);
    void TreasureTaken();
    // Runs `action` on this manager if it still exists when the callback comes.
    Callback WhileAlive(void (LevelManager::*action)());

    std::shared_ptr<const Engine::Prefab> m_playerTemplate;
    std::unique_ptr<GameRequests::LevelServer> m_recipeServer;
    // Handles to components of the stage scenes: none once their stage went.
    Engine::Ref<PlayerSpawn> m_playerSpawnPoint;
    Engine::Ref<Player> m_activePlayer;
    Engine::Ref<SVGameplayDeprecated::Chunk> m_activeChunk;
    std::vector<WorldData> m_worlds;
    int m_loadedStage = -1;
    int m_previousStage = -1;
    int m_loadedWorld = -1;
    int m_previousWorld = -1;
    bool m_lastLoadRepeated = false;
    std::shared_ptr<Level> m_loadedLevel;
    bool m_offsetPos = false;
    bool m_stageInWaiting = false;
    // A stage load found no world: the next answer that builds one loads the current stage.
    bool m_loadWhenWorldsArrive = false;
    // StageFailed ran for this attempt; cleared when a stage is generated.
    bool m_failedThisAttempt = false;
    SVCore::Events::EventSubscription m_onNewPlayer;
    SVCore::Events::EventSubscription m_onTreasureTaken;
};
