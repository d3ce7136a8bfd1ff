// Loading and chaining the largest packaged stage piece (the level loader:
// file read, scene built, root placed at the cursor and registered, then
// cleaned again) against reading and parsing the same file with nlohmann/json
// alone, interleaved in one process. Both sides must have seen the same
// number of objects. A waiting stage loads during play, so the loader should
// stay within a few times the bare parse.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "bench/bench_ratio.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/runtime.h"
#include "engine/transform.h"
#include "game/game_layer.h"
#include "settings/service_layer.h"
#include "template/level/scenario_manager.h"

namespace {

constexpr const char* PIECE = "Level_05";

std::string PiecePath() { return (Engine::Resources::Root() / "Scenes" / (std::string(PIECE) + ".json")).string(); }

int64_t CountJsonObjects(const nlohmann::json& node) {
    int64_t n = 1;
    if (node.contains("children"))
        for (const auto& child : node["children"]) n += CountJsonObjects(child);
    return n;
}

int64_t CountTree(const Engine::Transform* t) {
    int64_t n = 1;
    for (int i = 0; i < t->ChildCount(); ++i) n += CountTree(t->GetChild(i));
    return n;
}

// The peer: the file read and parsed; its object count.
int64_t ParseOnce() {
    std::ifstream in(PiecePath(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const nlohmann::json document = nlohmann::json::parse(text.str());
    int64_t n = 0;
    for (const auto& object : document["objects"]) n += CountJsonObjects(object);
    return n;
}

// Ours: the piece loaded and chained for one stage index, its objects counted,
// the index cleaned and the frame the loader's callbacks wait for stepped.
int64_t LoadOnce(int index) {
    auto* manager = SVGameplayDeprecated::ScenarioManager::Instance();
    manager->GenerateSceneByName(index, PIECE, {});
    int64_t n = 0;
    for (auto* root : manager->GetChunksForLevel(index)) n += CountTree(root->GetTransform());
    manager->CleanScenario(index, {});
    Engine::Runtime::Instance().Tick(1.0f / 60.0f);
    return n;
}

void BM_StageLoad_Ours(benchmark::State& state) {
    int index = 0;
    for (auto _ : state) benchmark::DoNotOptimize(LoadOnce(index++ % 2));
}

void BM_StageLoad_Peer(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ParseOnce());
}

}  // namespace

BENCHMARK(BM_StageLoad_Ours);
BENCHMARK(BM_StageLoad_Peer);

int main(int argc, char** argv) {
    // The component types of every layer, as heist registers them.
    SVGameSettings::ServiceLayer::Install();
    GameLayer::Install();
    Engine::Runtime::Instance();
    const int64_t ours = LoadOnce(0);
    BenchRatio::Require(ours > 1 && ours == ParseOnce(), "stage load: object counts differ");
    return BenchRatio::Main(argc, argv, {{"Stage piece load and chain, " + std::string(PIECE), "nlohmann/json parse",
                                          "BM_StageLoad_Ours", "BM_StageLoad_Peer"}});
}
