#pragma once
// Chunks: the class-wide configuration of the level-piece loader: the
// offsets added to the piece cursor, the seed fudge of the generator, and the
// piece lists the multi-piece generator draws from. The level manager
// overwrites CHUNK_BETWEEN_OFFSET before each load; a new run starts again
// from the values below (its reset is registered here).

#include <array>
#include <string>
#include <vector>

#include "engine/math.h"
#include "platform/reset_hooks.h"

class Chunks {
    // The starting lists (declared first: the values below use them).
    static std::array<std::vector<std::string>, 5> DefaultChunksByDifficulty();
    static std::vector<int> DefaultScenarioSizes();
    static std::vector<std::vector<std::string>> DefaultLevelOverride();
    static std::vector<std::string> DefaultSimpleLevels();

public:
    // Added to the cursor when the generator starts a stage index.
    static inline Engine::Vector3 SCENARIO_START_OFFSET{0.0f};
    // Added to the cursor after every registered piece.
    static inline Engine::Vector3 CHUNK_BETWEEN_OFFSET{0.0f};
    static inline Engine::Vector3 CHUNK_START_OFFSET{0.0f};
    static inline int RandomSeedFudge = 360;
    // An empty name loads nothing.
    static inline std::string StarterChunk;
    static inline std::string FinalChunk;
    static inline std::string InBetweenChunk;
    static inline std::array<std::vector<std::string>, 5> ChunksByDifficulty = DefaultChunksByDifficulty();
    static inline std::vector<int> ScenarioSizes = DefaultScenarioSizes();
    static inline int IncreaseDifficultEveryXLevels = 5;
    static inline std::vector<std::vector<std::string>> LevelOverride = DefaultLevelOverride();
    static inline std::vector<std::string> SimpleLevels = DefaultSimpleLevels();

    // Every value back to its start.
    static void Reset();

private:
    static inline const bool s_resetRegistered =
        Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Services, &Chunks::Reset);
};
