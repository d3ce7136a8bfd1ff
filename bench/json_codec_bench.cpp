// The JSON codecs against RapidJSON's DOM (full-precision numbers) on the
// documents the system mostly sees: a save bucket's key table (2.6 KB), a
// page of unsent analytics events (12.7 KB) and a back-end answer of about
// half a megabyte. Each pair decodes or encodes the same text in the same run;
// both sides must build trees with the same counts of every kind of node and
// of text bytes. And a table of 20,000 keys chosen to collide in an index keyed
// by the standard library's unseeded string hash, against the same number of
// ordinary keys: the table index must not care which keys it is given. Then
// decode against the peer over answers of the same shape from 1 KB to 21 MB,
// whose cost per byte should not grow with the size. Last, the memory a
// decoded answer of about 21.7 MB holds, against its text's size and against
// the peer's tree.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <string_view>

#include "backend/model/json.h"
#include "bench/bench_ratio.h"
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
    for (int i = 0; i < 16; ++i) unlocked.emplace_back("cosmetic_" + std::to_string(i));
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
JsonValue MakeEventPage() {
    static const char* NAMES[] = {"level_complete", "player_spotted", "rewarded_video_shown", "session_length",
                                  "upgrade_bought"};
    JsonList events;
    for (int i = 0; i < 37; ++i) {
        JsonTable params;
        params.Set("world", int32_t{i % 7});
        params.Set("stage", int32_t{i % 23});
        params.Set("duration", 12.345f + static_cast<float>(i));
        params.Set("placement", "level_complete_triple");
        params.Set("result", i % 3 == 0 ? "finished" : "skipped");
        params.Set("coins", int64_t{1000000LL * i + 17});
        params.Set("ab_group", i % 2 == 0 ? JsonValue("b") : JsonValue());
        JsonTable e;
        e.Set("event_type", NAMES[i % 5]);
        e.Set("event_id", "9b2f" + std::to_string(100000 + i) + "-4c1e-a7d0-5e2b9c1d3f4a");
        e.Set("device_time_ms", int64_t{1766836800000LL + i * 1537LL});
        e.Set("cumulative_session_time", int64_t{3600LL + i * 17});
        e.Set("order", int32_t{i});
        e.Set("session_id", int32_t{4242});
        e.Set("parameters", std::move(params));
        events.emplace_back(std::move(e));
    }
    JsonTable page;
    page.Set("page", int32_t{3});
    page.Set("player_id", "5f0c2a9e8b7d4c3a2b1e0f9d");
    page.Set("events", std::move(events));
    return JsonValue(std::move(page));
}

// A back-end answer of about 525 KB (890 records), written by hand rather than
// by our writer so that it holds raw UTF-8 and escapes as a server would send
// them: hundreds of records with texts, 32- and 64-bit ints, floats, booleans,
// nulls, nested arrays and objects.
std::string MakeBackendAnswer(int records = 890) {
    std::mt19937 rng(525);
    static const char* WORDS[] = {"vault", "guard", "laser", "caf\xC3\xA9", "r\xC3\xA9sum\xC3\xA9", "5\xE2\x82\xAC",
                                  "night", "\\\"quoted\\\"", "line\\nbreak", "\\u00e9t\\u00e9", "\xF0\x9F\x92\xB0",
                                  "tab\\there", "stealth", "heist"};
    auto words = [&](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) {
            if (i) s += ' ';
            s += WORDS[rng() % std::size(WORDS)];
        }
        return s;
    };
    std::string hits, order, helpers;
    for (int i = 0; i < records; ++i) {
        const std::string id = "prod-" + std::to_string(100000 + i * 37);
        const int64_t created = 1700000000000LL + static_cast<int64_t>(rng() % 100000000);
        std::string r = "{\"object_id\":\"" + id + "\", \"object_type\":\"vantrel_product\", \"created_on\":" +
                        std::to_string(created) + ", \"updated_on\":" + std::to_string(created + 86400000) +
                        ", \"deleted_on\":0, \"name\":\"" + words(3) + "\", \"description\":" +
                        (i % 4 == 0 ? std::string("null") : std::string("\"") + words(8) + "\"") + ", \"price\":" +
                        std::to_string(rng() % 10000) + "." + std::to_string(rng() % 100) + ", \"quantity\":" +
                        std::to_string(static_cast<int>(rng() % 2000000) - 1000000) + ", \"enabled\":" +
                        (i % 3 ? "true" : "false") + ", \"sort_order\":" + std::to_string(i) + ", \"weight\":" +
                        std::to_string(rng() % 1000) + "e-3, \"tags\":[\"" + words(1) + "\", \"" + words(1) +
                        "\", \"sale\"], \"prices\":[{\"currency_id\":\"coins\", \"amount\":" +
                        std::to_string(rng() % 100000) + "}, {\"currency_id\":\"gems\", \"amount\":" +
                        std::to_string(rng() % 500) + ", \"discount\":0." + std::to_string(rng() % 100) +
                        "}], \"meta\":{\"rank\":" + std::to_string(rng() % 100) + ", \"ab\":null, \"flags\":[true, false, " +
                        (i % 2 ? "true" : "false") + "], \"grid\":[[1, 2], [3, 4]], \"total_sold\":" +
                        std::to_string(4000000000LL + rng()) + "}}";
        if (i % 8 == 7) {
            if (!helpers.empty()) helpers += ", ";
            helpers += "\"" + id + "\":" + r;
        } else {
            if (!hits.empty()) hits += ", ";
            hits += "\"" + id + "\":" + r;
            if (!order.empty()) order += ", ";
            order += "\"" + id + "\"";
        }
    }
    return "{\"code\":200, \"status\":\"OK\", \"server_time\":1766836800123, \"resources\":{\"hits\":{" + hits +
           "}, \"order\":[" + order + "], \"helper_objects\":{" + helpers +
           "}, \"extra_data\":{\"freeze_requests\":false}}}";
}

// A table of 20,000 keys. Flooding keys are those whose unseeded standard
// hash falls in the lowest 256 slots of every power-of-two index up to 65,536
// slots: one long probe cluster for an index keyed by that hash. Ordinary keys
// are the same kind of names taken in turn.
std::string MakeKeyTable(bool flooding) {
    std::string text = "{";
    int found = 0;
    for (uint64_t n = 0; found < 20000; ++n) {
        const std::string key = std::string("k") + std::to_string(n * 7 + 1000000);
        if (flooding && (std::hash<std::string_view>{}(key) & 0xFFFF) >= 256) continue;
        if (found++) text += ", ";
        text += "\"" + key + "\":" + std::to_string(found);
    }
    return text + "}";
}

const std::string& Text(int which) {
    static const std::string TEXTS[] = {*JsonSerializer::JsonEncode(MakeSaveBucket()),
                                        *JsonSerializer::JsonEncode(MakeEventPage()), MakeBackendAnswer(),
                                        MakeKeyTable(true), MakeKeyTable(false)};
    return TEXTS[which];
}
enum Doc { SAVE_BUCKET, EVENT_PAGE, BACKEND_ANSWER, FLOODING_KEYS, ORDINARY_KEYS };

// The decode sweep: back-end answers by their record count, from about 1 KB
// to about 21.7 MB, each made once when first needed.
constexpr int SWEEP_RECORDS[] = {2, 7, 28, 110, 440, 1760, 7000, 35900};
const std::string& SweepText(int records) {
    static std::map<int, std::string> texts;
    auto it = texts.find(records);
    if (it == texts.end()) it = texts.emplace(records, MakeBackendAnswer(records)).first;
    return it->second;
}

// Node counts of a tree: tables, lists, texts, numbers, bools, nulls, members,
// and the bytes of every key and text.
struct Counts {
    uint64_t tables = 0, lists = 0, texts = 0, numbers = 0, bools = 0, nulls = 0, members = 0, textBytes = 0;
    bool operator==(const Counts&) const = default;
};

void CountOurs(const JsonValue& v, Counts& c) {
    if (const auto* t = v.GetTable()) {
        ++c.tables;
        for (const auto& [key, value] : *t) {
            ++c.members;
            c.textBytes += key.size();
            CountOurs(value, c);
        }
    } else if (const auto* l = v.GetList()) {
        ++c.lists;
        for (const auto& e : *l) CountOurs(e, c);
    } else if (const auto* s = v.GetString()) {
        ++c.texts;
        c.textBytes += s->size();
    } else if (v.IsNumber()) {
        ++c.numbers;
    } else if (v.IsBool()) {
        ++c.bools;
    } else if (v.IsNone()) {
        ++c.nulls;
    }
}

void CountPeer(const rapidjson::Value& v, Counts& c) {
    if (v.IsObject()) {
        ++c.tables;
        for (auto m = v.MemberBegin(); m != v.MemberEnd(); ++m) {
            ++c.members;
            c.textBytes += m->name.GetStringLength();
            CountPeer(m->value, c);
        }
    } else if (v.IsArray()) {
        ++c.lists;
        for (const auto& e : v.GetArray()) CountPeer(e, c);
    } else if (v.IsString()) {
        ++c.texts;
        c.textBytes += v.GetStringLength();
    } else if (v.IsNumber()) {
        ++c.numbers;
    } else if (v.IsBool()) {
        ++c.bools;
    } else if (v.IsNull()) {
        ++c.nulls;
    }
}

constexpr unsigned PEER_FLAGS = rapidjson::kParseFullPrecisionFlag;

JsonValue DecodeOurs(int doc) {
    // The back-end answer goes through the back-end codec, the rest through the core codec.
    return doc == BACKEND_ANSWER ? JSON::JsonDecode(Text(doc)) : JsonSerializer::JsonDecode(Text(doc));
}

void BM_Decode_Ours(benchmark::State& state) {
    const int doc = static_cast<int>(state.range(0));
    for (auto _ : state) {
        JsonValue v = DecodeOurs(doc);
        benchmark::DoNotOptimize(v);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Text(doc).size()));
}

void BM_Decode_RapidJson(benchmark::State& state) {
    const int doc = static_cast<int>(state.range(0));
    for (auto _ : state) {
        rapidjson::Document d;
        d.Parse<PEER_FLAGS>(Text(doc).data(), Text(doc).size());
        benchmark::DoNotOptimize(d);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Text(doc).size()));
}

void BM_DecodeSweep_Ours(benchmark::State& state) {
    const std::string& text = SweepText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        JsonValue v = JSON::JsonDecode(text);
        benchmark::DoNotOptimize(v);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_DecodeSweep_RapidJson(benchmark::State& state) {
    const std::string& text = SweepText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        rapidjson::Document d;
        d.Parse<PEER_FLAGS>(text.data(), text.size());
        benchmark::DoNotOptimize(d);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_Encode_Ours(benchmark::State& state) {
    const int doc = static_cast<int>(state.range(0));
    const JsonValue tree = DecodeOurs(doc);
    for (auto _ : state) {
        auto out = JsonSerializer::JsonEncode(tree);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Text(doc).size()));
}

void BM_Encode_RapidJson(benchmark::State& state) {
    const int doc = static_cast<int>(state.range(0));
    rapidjson::Document d;
    d.Parse<PEER_FLAGS>(Text(doc).data(), Text(doc).size());
    for (auto _ : state) {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        d.Accept(writer);
        std::string out(buffer.GetString(), buffer.GetSize());
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Text(doc).size()));
}

void CheckSameWork() {
    for (int doc : {SAVE_BUCKET, EVENT_PAGE, BACKEND_ANSWER, FLOODING_KEYS, ORDINARY_KEYS}) {
        rapidjson::Document d;
        d.Parse<PEER_FLAGS>(Text(doc).data(), Text(doc).size());
        BenchRatio::Require(!d.HasParseError(), "the peer does not read a document");
        Counts ours, peer;
        CountOurs(DecodeOurs(doc), ours);
        CountPeer(d, peer);
        BenchRatio::Require(ours == peer && ours.members > 0, "decoded trees differ in their node counts");
    }
    for (int records : SWEEP_RECORDS) {
        const std::string& text = SweepText(records);
        rapidjson::Document d;
        d.Parse<PEER_FLAGS>(text.data(), text.size());
        BenchRatio::Require(!d.HasParseError(), "the peer does not read a sweep answer");
        Counts ours, peer;
        CountOurs(JSON::JsonDecode(text), ours);
        CountPeer(d, peer);
        BenchRatio::Require(ours == peer && ours.members > 0, "decoded sweep trees differ in their node counts");
    }
}

// "12.7 KB", "1.1 MB": a document's size in the tables.
std::string SizeName(std::size_t bytes) {
    char size[32];
    if (bytes < 1000000) std::snprintf(size, sizeof size, "%.1f KB", static_cast<double>(bytes) / 1e3);
    else std::snprintf(size, sizeof size, "%.1f MB", static_cast<double>(bytes) / 1e6);
    return size;
}

// Heap bytes in use, chunk overheads included (the C library's own count).
std::size_t HeapInUse() { return mallinfo2().uordblks; }

// The memory a decoded back-end answer of about 21.7 MB holds (the same kind of
// records, 35,900 of them), against its text and against the peer's tree.
void ReportTreeMemory() {
    const std::string text = MakeBackendAnswer(35900);
    const std::size_t base = HeapInUse();
    double ours = 0, peer = 0;
    {
        const JsonValue tree = JSON::JsonDecode(text);
        ours = static_cast<double>(HeapInUse() - base);
        BenchRatio::Require(tree.IsTable(), "the large answer does not decode");
    }
    {
        rapidjson::Document d;
        d.Parse<PEER_FLAGS>(text.data(), text.size());
        peer = static_cast<double>(HeapInUse() - base);
        BenchRatio::Require(!d.HasParseError(), "the peer does not read the large answer");
    }
    const double megabytes = static_cast<double>(text.size()) / 1e6;
    std::printf("RATIO\tJSON tree memory, back-end answer %.1f MB\tits text\t%.2f\n", megabytes,
                ours / static_cast<double>(text.size()));
    std::printf("RATIO\tJSON tree memory, back-end answer %.1f MB\tRapidJSON DOM, full precision\t%.2f\n", megabytes,
                ours / peer);
    std::fflush(stdout);
}

}  // namespace

BENCHMARK(BM_Decode_Ours)->DenseRange(SAVE_BUCKET, ORDINARY_KEYS);
BENCHMARK(BM_Decode_RapidJson)->DenseRange(SAVE_BUCKET, BACKEND_ANSWER);
BENCHMARK(BM_DecodeSweep_Ours)->Apply([](benchmark::internal::Benchmark* b) {
    for (int records : SWEEP_RECORDS) b->Arg(records);
});
BENCHMARK(BM_DecodeSweep_RapidJson)->Apply([](benchmark::internal::Benchmark* b) {
    for (int records : SWEEP_RECORDS) b->Arg(records);
});
BENCHMARK(BM_Encode_Ours)->DenseRange(SAVE_BUCKET, BACKEND_ANSWER);
BENCHMARK(BM_Encode_RapidJson)->DenseRange(SAVE_BUCKET, BACKEND_ANSWER);

int main(int argc, char** argv) {
    CheckSameWork();
    std::vector<BenchRatio::Comparison> comparisons;
    const char* DOCS[] = {"save bucket", "event page", "back-end answer"};
    const std::string peer = "RapidJSON DOM, full precision";
    for (int doc = SAVE_BUCKET; doc <= BACKEND_ANSWER; ++doc) {
        const std::string arg = "/" + std::to_string(doc);
        comparisons.push_back({"JSON decode, " + std::string(DOCS[doc]) + " " + SizeName(Text(doc).size()), peer,
                               "BM_Decode_Ours" + arg, "BM_Decode_RapidJson" + arg});
    }
    for (int records : SWEEP_RECORDS) {
        const std::string arg = std::string("/").append(std::to_string(records));
        comparisons.push_back({"JSON decode vs size, back-end answer shape | " + SizeName(SweepText(records).size()),
                               peer, "BM_DecodeSweep_Ours" + arg, "BM_DecodeSweep_RapidJson" + arg});
    }
    for (int doc = SAVE_BUCKET; doc <= BACKEND_ANSWER; ++doc) {
        const std::string arg = "/" + std::to_string(doc);
        comparisons.push_back({"JSON encode, " + std::string(DOCS[doc]), peer, "BM_Encode_Ours" + arg,
                               "BM_Encode_RapidJson" + arg});
    }
    comparisons.push_back({"JSON decode, 20,000 keys flooding an unseeded index", "ours, 20,000 ordinary keys",
                           "BM_Decode_Ours/" + std::to_string(FLOODING_KEYS),
                           "BM_Decode_Ours/" + std::to_string(ORDINARY_KEYS)});
    const int status = BenchRatio::Main(argc, argv, comparisons);
    if (status == 0) ReportTreeMemory();
    return status;
}
