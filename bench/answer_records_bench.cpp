// What the record model costs per record of an answer, side by side with the
// decoded tree alone, in one process with the runs interleaved: an answer of
// 20,000 level records (about 4 MiB of text, the size of the largest answers
// the back end sends) decoded and turned into records in an object cache,
// against the same text decoded into the JSON tree and nothing more. Two
// ratios: CPU time (decode and records / decode), and the memory the records
// keep afterwards per record against the memory of the decoded tree (counted
// by this program's own allocation counter, outside the timed runs; the JSON
// block cache may keep up to 1 MiB of freed blocks between the two counts).

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "backend/cache/server_cache.h"
#include "backend/levels/level.h"
#include "backend/model/json.h"
#include "backend/model/server_object_factory.h"
#include "backend/cache/response_object_handler.h"
#include "bench/bench_ratio.h"

// ---- Allocation counter: live bytes of every new and delete while on ----
// Off during the timed runs, so that neither side pays for it.

namespace {
std::atomic<long long> s_liveBytes{0};
std::atomic<bool> s_counting{false};

void Count(void* p, long long sign) {
    if (s_counting.load(std::memory_order_relaxed))
        s_liveBytes.fetch_add(sign * static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
}

// Out of line, so that no delete expression is seen to release operator-new
// memory with free() (the compiler would take it for a mismatch).
[[gnu::noinline]] void* Acquire(std::size_t size, std::size_t align) {
    void* p = align ? std::aligned_alloc(align, (size + align - 1) / align * align) : std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    Count(p, 1);
    return p;
}
[[gnu::noinline]] void Release(void* p) noexcept {
    if (!p) return;
    Count(p, -1);
    std::free(p);
}
}  // namespace

void* operator new(std::size_t size) { return Acquire(size, 0); }
void* operator new[](std::size_t size) { return Acquire(size, 0); }
// The decoded tree's arena chunks are page-aligned.
void* operator new(std::size_t size, std::align_val_t align) { return Acquire(size, static_cast<std::size_t>(align)); }
void* operator new[](std::size_t size, std::align_val_t align) { return Acquire(size, static_cast<std::size_t>(align)); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Release(p); }

namespace {

using GameRequests::Level;
using SVCore::Utils::JsonTable;
using SVCore::Utils::JsonValue;
using SVServer::Server::ResponseObjectHandler;
using SVServer::Server::ServerCache;

constexpr std::size_t RECORDS = 20000;

// The "resources" of an answer with RECORDS level hits, as the back end writes them.
std::string MakeAnswer() {
    std::string hits, order;
    for (std::size_t i = 0; i < RECORDS; ++i) {
        const std::string id = "level_" + std::to_string(i);
        if (i) {
            hits += ',';
            order += ',';
        }
        hits += "\"" + id + "\":{\"object_id\":\"" + id +
                "\",\"object_type\":\"vantrel_level\",\"deleted_on\":0,\"created_on\":" +
                std::to_string(1690000000000LL + i) + ",\"updated_on\":" + std::to_string(1700000000000LL + i) +
                ",\"name\":\"World " + std::to_string(i / 10) + " Stage " + std::to_string(i % 10) +
                "\",\"level_type\":\"" + (i % 10 == 9 ? "endstage" : "stage") + "\",\"client_id\":\"Level_" +
                std::to_string(i % 37) + "\",\"category_id\":\"heist\",\"treasure_client_id\":\"Treasure_" +
                std::to_string(i % 5) + "\"}";
        order += "\"" + id + "\"";
    }
    return "{\"hits\":{" + hits + "},\"order\":[" + order + "],\"helper_objects\":{}}";
}

const std::string& Answer() {
    static const std::string text = [] {
        SVServer::Server::ServerObjectFactory::RegisterType<Level>("vantrel_level");
        return MakeAnswer();
    }();
    return text;
}

// Ours: the answer decoded and made into records held by an object cache.
std::size_t Records(ServerCache& cache) {
    JsonValue tree = JSON::JsonDecode(Answer());
    JsonTable* resources = tree.GetTable();
    if (!resources) return 0;
    ResponseObjectHandler handler(std::move(*resources), cache);
    return handler.GetNumHitIDs();
}

// Peer: the decoded tree alone.
std::size_t TreeHits(const JsonValue& tree) {
    const JsonTable* resources = tree.GetTable();
    const JsonValue* hits = resources ? resources->Find("hits") : nullptr;
    return hits && hits->GetTable() ? hits->GetTable()->Size() : 0;
}

void BM_Answer_DecodeAndRecords(benchmark::State& state) {
    for (auto _ : state) {
        ServerCache cache;
        benchmark::DoNotOptimize(Records(cache));
    }
}
void BM_Answer_DecodedTree(benchmark::State& state) {
    for (auto _ : state) {
        JsonValue tree = JSON::JsonDecode(Answer());
        benchmark::DoNotOptimize(TreeHits(tree));
    }
}

BENCHMARK(BM_Answer_DecodeAndRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Answer_DecodedTree)->Unit(benchmark::kMillisecond);

// Bytes kept by the decoded tree, and by the records (the tree given up), each held at the end.
struct Kept {
    long long tree = 0;
    long long records = 0;
};

Kept MeasureKept() {
    s_counting = true;
    Kept kept;
    {
        const long long before = s_liveBytes.load();
        JsonValue tree = JSON::JsonDecode(Answer());
        kept.tree = s_liveBytes.load() - before;
        BenchRatio::Require(TreeHits(tree) == RECORDS, "the tree holds every hit");
    }
    {
        const long long before = s_liveBytes.load();
        ServerCache cache;
        BenchRatio::Require(Records(cache) == RECORDS, "a record for every hit");
        BenchRatio::Require(cache.GetCachedObjectIDs().size() == RECORDS, "every record is cached");
        kept.records = s_liveBytes.load() - before;
    }
    s_counting = false;
    return kept;
}

}  // namespace

int main(int argc, char** argv) {
    Answer();
    {
        ServerCache cache;
        BenchRatio::Require(Records(cache) == TreeHits(JSON::JsonDecode(Answer())), "records and tree hits");
    }
    int status = BenchRatio::Main(argc, argv,
                                  {{"answer of 20,000 records: decode and records", "the decoded tree alone",
                                    "BM_Answer_DecodeAndRecords", "BM_Answer_DecodedTree"}});
    const Kept kept = MeasureKept();
    std::printf("memory per record: decoded tree %.0f bytes, records %.0f bytes (text %.0f bytes)\n",
                static_cast<double>(kept.tree) / RECORDS, static_cast<double>(kept.records) / RECORDS,
                static_cast<double>(Answer().size()) / RECORDS);
    std::printf("RATIO\tmemory kept per record of an answer\tthe decoded tree alone\t%.2f\n",
                static_cast<double>(kept.records) / static_cast<double>(kept.tree));
    std::fflush(stdout);
    return status;
}
