// The core JSON codec against nlohmann/json on the two shapes it mostly sees:
// a save bucket (a key table of a few KB) and an analytics page of 50 events.
// Each pair decodes or encodes the same text in the same run.

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

#include "core/json/json_serializer.h"

using SVCore::Utils::JsonList;
using SVCore::Utils::JsonSerializer;
using SVCore::Utils::JsonTable;
using SVCore::Utils::JsonValue;

namespace {

// A bucket's key table as the save data keeps it: counters, times in
// milliseconds, floats, texts, lists of ids and a few nested tables.
JsonValue MakeSaveBucket() {
    JsonTable t;
    for (int i = 0; i < 12; ++i) t.Set("upgrade_level_" + std::to_string(i), int32_t{i * 3 + 1});
    for (int i = 0; i < 6; ++i) t.Set("last_claim_time_" + std::to_string(i), int64_t{1766836800123LL + i * 86400000LL});
    for (int i = 0; i < 8; ++i) t.Set("multiplier_" + std::to_string(i), 1.25f + 0.1f * static_cast<float>(i));
    t.Set("soft_currency", int64_t{12345678901LL});
    t.Set("completed_stage_count", int32_t{187});
    t.Set("player_name", "Night Owl");
    t.Set("equipped_item", "takedown_item_baton_gold");
    t.Set("music_enabled", true);
    t.Set("last_error", JsonValue());
    JsonList unlocked;
    for (int i = 0; i < 24; ++i) unlocked.emplace_back("cosmetic_" + std::to_string(i));
    t.Set("unlocked_cosmetics", std::move(unlocked));
    JsonList stageTimes;
    for (int i = 0; i < 30; ++i) stageTimes.emplace_back(12.5f + static_cast<float>(i) * 0.37f);
    t.Set("stage_times", std::move(stageTimes));
    JsonTable progress;
    for (int w = 0; w < 6; ++w) {
        JsonTable world;
        world.Set("stage", int32_t{w * 5 + 2});
        world.Set("stars", JsonList{int32_t{3}, int32_t{2}, int32_t{3}, int32_t{1}});
        world.Set("best_time", 41.75f + static_cast<float>(w));
        world.Set("completed_on", int64_t{1766000000000LL + w * 1000LL});
        world.Set("note", "caf\xC3\xA9 \"vault\" run\n");
        progress.Set("world_" + std::to_string(w), std::move(world));
    }
    t.Set("world_progress", std::move(progress));
    return JsonValue(std::move(t));
}

// One page of unsent analytics events.
JsonValue MakeAnalyticsPage() {
    static const char* NAMES[] = {"level_complete", "player_spotted", "rewarded_video_shown", "session_length",
                                  "upgrade_bought"};
    JsonList events;
    for (int i = 0; i < 50; ++i) {
        JsonTable params;
        params.Set("world", int32_t{i % 7});
        params.Set("stage", int32_t{i % 23});
        params.Set("duration", 12.345f + static_cast<float>(i));
        params.Set("placement", "level_complete_triple");
        params.Set("result", i % 3 == 0 ? "finished" : "skipped");
        params.Set("coins", int64_t{1000000LL * i + 17});
        JsonTable e;
        e.Set("event_name", NAMES[i % 5]);
        e.Set("event_id", "9b2f" + std::to_string(100000 + i) + "-4c1e-a7d0");
        e.Set("timestamp", int64_t{1766836800000LL + i * 1537LL});
        e.Set("session_id", int32_t{4242});
        e.Set("params", std::move(params));
        events.emplace_back(std::move(e));
    }
    JsonTable page;
    page.Set("page", int32_t{3});
    page.Set("player_id", "5f0c2a9e8b7d4c3a2b1e0f9d");
    page.Set("events", std::move(events));
    return JsonValue(std::move(page));
}

const std::string& SaveBucketText() {
    static const std::string text = *JsonSerializer::JsonEncode(MakeSaveBucket());
    return text;
}
const std::string& AnalyticsPageText() {
    static const std::string text = *JsonSerializer::JsonEncode(MakeAnalyticsPage());
    return text;
}

void DecodeOurs(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        JsonValue v = JsonSerializer::JsonDecode(text);
        benchmark::DoNotOptimize(v);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void DecodeNlohmann(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        nlohmann::json v = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(v);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void EncodeOurs(benchmark::State& state, const std::string& text) {
    const JsonValue tree = JsonSerializer::JsonDecode(text);
    for (auto _ : state) {
        auto out = JsonSerializer::JsonEncode(tree);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void EncodeNlohmann(benchmark::State& state, const std::string& text) {
    const nlohmann::json tree = nlohmann::json::parse(text);
    for (auto _ : state) {
        std::string out = tree.dump();
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_SaveBucket_Decode_Ours(benchmark::State& s) { DecodeOurs(s, SaveBucketText()); }
void BM_SaveBucket_Decode_Nlohmann(benchmark::State& s) { DecodeNlohmann(s, SaveBucketText()); }
void BM_SaveBucket_Encode_Ours(benchmark::State& s) { EncodeOurs(s, SaveBucketText()); }
void BM_SaveBucket_Encode_Nlohmann(benchmark::State& s) { EncodeNlohmann(s, SaveBucketText()); }
void BM_AnalyticsPage_Decode_Ours(benchmark::State& s) { DecodeOurs(s, AnalyticsPageText()); }
void BM_AnalyticsPage_Decode_Nlohmann(benchmark::State& s) { DecodeNlohmann(s, AnalyticsPageText()); }
void BM_AnalyticsPage_Encode_Ours(benchmark::State& s) { EncodeOurs(s, AnalyticsPageText()); }
void BM_AnalyticsPage_Encode_Nlohmann(benchmark::State& s) { EncodeNlohmann(s, AnalyticsPageText()); }

}  // namespace

BENCHMARK(BM_SaveBucket_Decode_Ours);
BENCHMARK(BM_SaveBucket_Decode_Nlohmann);
BENCHMARK(BM_SaveBucket_Encode_Ours);
BENCHMARK(BM_SaveBucket_Encode_Nlohmann);
BENCHMARK(BM_AnalyticsPage_Decode_Ours);
BENCHMARK(BM_AnalyticsPage_Decode_Nlohmann);
BENCHMARK(BM_AnalyticsPage_Encode_Ours);
BENCHMARK(BM_AnalyticsPage_Encode_Nlohmann);

BENCHMARK_MAIN();
