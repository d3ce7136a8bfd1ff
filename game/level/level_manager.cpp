/*
 * Groups level records into worlds, each closed by an end-stage record, and takes a stage from
 * loading to completion or failure. GetLevelsSuccess fills m_worlds, the saved progress selects a
 * world and stage, and LoadStage notes the record as loaded and passes its scene name to
 * ScenarioManager. OnScenarioGenerated then spawns the player and announces the level. Taking the
 * treasure generates the next stage while the current one still stands, and m_stageInWaiting makes
 * LoadCurrentLevel switch to it instead of loading anew. Callbacks built here for ScenarioManager
 * hold an Engine::Ref and do nothing once the manager is gone.
 */
#include "game/level/level_manager.h"

#include <algorithm>

#include "backend/events/server_events.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/scene_manager.h"
#include "engine/transform.h"
#include "game/events/gameplay_events.h"
#include "game/managers/game_manager.h"
#include "game/difficulty/dynamic_difficulty.h"
#include "game/level/player_spawn.h"
#include "game/player/player_hub.h"
#include "game/screens/game_screens.h"
#include "game/upgrades/speed_upgrade.h"
#include "settings/document/game_settings.h"
#include "settings/facade/stelvo.h"
#include "settings/sections/gameplay/gameplay_settings.h"
#include "template/level/chunks.h"
#include "template/level/scenario_manager.h"
#include "template/progress/game_progress_manager.h"

namespace {

using SVGameplay::GameProgressManager;
using SVGameplayDeprecated::ScenarioManager;

// The record's fields as this manager reads them (one place for the record's shape).
std::string ClientID(const GameRequests::Level& level) { return level.clientID.value_or(""); }
std::string LevelType(const GameRequests::Level& level) { return level.levelType.value_or(""); }
std::string LevelName(const GameRequests::Level& level) { return level.levelName.value_or(""); }
std::string TreasureID(const GameRequests::Level& level) { return level.treasureClientID.value_or(""); }
bool IsEnd(const GameRequests::Level& level) { return LevelType(level) == LevelManager::LEVEL_TYPE_ENDSTAGE; }

// The floor of 1 is what ends the loop in GetCurrentWorld: a step of 0 or less would never bring
// the index below the world count.
int RepeatLastXLevels() {
    const auto settings = Stelvo::GetGameSettings();
    const int value = settings && settings->gameplaySettings ? settings->gameplaySettings->repeatLastXLevels : 1;
    return std::max(value, 1);
}

GameProgressManager* Progress() { return GameProgressManager::Instance(); }

}  // namespace

LevelManager::LevelManager() = default;
LevelManager::~LevelManager() = default;

// ---- start ----

void LevelManager::Init() {
    m_recipeServer = std::make_unique<GameRequests::LevelServer>(this);
    Engine::Ref<LevelManager> self(this);
    // The query is stored outside this object, so it goes through a handle and answers false once
    // the manager is gone.
    PlayerHub::SetRetryQuery([self] {
        const LevelManager* levels = self.Get();
        return levels && levels->DidReset();
    });
    m_onNewPlayer = SVCore::Events::EventSubscription(
        SVServer::Events::ServerEvents::NewPlayer,
        [this](const SVServer::Events::ServerEvents::PlayerPtr&) { HandleNewPlayer(); });
    m_onTreasureTaken =
        SVCore::Events::EventSubscription(GameplayEvents::TreasureTaken, this, &LevelManager::TreasureTaken);
}

void LevelManager::Start() {
    // A cached answer arrives inside this call.
    if (m_recipeServer) m_recipeServer->GetLevels();
    // If no world exists yet, this only sets m_loadWhenWorldsArrive, and GetLevelsSuccess repeats
    // the load with the same arguments.
    LoadCurrentLevel(true, true);
}

// A new player gets a fresh list. The stage being played is not reloaded unless a load was already
// waiting for worlds.
void LevelManager::HandleNewPlayer() {
    if (m_recipeServer) m_recipeServer->GetLevels();
}

// ---- worlds ----

void LevelManager::GetLevelsSuccess(const std::vector<std::shared_ptr<Level>>& levels) {
    // Each answer replaces the whole list, which invalidates pointers from GetCurrentWorld. The
    // loaded record survives through the shared pointer in m_loadedLevel.
    m_worlds.clear();
    WorldData open;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const std::shared_ptr<Level>& level = levels[i];
        if (!level) {
            Engine::Log::Warning("Level list: entry " + std::to_string(i) + " names no level record; skipped");
            continue;
        }
        const std::string scene = ClientID(*level);
        if (Engine::SceneManager::IsLoadableSceneName(scene))
            open.scenes.push_back(level);
        else
            Engine::Log::Error("Level list: level '" + LevelName(*level) + "' names no packaged scene ('" + scene +
                               "'); left out of its world");
        // Records A, B (end), C, D (end), E give the worlds [A, B] and [C, D], and E is dropped.
        if (!IsEnd(*level)) continue;
        // Its "endstage" mark closes the world also when the record itself was left out.
        if (open.scenes.empty())
            Engine::Log::Error("Level list: a world without a playable stage left out");
        else
            m_worlds.push_back(std::move(open));
        open = WorldData();
    }
    // Records after the last "endstage" belong to no world.
    if (m_loadWhenWorldsArrive && !m_worlds.empty()) {
        // Cleared so that a later answer, such as the one for a new player, does not restart the
        // stage being played.
        m_loadWhenWorldsArrive = false;
        LoadCurrentLevel(true, true);
    }
}

void LevelManager::GetLevelsFail(const SVCore::Utils::JsonTable& error) { (void)error; }

std::vector<std::vector<std::string>> LevelManager::WorldSceneNames() const {
    std::vector<std::vector<std::string>> names;
    for (const WorldData& world : m_worlds) {
        names.emplace_back();
        for (const auto& level : world.scenes) names.back().push_back(ClientID(*level));
    }
    return names;
}

int32_t LevelManager::CurrentWorld() { return GameProgressManager::CurrentLevel(); }

int32_t LevelManager::CurrentStage() { return GameProgressManager::CurrentStage(); }

// A negative overrideIndex selects the saved world. Indexes past the end cycle through the last
// worlds: with 10 worlds and a repeat of 3, index 10 gives 7, 12 gives 9 and 13 goes through 10 to
// 7. When the repeat exceeds the world count the result can fall below 0, and the clamp then picks
// world 0. The pointer is null only when there are no worlds.
const WorldData* LevelManager::GetCurrentWorld(int overrideIndex) const {
    if (m_worlds.empty()) return nullptr;
    int i = overrideIndex >= 0 ? overrideIndex : CurrentWorld();
    const int count = static_cast<int>(m_worlds.size());
    const int repeat = RepeatLastXLevels();
    while (i >= count) i -= repeat;
    i = std::max(i, 0);
    return &m_worlds[static_cast<std::size_t>(i)];
}

int LevelManager::NumStagesInCurrentLevel(int overrideIndex) const {
    const WorldData* world = GetCurrentWorld(overrideIndex);
    return world ? static_cast<int>(world->scenes.size()) : 0;
}

// A negative stage takes the same way as one past the end, matching the range test in LoadStage.
std::shared_ptr<GameRequests::Level> LevelManager::GetStage(int stage) const {
    const WorldData* world = GetCurrentWorld();
    if (!world) return nullptr;
    if (stage >= 0 && stage < static_cast<int>(world->scenes.size())) return world->scenes[static_cast<std::size_t>(stage)];
    // Past the world's end: what a load would play, stage 0 of the next world (nothing is saved here).
    const WorldData* next = GetCurrentWorld(CurrentWorld() + 1);
    return next && !next->scenes.empty() ? next->scenes.front() : nullptr;
}

std::string LevelManager::GetLevelName() const {
    const auto level = GetCurrentStage();
    return level ? LevelName(*level) : std::string();
}

std::string LevelManager::GetLevelTreasureID() const {
    const auto level = GetCurrentStage();
    return level ? TreasureID(*level) : std::string();
}

bool LevelManager::IsEndStage() const {
    const auto level = GetCurrentStage();
    return level && IsEnd(*level);
}

// Goes by the last LoadStage, so after LoadNextStage it speaks of the pre-generated stage rather
// than the one still being played.
bool LevelManager::HasLoadedEndStage() const { return m_loadedLevel && IsEnd(*m_loadedLevel); }

// In world 2 at stage 1, with five stages in the current world, this gives 1 + 2 * 5 = 11.
int LevelManager::GetUnrolledStageNumber() const { return CurrentStage() + CurrentWorld() * NumStagesInCurrentLevel(); }

void LevelManager::RegisterPlayerSpawnpoint(PlayerSpawn* playerSpawn) { m_playerSpawnPoint = playerSpawn; }

std::string LevelManager::LoadedSceneName() const { return m_loadedLevel ? ClientID(*m_loadedLevel) : std::string(); }

// ---- loading ----

LevelManager::Callback LevelManager::WhileAlive(void (LevelManager::*action)()) {
    Engine::Ref<LevelManager> self(this);
    return [self, action] {
        if (LevelManager* manager = self.Get()) (manager->*action)();
    };
}

// Returns false, without calling loaded, when there is no world or no progress manager. Any stage
// outside the current world, negative ones included, also changes the saved progress; a stage
// inside it leaves the progress alone. Dropping m_activePlayer first lets SpawnPlayer create a
// player for the new stage.
bool LevelManager::LoadStage(int stage, Callback loaded) {
    m_activePlayer = nullptr;
    m_activeChunk = nullptr;
    GameProgressManager* progress = Progress();
    const WorldData* world = GetCurrentWorld();
    if (!world || !progress) {
        Engine::Log::Error("No stage to load: the level list built no world");
        return false;
    }
    if (stage < 0 || stage >= static_cast<int>(world->scenes.size())) {
        // Past the world's end: the saved progress moves to stage 0 of the next world.
        progress->OverrideLevel(CurrentWorld() + 1);
        progress->OverrideStage(0);
        stage = 0;
        // Fetched again because the override has just changed which world is current; the old
        // pointer still names the finished one.
        world = GetCurrentWorld();
    }
    const std::shared_ptr<Level> level = world->scenes[static_cast<std::size_t>(stage)];
    // The sign flips with every load, so a stage generated beside the previous one gets the
    // opposite offset.
    Chunks::CHUNK_BETWEEN_OFFSET = Engine::Vector3(0.0f, m_offsetPos ? LEVEL_OFFSET_Y : -LEVEL_OFFSET_Y, 0.0f);
    const int worldNumber = CurrentWorld();
    m_previousStage = m_loadedStage;
    m_previousWorld = m_loadedWorld;
    m_loadedStage = stage;
    m_loadedWorld = worldNumber;
    // True when the same stage of the same world is loaded twice in a row, which
    // OnScenarioGenerated takes as a retry.
    m_lastLoadRepeated = m_previousStage == m_loadedStage && m_previousWorld == m_loadedWorld;
    m_loadedLevel = level;
    m_offsetPos = !m_offsetPos;
    if (ScenarioManager* scenarios = ScenarioManager::Instance())
        scenarios->GenerateSceneByName(stage, ClientID(*level), std::move(loaded), false, false);
    return true;
}

void LevelManager::CleanAndLoadStage(int stage, Callback callback) {
    ScenarioManager* scenarios = ScenarioManager::Instance();
    if (!scenarios) return;
    Engine::Ref<LevelManager> self(this);
    // Cleaning must be requested before LoadStage runs, because LoadStage overwrites
    // m_loadedStage, the index of the stage to remove. The new stage is loaded only from the
    // cleaning callback, and the caller's callback comes last, after the player is spawned and the
    // level announced.
    scenarios->CleanScenario(m_loadedStage, [self, stage, callback] {
        LevelManager* manager = self.Get();
        if (!manager) return;
        manager->LoadStage(stage, [self, callback] {
            LevelManager* loaded = self.Get();
            if (!loaded) return;
            loaded->OnScenarioGenerated();
            if (callback) callback();
        });
    });
}

void LevelManager::LoadCurrentLevel(bool showStartScreen, bool sendLevelStartedEvent) {
    if (m_worlds.empty()) {
        Engine::Log::Error("No stage to load: the level list built no world");
        m_loadWhenWorldsArrive = true;
        return;
    }
    // Here LoadStage has already run for the new stage, so the one to remove is m_previousStage.
    // After the treasure of stage 2, for example, m_previousStage is 2 and m_loadedStage is 3:
    // cleaning 2 leaves 3 standing. No start screen is pushed on this path.
    if (m_stageInWaiting) {
        // The pre-generated stage becomes current.
        if (ScenarioManager* scenarios = ScenarioManager::Instance())
            scenarios->CleanScenario(m_previousStage, WhileAlive(&LevelManager::OnScenarioGenerated));
    } else {
        CleanAndLoadStage(CurrentStage(), [showStartScreen] {
            if (!showStartScreen) return;
            if (IGameScreens* screens = GameScreens::Get()) screens->PushScreen(ScreenID::START_SCREEN);
        });
    }
    if (sendLevelStartedEvent)
        if (IGameScreens* screens = GameScreens::Get()) screens->SendLevelStartedEvent();
}

// Runs once the stage to be played is in place, after a full load or after the switch to a
// pre-generated stage. Clearing m_failedThisAttempt lets StageFailed count again. The player is
// spawned before the level event, so its listeners can already find one.
void LevelManager::OnScenarioGenerated() {
    m_stageInWaiting = false;
    m_failedThisAttempt = false;
    m_activeChunk = nullptr;
    if (ScenarioManager* scenarios = ScenarioManager::Instance()) {
        const auto roots = scenarios->GetChunksForLevel(m_loadedStage);
        if (!roots.empty()) m_activeChunk = roots.front();
    }
    if (SVGameplayDeprecated::Chunk* root = m_activeChunk.Get(); root && m_playerTemplate) SpawnPlayer(root);
    GameplayEvents::SendLevelGeneratedEvent();
    if (GameManager* game = GameManager::Instance()) game->SetFirstBoot(false);
    // A retried stage starts without the start screen.
    if (m_lastLoadRepeated) StartStage();
}

void LevelManager::SpawnPlayer(SVGameplayDeprecated::Chunk* root) {
    // Keeps a second call for the same load from creating another player.
    if (m_activePlayer) return;
    Engine::GameObject* burglar = Engine::Instantiate(*m_playerTemplate, root->GetTransform());
    if (!burglar) return;
    // Without a registered spawn point the new object keeps the position it was instantiated with.
    // The move comes before Setup, so Setup sees the final position.
    if (PlayerSpawn* spawn = m_playerSpawnPoint.Get())
        burglar->GetTransform()->SetPosition(spawn->GetTransform()->Position());
    Player* player = burglar->GetComponentInChildren<Player>();
    if (!player) {
        Engine::Log::Error("The player template has no Player component");
        return;
    }
    m_activePlayer = player;
    player->Setup();
}

void LevelManager::StartStage() {
    GameplayEvents::SendGameStartedEvent();
    if (GameProgressManager* progress = Progress()) progress->StartStage();
}

// Only the generation of the next stage begins here; the saved stage number stays as it is until
// StageComplete.
void LevelManager::TreasureTaken() {
    if (IGameScreens* screens = GameScreens::Get()) screens->ResetTaserOffer();
    LoadNextStage();
}

void LevelManager::LoadNextStage() {
    const int next = CurrentStage() + 1;
    // Also returns when there is no world, since the stage count is then 0. Past this test next is
    // inside the world, so LoadStage cannot move the saved progress.
    if (next >= NumStagesInCurrentLevel()) return;  // the end stage pre-generates nothing
    Engine::Ref<LevelManager> self(this);
    // The flag waits for the generation callback, so LoadCurrentLevel never switches to a stage
    // that is still being built.
    LoadStage(next, [self] {
        if (LevelManager* manager = self.Get()) manager->m_stageInWaiting = true;
    });
}

// Returns what CompleteStage reports, or false when there is no world or progress manager, in
// which case nothing is counted or saved.
bool LevelManager::StageComplete() {
    const WorldData* world = GetCurrentWorld();
    GameProgressManager* progress = Progress();
    if (!world || !progress) {
        Engine::Log::Error("Stage completed without a world");
        return false;
    }
    const int stages = static_cast<int>(world->scenes.size());
    // This counter starts from 1, so the first completed stage saves 2; the one after the speed
    // upgrade starts from 0 and first saves 1.
    Stelvo::SetInt(COMPLETED_STAGE_COUNT, Stelvo::GetInt(COMPLETED_STAGE_COUNT, 1) + 1);
    if (SpeedUpgrade::GetLevel() > 0)
        Stelvo::SetInt(COMPLETED_STAGE_COUNT_POST_SPEED_UPGRADE,
                       Stelvo::GetInt(COMPLETED_STAGE_COUNT_POST_SPEED_UPGRADE, 0) + 1);
    const bool worldComplete = progress->CompleteStage(stages);
    DynamicDifficulty::AdjustDifficulty(true);
    // Comes last so that the counters and the adjusted difficulty are saved together.
    Stelvo::Save();
    return worldComplete;
}

void LevelManager::StageFailed() {
    if (m_failedThisAttempt) {
        Engine::Log::Warning("Stage already failed in this attempt; ignored until it is generated again");
        return;
    }
    // Set before the restart event goes out, so a listener that reports the failure again is
    // turned away and the difficulty rises only once per attempt.
    m_failedThisAttempt = true;
    if (GameProgressManager* progress = Progress()) progress->FailStage();
    GameplayEvents::SendRestartGameEvent();
    DynamicDifficulty::AdjustDifficulty(false);
}

void LevelManager::ResetLevel() {
    if (IGameScreens* screens = GameScreens::Get()) screens->SendLevelStartedEvent();
    // The same index again: OnScenarioGenerated starts the stage by itself.
    CleanAndLoadStage(CurrentStage(), {});
    IGameScreens* screens = GameScreens::Get();
    // The interstitial is the fallback, shown when there are no screens or the pop-up was not
    // shown.
    if (!screens || !screens->TryShowTaserPopUp()) Stelvo::ShowInterstitialAd(LEVEL_FAIL_LOCATION);
}

// An index inside the current world leaves the saved progress untouched; one outside it makes
// LoadStage advance the progress to the next world.
void LevelManager::ForceLoadLevel(int levelToLoad) { CleanAndLoadStage(levelToLoad, {}); }
