#pragma once
// ScenarioManager: loads level pieces (scenes whose root carries a Chunk)
// additively, chains each piece root where the previous piece ended, and
// remembers which scene instances and roots belong to which stage index, so
// that one index can be unloaded alone.
//
// The cursor (where the next root goes) and the direction only move forward:
// cleaning never rewinds them, so a stage index loaded again is laid after
// the end of its previous copy. An index is unloaded as the scene instances
// recorded for it, never by name, and also when its scenes registered no
// root. The multi-piece generator (GenerateScenario) draws from
// Engine::Random, seeded per stage index, so a run repeats exactly.
// Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/utils/mono_singleton.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "template/level/chunk.h"
#include "template/level/scenario_difficulty.h"

namespace SVGameplayDeprecated {

class ScenarioManager : public SVCore::Utils::MonoSingleton<ScenarioManager> {
public:
    enum class Loader { OVERRIDE_DIFFICULTY = 0, LOAD_SIMPLE = 1, SCALE_DIFFICULTY = 2 };
    using Callback = std::function<void()>;

    // Declared for the saved loop buffer; nothing reads it.
    static constexpr const char* PREFS_LOOP_BUFFER = "LoopBuffer";

    // Loads one named piece for a stage index; `scenarioLoaded` runs one frame
    // later. With keepSamePos the cursor goes back to where the index being
    // loaded began; else with resetPosition cursor and start become zero.
    void GenerateSceneByName(int scenarioIndex, const std::string& sceneName, Callback scenarioLoaded,
                             bool resetPosition = false, bool keepSamePos = false);
    // Unloads one stage index (-1: every index); `callback` runs one frame later.
    void CleanScenario(int index, Callback callback);
    void CleanAll(Callback callback) { CleanScenario(-1, std::move(callback)); }
    // Called by each piece root when it is created.
    void RegisterChunk(Chunk* newChunk);

    static Engine::Vector3 NextChunkForward();
    static Engine::Vector3 NextChunkPosition();
    static Engine::Vector3 CurrentChunkPosition();

    // The live roots registered for an index (empty when none).
    std::vector<Chunk*> GetChunksForLevel(int levelIndex) const;
    // The scene names loaded for an index, in load order.
    std::vector<std::string> GetChunkNamesForLevel(int levelIndex) const;
    // The indices loaded now, in order.
    std::vector<int> LoadedIndices() const;
    // The regular piece count the generator loaded for an index (0 when none).
    int GetScenarioSize(int index) const;
    // (position - start height) / (cursor height - start height); 0 when the two heights are equal.
    float CalculateProgress(float position) const;

    void Configure(Loader loader, std::shared_ptr<const ScenarioDifficulty> difficulty = nullptr,
                   bool assureEveryChunk = false);
    void SetLoopedLevelBuffer(int buffer) { m_loopedLevelbuffer = buffer; }
    void SetLoopBuffer(int buffer) { m_loopBuffer = buffer; }
    std::shared_ptr<const ScenarioDifficulty> GetScenarioDifficulty() const { return m_difficultyOverride; }
    // min(number of simple levels, the looped-level buffer); -1 means "stay on the last".
    int LoppedLevelBuffer() const;

    // The multi-piece generator (nothing in the game calls it).
    void GenerateScenario(int scenarioIndex, Callback scenarioLoaded, bool resetPosition = false);
    int GetLevelSize(int scenarioIndex) const;
    int GetTotalDifficulty(int scenarioIndex) const;
    // The simple level played at an index past the list: the last B repeat (B at least 1).
    int GetLoopedLevel(int levelIndex) const;
    std::vector<int> GenerateDifficultyArray(int scenarioIndex);
    std::string AllLevelsGuarantee() const { return ""; }
    const std::vector<int>& DifficultyArray() const { return m_difficultyArray; }

protected:
    void Init() override {}

private:
    void LoadChunk(const std::string& sceneName, int scenarioIndex);
    void UnloadIndex(int index);
    Engine::Routine CallAfterAFrame(Callback callback);
    Engine::Routine Clean(int index, Callback callback);

    Loader m_loader = Loader::OVERRIDE_DIFFICULTY;
    std::shared_ptr<const ScenarioDifficulty> m_difficultyOverride;
    bool m_assureEveryChunk = false;
    int m_loopedLevelbuffer = 0;
    int m_loopBuffer = 0;
    Engine::Vector3 m_forward{0.0f, 0.0f, 1.0f};
    Engine::Vector3 m_lastPosition{0.0f};
    Engine::Vector3 m_firsPosition{0.0f};
    std::map<int, std::vector<std::string>> m_loadedChunkNames;
    // The scene instances behind the names, unloaded per index.
    std::map<int, std::vector<Engine::Scene>> m_loadedChunkScenes;
    // Handles: a root destroyed elsewhere reads as none.
    std::map<int, std::vector<Engine::Ref<Chunk>>> m_loadedChunkRoots;
    std::map<int, int> m_levelSizes;
    std::vector<int> m_difficultyArray;
    int m_loadingScenario = 0;
};

}  // namespace SVGameplayDeprecated
