/*
 * Builds a stage out of scenes laid end to end and takes it down again by index.
 * GenerateSceneByName and GenerateScenario first set m_loadingScenario and the start position,
 * then send each name through LoadChunk. While that load runs, the piece root calls RegisterChunk,
 * which moves the cursor to the piece's end and files the root under the index being loaded. The
 * order of the LoadChunk calls is therefore the order of the pieces in the world. Maps keyed by
 * stage index hold names, scenes and root handles, and Clean uses them to unload before it erases
 * the entries.
 */
#include "template/level/scenario_manager.h"

#include <algorithm>
#include <utility>

#include "engine/log.h"
#include "engine/random.h"
#include "engine/runtime.h"
#include "engine/scene_manager.h"
#include "template/level/chunks.h"

namespace SVGameplayDeprecated {

// ---- loading and chaining ----

void ScenarioManager::GenerateSceneByName(int scenarioIndex, const std::string& sceneName, Callback scenarioLoaded,
                                          bool resetPosition, bool keepSamePos) {
    // Must be set before LoadChunk, since RegisterChunk has no index argument and files the root
    // under this value.
    m_loadingScenario = scenarioIndex;
    // keepSamePos wins when both flags are set. It puts the cursor back on the current start, so
    // the new piece takes the place of the last one loaded; with neither flag the new start is the
    // end of the previous piece.
    if (keepSamePos) {
        m_lastPosition = m_firsPosition;
    } else if (resetPosition) {
        m_lastPosition = Engine::Vector3(0.0f);
        m_firsPosition = Engine::Vector3(0.0f);
    } else {
        m_firsPosition = m_lastPosition;
    }
    LoadChunk(sceneName, scenarioIndex);
    StartRoutine(CallAfterAFrame(std::move(scenarioLoaded)));
}

// The name is recorded before the load and stays even if the scene turns out invalid, so an index
// can hold more names than scenes. An empty name loads and records nothing.
void ScenarioManager::LoadChunk(const std::string& sceneName, int scenarioIndex) {
    if (sceneName.empty()) return;
    m_loadedChunkNames[scenarioIndex].push_back(sceneName);
    // The piece root registers itself (under m_loadingScenario) while the scene loads.
    const Engine::Scene scene = Engine::SceneManager::LoadSceneNow(sceneName, Engine::LoadSceneMode::Additive);
    if (scene.IsValid()) m_loadedChunkScenes[scenarioIndex].push_back(scene);
}

void ScenarioManager::RegisterChunk(Chunk* newChunk) {
    if (!newChunk) return;
    // A zero direction cannot be normalised, so a piece without one leaves the direction of the
    // piece before it in force.
    const Engine::Vector3 forward = newChunk->EndPointForward();
    if (glm::length(forward) > 0.0f) m_forward = glm::normalize(forward);
    // The cursor is computed from where this root really stands, not added to its old value. A
    // root at z 40 with an end point of z 25 puts it at z 65 plus the two constant offsets.
    m_lastPosition = newChunk->GetTransform()->Position() + newChunk->EndPoint() + Chunks::CHUNK_BETWEEN_OFFSET +
                     Chunks::CHUNK_START_OFFSET;
    m_loadedChunkRoots[m_loadingScenario].emplace_back(newChunk);
}

// The callback is taken by value so that it lives in the routine across the wait; an empty one is
// allowed.
Engine::Routine ScenarioManager::CallAfterAFrame(Callback callback) {
    co_await Engine::NextFrame();
    if (callback) callback();
}

// Without a manager the answer is +Z, the same direction a new manager starts with.
Engine::Vector3 ScenarioManager::NextChunkForward() {
    ScenarioManager* manager = Instance();
    return manager ? manager->m_forward : Engine::Vector3(0.0f, 0.0f, 1.0f);
}

Engine::Vector3 ScenarioManager::NextChunkPosition() {
    ScenarioManager* manager = Instance();
    return manager ? manager->m_lastPosition : Engine::Vector3(0.0f);
}

Engine::Vector3 ScenarioManager::CurrentChunkPosition() {
    ScenarioManager* manager = Instance();
    return manager ? manager->m_firsPosition : Engine::Vector3(0.0f);
}

// ---- cleaning ----

void ScenarioManager::CleanScenario(int index, Callback callback) { StartRoutine(Clean(index, std::move(callback))); }

Engine::Routine ScenarioManager::Clean(int index, Callback callback) {
    if (index == -1) {
        // LoadedIndices returns its own vector, so the walk does not iterate over the maps that
        // are cleared afterwards.
        for (int loaded : LoadedIndices()) UnloadIndex(loaded);
        m_loadedChunkNames.clear();
        m_loadedChunkRoots.clear();
        m_loadedChunkScenes.clear();
    } else {
        // UnloadIndex looks the index up in the maps, so the entries may be erased only after it
        // has run.
        UnloadIndex(index);
        m_loadedChunkNames.erase(index);
        m_loadedChunkRoots.erase(index);
        m_loadedChunkScenes.erase(index);
    }
    // Destroyed objects are gone by then.
    co_await Engine::NextFrame();
    if (callback) callback();
}

void ScenarioManager::UnloadIndex(int index) {
    // The roots get HandleCleanChunks before their scenes are unloaded, while their handles still
    // resolve. A root already destroyed is skipped.
    if (auto roots = m_loadedChunkRoots.find(index); roots != m_loadedChunkRoots.end())
        for (const auto& root : roots->second)
            if (Chunk* chunk = root.Get()) chunk->HandleCleanChunks();
    int sceneIndex = index;
    const int simpleCount = static_cast<int>(Chunks::SimpleLevels.size());
    if (m_loader == Loader::LOAD_SIMPLE && LoppedLevelBuffer() == -1 && sceneIndex >= simpleCount)
        sceneIndex = simpleCount - 1;  // where the generator filed the names
    // The instances recorded for the index, also when none of them registered a root.
    if (auto scenes = m_loadedChunkScenes.find(sceneIndex); scenes != m_loadedChunkScenes.end())
        for (const Engine::Scene& scene : scenes->second)
            if (scene.IsValid()) Engine::SceneManager::UnloadScene(scene);
}

// ---- queries ----

std::vector<Chunk*> ScenarioManager::GetChunksForLevel(int levelIndex) const {
    // Dead handles are left out, so the result can be shorter than the list of names. The pointers
    // are plain ones and should not be kept past the life of the pieces.
    std::vector<Chunk*> roots;
    if (auto found = m_loadedChunkRoots.find(levelIndex); found != m_loadedChunkRoots.end())
        for (const auto& root : found->second)
            if (Chunk* chunk = root.Get()) roots.push_back(chunk);
    return roots;
}

std::vector<std::string> ScenarioManager::GetChunkNamesForLevel(int levelIndex) const {
    auto found = m_loadedChunkNames.find(levelIndex);
    return found == m_loadedChunkNames.end() ? std::vector<std::string>{} : found->second;
}

std::vector<int> ScenarioManager::LoadedIndices() const {
    std::vector<int> indices;
    // Names come first, then those indices that have roots but no names, so no index appears
    // twice. Scenes need no pass of their own, because LoadChunk records a name before it records
    // a scene.
    for (const auto& [index, names] : m_loadedChunkNames) indices.push_back(index);
    for (const auto& [index, roots] : m_loadedChunkRoots)
        if (!m_loadedChunkNames.count(index)) indices.push_back(index);
    std::sort(indices.begin(), indices.end());
    return indices;
}

int ScenarioManager::GetScenarioSize(int index) const {
    auto found = m_levelSizes.find(index);
    return found == m_levelSizes.end() ? 0 : found->second;
}

float ScenarioManager::CalculateProgress(float position) const {
    // With a start height of 10 and a cursor height of 30, position 15 gives 5 / 20 = 0.25. The
    // result is not clamped: 5 gives -0.25 and 40 gives 1.5.
    const float span = m_lastPosition.y - m_firsPosition.y;
    if (span == 0.0f) return 0.0f;
    return (position - m_firsPosition.y) / span;
}

void ScenarioManager::Configure(Loader loader, std::shared_ptr<const ScenarioDifficulty> difficulty,
                                bool assureEveryChunk) {
    m_loader = loader;
    m_difficultyOverride = std::move(difficulty);
    m_assureEveryChunk = assureEveryChunk;
}

int ScenarioManager::LoppedLevelBuffer() const {
    // The list size is never negative, so a buffer of -1 passes through the minimum unchanged.
    return std::min(static_cast<int>(Chunks::SimpleLevels.size()), m_loopedLevelbuffer);
}

// ---- the multi-piece generator ----

int ScenarioManager::GetLevelSize(int scenarioIndex) const {
    const auto& sizes = Chunks::ScenarioSizes;
    if (sizes.empty()) return 0;
    // An index past the table uses its last entry and a negative one uses the first.
    const int at = std::clamp(scenarioIndex, 0, static_cast<int>(sizes.size()) - 1);
    return sizes[static_cast<size_t>(at)];
}

int ScenarioManager::GetTotalDifficulty(int scenarioIndex) const {
    const int every = Chunks::IncreaseDifficultEveryXLevels;
    // Integer division makes steps: with a step of 5, indices 0 to 4 give 0, 5 to 9 give 1 and 12
    // gives 2. A step of 0 turns the increase off.
    return every == 0 ? 0 : scenarioIndex / every;
}

int ScenarioManager::GetLoopedLevel(int levelIndex) const {
    const int count = static_cast<int>(Chunks::SimpleLevels.size());
    // A remainder by the buffer: it counts as at least 1.
    const int buffer = std::max(LoppedLevelBuffer(), 1);
    // With 10 simple levels and a buffer of 3, indices 10, 11, 12 and 13 give 7, 8, 9 and 7 again.
    // The formula is meant for indices at or past the end of the list, the only ones
    // GenerateScenario passes.
    return count - buffer + ((levelIndex - count) % buffer);
}

std::vector<int> ScenarioManager::GenerateDifficultyArray(int scenarioIndex) {
    // A negative size entry becomes 0 here; cast to size_t unchecked it would ask for a huge
    // vector.
    const int n = std::max(GetLevelSize(scenarioIndex), 0);
    const int t = GetTotalDifficulty(scenarioIndex);
    std::vector<int> values(static_cast<size_t>(n));
    // The upper bound is exclusive: a total of 3 draws 1, 2 or 3, while a total of 0 draws -2 to 0
    // and ends as 0 each time.
    for (int& v : values) v = std::max(Engine::Random::Range(t - 2, t + 1), 0);
    // Shuffles from the back: each round swaps the last open slot with a random one at or before
    // it, then closes that slot.
    for (int k = n; k >= 2; --k) {
        const int r = Engine::Random::Range(0, k);
        std::swap(values[static_cast<size_t>(k - 1)], values[static_cast<size_t>(r)]);
    }
    m_difficultyArray = values;
    return values;
}

void ScenarioManager::GenerateScenario(int scenarioIndex, Callback scenarioLoaded, bool resetPosition) {
    int i = scenarioIndex;
    m_loadingScenario = i;
    m_levelSizes[i] = 0;
    if (resetPosition) m_lastPosition = Engine::Vector3(0.0f);
    // The start is taken before the start offset is added, so progress is measured from the end of
    // the previous stage.
    m_firsPosition = m_lastPosition;
    m_lastPosition += Chunks::SCENARIO_START_OFFSET;
    LoadChunk(Chunks::StarterChunk, i);

    const auto& simple = Chunks::SimpleLevels;
    const int simpleCount = static_cast<int>(simple.size());
    if (m_loader == Loader::LOAD_SIMPLE) {
        int piece = i;
        if (i >= simpleCount) {
            if (m_loopedLevelbuffer == -1) {
                i = simpleCount - 1;
                m_loadingScenario = i;
                piece = i;
            } else {
                // Only the piece to play changes; the index stays, so the scene is filed under the
                // stage that was asked for. With 10 levels and a buffer of 3, stage 12 plays piece
                // 9 but is filed under 12.
                piece = GetLoopedLevel(i);
            }
        }
        // Skips the simple piece when the index is negative or the list is empty.
        if (piece >= 0 && piece < simpleCount) LoadChunk(simple[static_cast<size_t>(piece)], i);
        LoadChunk(Chunks::InBetweenChunk, i);
    } else if (i >= 0 && i < static_cast<int>(Chunks::LevelOverride.size())) {
        // The flag puts the in-between piece only between neighbours: names A, B, C load as A,
        // in-between, B, in-between, C.
        bool first = true;
        for (const std::string& name : Chunks::LevelOverride[static_cast<size_t>(i)]) {
            if (!first) LoadChunk(Chunks::InBetweenChunk, i);
            first = false;
            LoadChunk(name, i);
            ++m_levelSizes[i];
        }
    } else if (m_loader == Loader::SCALE_DIFFICULTY) {
        const std::vector<int> difficulties = GenerateDifficultyArray(i);
        Engine::Random::InitState(static_cast<uint32_t>(i + Chunks::RandomSeedFudge));
        if (m_assureEveryChunk) (void)Engine::Random::Range(0, std::max(static_cast<int>(difficulties.size()), 1));
        const int buckets = static_cast<int>(Chunks::ChunksByDifficulty.size());
        bool first = true;
        for (int v : difficulties) {
            // Values beyond the last bucket use the last one: with 5 buckets a value of 7 reads
            // bucket 4.
            const auto& list = Chunks::ChunksByDifficulty[static_cast<size_t>(std::clamp(v, 0, buckets - 1))];
            // Skipped before the flag and the count are touched, so an empty bucket adds neither
            // an in-between piece nor one to the size.
            if (list.empty()) continue;
            // Every entry but the last; a list of one yields that one.
            const int pick = Engine::Random::Range(0, static_cast<int>(list.size()) - 1);
            if (!first) LoadChunk(Chunks::InBetweenChunk, i);
            first = false;
            LoadChunk(list[static_cast<size_t>(pick)], i);
            ++m_levelSizes[i];
        }
    } else {
        // The seed comes from the index and a constant alone, so the draws for a stage start from
        // the same random state at every load.
        Engine::Random::InitState(static_cast<uint32_t>(i + Chunks::RandomSeedFudge));
        if (m_difficultyOverride && !m_difficultyOverride->Levels.empty()) {
            const int rows = static_cast<int>(m_difficultyOverride->Levels.size());
            // Stages past the last row repeat it: with 3 rows, index 7 reads row 2.
            const auto& row = m_difficultyOverride->Levels[static_cast<size_t>(std::clamp(i, 0, rows - 1))];
            for (int d : row.m_chunkDifficulties) {
                // Row values are authored data, so one out of range is logged and dropped instead
                // of being clamped to a neighbouring bucket.
                if (d < 0 || d >= static_cast<int>(Chunks::ChunksByDifficulty.size())) {
                    Engine::Log::Error("Scenario difficulty " + std::to_string(d) + " names no piece list; skipped");
                    continue;
                }
                const auto& list = Chunks::ChunksByDifficulty[static_cast<size_t>(d)];
                if (list.empty()) continue;
                LoadChunk(list[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(list.size())))], i);
            }
        }
    }
    LoadChunk(Chunks::FinalChunk, i);
    StartRoutine(CallAfterAFrame(std::move(scenarioLoaded)));
}

}  // namespace SVGameplayDeprecated
