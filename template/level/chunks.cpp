/*
 * Supplies the starting values of the loader's configuration, both for static initialisation and
 * for Reset.
 */
#include "template/level/chunks.h"

// The offsets, 360, 5 and the empty names are also written as initialisers in the header; change
// both places together, or a reset run differs from the first one. The lists share their Default
// functions.
void Chunks::Reset() {
    SCENARIO_START_OFFSET = Engine::Vector3(0.0f);
    CHUNK_BETWEEN_OFFSET = Engine::Vector3(0.0f);
    CHUNK_START_OFFSET = Engine::Vector3(0.0f);
    RandomSeedFudge = 360;
    StarterChunk.clear();
    FinalChunk.clear();
    InBetweenChunk.clear();
    ChunksByDifficulty = DefaultChunksByDifficulty();
    ScenarioSizes = DefaultScenarioSizes();
    IncreaseDifficultEveryXLevels = 5;
    LevelOverride = DefaultLevelOverride();
    SimpleLevels = DefaultSimpleLevels();
}

std::array<std::vector<std::string>, 5> Chunks::DefaultChunksByDifficulty() {
    std::array<std::vector<std::string>, 5> lists;
    for (auto& list : lists) list = {"Template"};
    return lists;
}

std::vector<int> Chunks::DefaultScenarioSizes() { return {3, 3, 3, 3, 3, 4, 4, 4, 4, 4}; }

std::vector<std::vector<std::string>> Chunks::DefaultLevelOverride() {
    return {{"Template", "Template", "Template", "Template", "Template"}, {"Template"}};
}

std::vector<std::string> Chunks::DefaultSimpleLevels() {
    // Holds each name from M01 to M23 once, in a deliberate-looking non-numeric sequence that
    // sorting would lose.
    return {"M06", "M13", "M01", "M08", "M07", "M02", "M09", "M21", "M10", "M11", "M22", "M18",
            "M03", "M16", "M12", "M20", "M17", "M04", "M15", "M23", "M19", "M14", "M05"};
}
