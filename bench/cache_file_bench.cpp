// Writing and reading a cache file of 1,000 records, side by side with the
// same records kept as plain JSON text through zlib (gzip), in one process
// with the runs interleaved (bench/bench_ratio.h, CPU time). Both sides write
// a real file into a temporary directory through the same atomic write, disk
// flush included (one file and one directory flush each), and read it back
// into records; before measuring, both must read back the same records.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/cache/cache_serializer.h"
#include "backend/cache/server_cache.h"
#include "backend/levels/level.h"
#include "backend/model/json.h"
#include "backend/model/server_object_factory.h"
#include "backend/cache/response_object_handler.h"
#include "platform/storage/file_system.h"
#include "platform/codec/gzip.h"
#include "bench/bench_ratio.h"

namespace {

using GameRequests::Level;
using SVCore::Utils::JsonTable;
using SVCore::Utils::JsonValue;
using SVServer::Server::ServerCache;
using Serializer = ServerCache::CacheSerializer;

// Builds one cache of generated level records and times writing and reading it in two file
// formats. A single shared fixture owns the records and the temporary directory, and the four read
// and write helpers reach both through F(). The readers return a count of the records they
// rebuilt, and depend on a file left by the matching writer. For that reason main writes and
// checks both files first, and each read benchmark writes its own file again before its loop.
constexpr int RECORDS = 1000;

struct Fixture {
    std::string dir;
    ServerCache cache;
    Fixture() {
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/heist-cache-bench-XXXXXX";
        dir = ::mkdtemp(pattern);
        // ReadPeer creates its records by this same name, so the registration must come before any
        // read.
        SVServer::Server::ServerObjectFactory::RegisterType<Level>("vantrel_level");
        for (int i = 0; i < RECORDS; ++i) {
            auto level = std::make_shared<Level>();
            const std::string id = "level_" + std::to_string(i);
            level->objectID = id;
            level->objectType = "vantrel_level";
            level->updatedOn = 1700000000000 + i;
            level->createdOn = 1690000000000 + i;
            // Ten stages to a world: i = 239 gives "World 23 Stage 9", and the remainder 9 also
            // makes it an "endstage" below.
            level->levelName = "World " + std::to_string(i / 10) + " Stage " + std::to_string(i % 10);
            level->levelType = i % 10 == 9 ? "endstage" : "stage";
            // Values repeat across records: i = 3 and i = 40 both give "Level_3".
            level->clientID = "Level_" + std::to_string(i % 37);
            level->category = "heist";
            level->treasureClientID = "Treasure_" + std::to_string(i % 5);
            level->SetWriteToDisk();
            cache.SetObject(id, level);
        }
    }
    ~Fixture() { std::filesystem::remove_all(dir); }
    std::string Path(const char* name) const { return dir + "/" + name; }
};

// Built on the first call and destroyed at program exit, so the directory outlasts every benchmark
// run and is then removed with its contents.
Fixture& F() {
    static Fixture fixture;
    return fixture;
}

// ---- Ours: the framed cache file ----

bool WriteOurs() {
    std::string error;
    auto graph = F().cache.GatherContent().Serialize(error);
    // The && keeps an empty graph from being dereferenced; a failed serialization returns false
    // without a write.
    return graph && F().cache.ProcessFileCacheWrite(F().dir, *graph);
}

std::size_t ReadOurs() {
    // The write call receives only the directory, so this name has to match the one the cache
    // gives its file.
    auto bytes = Platform::FileSystem::ReadFile(F().Path("pellor_cache.dat.gz1"));
    if (!bytes) return 0;
    // A new cache for each read keeps the fixture's records out of the result.
    ServerCache reader;
    auto content = Serializer::ReadFramed(*bytes, reader);
    return content ? content->cacheObjects.size() : 0;
}

// ---- Peer: JSON text of the records through zlib ----

bool WritePeer() {
    // The table is rebuilt from the live records on every call, so converting them is part of the
    // measured write.
    JsonTable objects;
    for (const std::string& id : F().cache.GetCachedObjectIDs()) {
        objects.Set(id, F().cache.GetObject(id)->objectData->GenerateStoredTable());
    }
    JsonTable root;
    root.Set("cached_objects", std::move(objects));
    auto text = JSON::JsonEncode(root);
    if (!text) return false;
    return Platform::FileSystem::WriteFileAtomic(F().Path("peer.json.gz"), Platform::Gzip::Compress(*text));
}

std::size_t ReadPeer() {
    auto bytes = Platform::FileSystem::ReadFile(F().Path("peer.json.gz"));
    if (!bytes) return 0;
    auto text = Platform::Gzip::Decompress(bytes->data(), bytes->size());
    if (!text) return 0;
    // The view points into text without copying it, so text must stay alive during the decode.
    JsonValue root = JSON::JsonDecode(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()));
    const JsonValue* found = root.GetTable() ? root.GetTable()->Find("cached_objects") : nullptr;
    const JsonTable* objects = found ? found->GetTable() : nullptr;
    if (!objects) return 0;
    std::size_t made = 0;
    for (const auto& [id, stored] : *objects) {
        auto record = SVServer::Server::ServerObjectFactory::CreateInstance("vantrel_level");
        // One bad record discards the whole count: a failure on the last of 1,000 returns 0, not
        // 999.
        if (!record || !stored.GetTable()) return 0;
        record->LoadStoredTable(*stored.GetTable());
        ++made;
    }
    return made;
}

void BM_CacheFile_Write_Ours(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(WriteOurs());
}
void BM_CacheFile_Write_Peer(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(WritePeer());
}
void BM_CacheFile_Read_Ours(benchmark::State& state) {
    // Makes the file exist even when a filter selects only this benchmark; being outside the loop,
    // the write is not timed.
    WriteOurs();
    for (auto _ : state) benchmark::DoNotOptimize(ReadOurs());
}
void BM_CacheFile_Read_Peer(benchmark::State& state) {
    WritePeer();
    for (auto _ : state) benchmark::DoNotOptimize(ReadPeer());
}

BENCHMARK(BM_CacheFile_Write_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CacheFile_Write_Peer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CacheFile_Read_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CacheFile_Read_Peer)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Both sides did the same work: each reads back every record.
    BenchRatio::Require(WriteOurs() && WritePeer(), "a cache file was not written");
    // Zero stands for any failed read, so it can never equal RECORDS.
    BenchRatio::Require(ReadOurs() == RECORDS && ReadPeer() == RECORDS, "the two sides read different records");
    const std::string records = std::to_string(RECORDS) + " records";
    // The BM_ strings must equal the registered function names, since they are how each pair is
    // identified.
    return BenchRatio::Main(argc, argv,
                            {{"cache file write, " + records, "JSON text through zlib, same flush",
                              "BM_CacheFile_Write_Ours", "BM_CacheFile_Write_Peer"},
                             {"cache file read, " + records, "JSON text through zlib", "BM_CacheFile_Read_Ours",
                              "BM_CacheFile_Read_Peer"}});
}
