// A save bucket's write, side by side with plain peers, in two ways:
// - CPU part (key table to JSON, gzip, Base64, the stored form's JSON, into
//   the key-value store's memory; no flush) against zlib deflating the same
//   key-table bytes on a reused stream into a reused buffer. Before timing,
//   both outputs are inflated and compared with the key table's bytes.
// - The save with its flush (the stored form written durably to the store's
//   file) against plain SQLite upserting the same stored texts into a table
//   of the same shape: WAL, synchronous=FULL, one autocommit statement per
//   save, SQLite's own passive checkpoints. Before timing, the peer's row is
//   compared with the store's. Syncs per flush of both sides are counted
//   through a wrapped SQLite file layer and printed with the wall-time ratio
//   (a sync is mostly waiting, which the CPU-time ratio leaves out). This
//   peer stores our encoded text as it is: the encode is our work alone.
// - The same save with its flush against a peer that does the encode with
//   the plain libraries too: zlib deflating the key-table bytes on a reused
//   stream, OpenSSL's Base64, the stored form's JSON put together by hand,
//   then the same plain SQLite upsert. Its text is compared with ours first
//   (the same zlib level and parameters give the same bytes).
// Everything runs interleaved in one process (bench/bench_ratio.h).

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_ratio.h"
#include "core/save_data/buckets/bucket_base.h"
#include "core/save_data/project_save_data_interface.h"
#include "core/save_data/save_data_codec.h"
#include "core/save_data/save_data_hooks.h"
#include "core/save_data/save_data_manager.h"
#include "platform/storage/key_value_store.h"
#include "tests/support/sqlite_fault_injector.h"

namespace {

using SVCore::SaveData::BucketBase;
using SVCore::SaveData::SaveDataCodec;
using SVCore::SaveData::SaveDataManager;

constexpr const char* BUCKET = "BUCKET_GAMEPLAYSUBMODULE";

// The game template's bucket as a long-played game holds it (about 2.6 KB of JSON).
void FillBucket(SaveDataManager& m) {
    m.SetLongInternal("simple_bank_money", "", 98765432101LL);
    m.SetIntInternal("progress_manager_level", "", 41);
    m.SetIntInternal("progress_manager_stage", "", 3);
    m.SetIntInternal("while_away_time_stamp", "", 1780315200);
    m.SetFloatInternal("progress_reward_current_progress", "", 0.6875f);
    m.SetIntInternal("prize_box_keys", "", 2);
    m.SetIntInternal("visits_to_prize_box_screen", "", 17);
    const char* upgrades[] = {"speed", "stealth", "offline_earnings", "income", "taser_charge", "lockpick"};
    for (const char* u : upgrades) {
        m.SetIntInternal("upgrade_manager_upgrade", u, 12);
        m.SetBoolInternal("upgrade_purchased", u, true);
        m.SetIntInternal("upgrade_unafford_cost", u, 4);
        m.SetIntInternal("upgrade_afford_cost", u, 9);
        m.SetIntInternal("double_button_ignore_count", u, 1);
    }
    std::vector<std::string> items;
    for (int i = 0; i < 24; ++i) items.push_back("cosmetic_item_" + std::to_string(i) + "_crowbar");
    m.SetList("unlocked_items", "takedown", items);
    m.SetList("seen_cosmetics", "takedown", std::vector<std::string>(items.begin(), items.begin() + 16));
    m.SetList("skipped_items", "takedown", std::vector<std::string>(items.begin(), items.begin() + 3));
    m.SetStringInternal("current_cosmetic", "takedown", "cosmetic_item_7_crowbar");
}

std::string Inflate(const uint8_t* data, std::size_t size) {
    z_stream s{};
    if (inflateInit2(&s, 15 + 16) != Z_OK) return "";
    std::string out;
    char buffer[16384];
    s.next_in = const_cast<Bytef*>(data);
    s.avail_in = static_cast<uInt>(size);
    int r = Z_OK;
    while (r == Z_OK) {
        s.next_out = reinterpret_cast<Bytef*>(buffer);
        s.avail_out = sizeof buffer;
        r = inflate(&s, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - s.avail_out);
    }
    inflateEnd(&s);
    return r == Z_STREAM_END ? out : "";
}

// The peer: one deflate state and one output buffer for the whole run.
class ReusedDeflate {
public:
    ReusedDeflate() { deflateInit2(&m_stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY); }
    ~ReusedDeflate() { deflateEnd(&m_stream); }
    std::size_t Compress(const std::string& text) {
        deflateReset(&m_stream);
        m_out.resize(std::max<std::size_t>(m_out.size(), deflateBound(&m_stream, text.size())));
        m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
        m_stream.avail_in = static_cast<uInt>(text.size());
        m_stream.next_out = m_out.data();
        m_stream.avail_out = static_cast<uInt>(m_out.size());
        deflate(&m_stream, Z_FINISH);
        return m_stream.total_out;
    }
    const uint8_t* Data() const { return m_out.data(); }

private:
    z_stream m_stream{};
    std::vector<uint8_t> m_out;
};

// The peer of the save with its flush: one connection, one prepared upsert.
class PlainSqlite {
public:
    explicit PlainSqlite(const std::string& path) {
        if (sqlite3_open(path.c_str(), &m_db) != SQLITE_OK) return;
        sqlite3_exec(m_db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_exec(m_db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        sqlite3_exec(m_db, "CREATE TABLE IF NOT EXISTS entries (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)",
                     nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(m_db, "INSERT OR REPLACE INTO entries (key, type, value) VALUES (?1, 3, ?2)", -1, &m_upsert,
                           nullptr);
    }
    ~PlainSqlite() {
        sqlite3_finalize(m_upsert);
        sqlite3_close(m_db);
    }
    bool Upsert(const std::string& key, const std::string& value) {
        sqlite3_bind_text(m_upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_text(m_upsert, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
        const bool done = sqlite3_step(m_upsert) == SQLITE_DONE;
        sqlite3_reset(m_upsert);
        return done;
    }
    std::string Read(const std::string& key) {
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(m_db, "SELECT value FROM entries WHERE key = ?1", -1, &select, nullptr);
        sqlite3_bind_text(select, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        std::string value;
        if (sqlite3_step(select) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
            value.assign(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(select, 0)));
        }
        sqlite3_finalize(select);
        return value;
    }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_upsert = nullptr;
};

struct Setup {
    std::filesystem::path dir;
    // Counts the syncs of both sides' files (no fault is set).
    std::unique_ptr<TestSupport::SqliteFaultInjector> syncs = std::make_unique<TestSupport::SqliteFaultInjector>();
    std::unique_ptr<ProjectSaveDataInterface> project = std::make_unique<ProjectSaveDataInterface>();
    std::unique_ptr<SaveDataManager> manager = std::make_unique<SaveDataManager>();
    BucketBase* bucket = nullptr;
    std::string keyTable;
    // The key table's JSON for each value the saves alternate between.
    std::string keyTables[2];
    ReusedDeflate peer;
    std::string peerText;
    std::unique_ptr<PlainSqlite> plain;
    // The bucket's stored text for each value the saves alternate between.
    std::string stored[2];
};

Setup* s_setup = nullptr;

// Per side: flushes, their syncs, and wall time per flush of each run.
struct FlushTally {
    int64_t flushes = 0;
    int64_t syncs = 0;
    std::vector<double> wallPerFlush;
};
std::map<std::string, FlushTally> s_tallies;

template <class Save>
void TimedFlushes(benchmark::State& state, const char* side, Save&& save) {
    const int syncsBefore = s_setup->syncs->Syncs();
    const auto start = std::chrono::steady_clock::now();
    int64_t n = 0;
    for (auto _ : state) {
        if (!save(n++)) state.SkipWithError("the save failed");
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    FlushTally& tally = s_tallies[side];
    tally.flushes += n;
    tally.syncs += s_setup->syncs->Syncs() - syncsBefore;
    if (n > 0) tally.wallPerFlush.push_back(wall / static_cast<double>(n));
    state.counters["syncs_per_flush"] =
        n > 0 ? static_cast<double>(s_setup->syncs->Syncs() - syncsBefore) / static_cast<double>(n) : 0.0;
}

// Both sides alternate between the bucket's two values: a bucket set again to
// what its last save wrote is not encoded again.
void BM_BucketSave_Ours(benchmark::State& state) {
    int64_t n = 0;
    for (auto _ : state) {
        s_setup->manager->SetIntInternal("prize_box_keys", "", 2 + static_cast<int>(n++ & 1));
        s_setup->bucket->SaveToDisk();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s_setup->keyTable.size()));
}

void BM_BucketSave_Peer(benchmark::State& state) {
    int64_t n = 0;
    for (auto _ : state) benchmark::DoNotOptimize(s_setup->peer.Compress(s_setup->keyTables[n++ & 1]));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s_setup->keyTable.size()));
}

// The save alternates the bucket between two values, so every flush writes new bytes.
bool SaveAndFlush(int64_t n) {
    s_setup->manager->SetIntInternal("prize_box_keys", "", 2 + static_cast<int>(n & 1));
    s_setup->bucket->SaveToDisk();
    return Platform::KeyValueStore::Default().Flush();
}

void BM_BucketSaveFlush_Ours(benchmark::State& state) { TimedFlushes(state, "ours", &SaveAndFlush); }

void BM_BucketSaveFlush_Peer(benchmark::State& state) {
    TimedFlushes(state, "peer", [](int64_t n) { return s_setup->plain->Upsert(BUCKET, s_setup->stored[n & 1]); });
}

// The stored form's text built from the key table with zlib and OpenSSL, into a reused text.
const std::string& PeerStoredForm(const std::string& keyTable) {
    static const std::string PREFIX = "{\"version\":\"1.1.3.2185\", \"compressed\":true, \"data\":\"";
    const std::size_t packed = s_setup->peer.Compress(keyTable);
    std::string& text = s_setup->peerText;
    text.resize(PREFIX.size() + (packed + 2) / 3 * 4 + 1);
    std::copy(PREFIX.begin(), PREFIX.end(), text.begin());
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data() + PREFIX.size()),
                                        s_setup->peer.Data(), static_cast<int>(packed));
    text.resize(PREFIX.size() + static_cast<std::size_t>(written));
    text += "\"}";
    return text;
}

void BM_BucketSaveFlush_PeerEncode(benchmark::State& state) {
    TimedFlushes(state, "peer encode",
                 [](int64_t n) { return s_setup->plain->Upsert(BUCKET, PeerStoredForm(s_setup->keyTables[n & 1])); });
}

// The store's part alone: the stored text set and flushed.
void BM_StoreFlush_Ours(benchmark::State& state) {
    TimedFlushes(state, "store", [](int64_t n) {
        auto& store = Platform::KeyValueStore::Default();
        store.SetString(BUCKET, s_setup->stored[n & 1]);
        return store.Flush();
    });
}

// Both sides produce a gzip stream of exactly the key table's bytes.
bool SameCompression(Setup& setup) {
    setup.manager->SetIntInternal("prize_box_keys", "", 2);
    setup.bucket->SaveToDisk();
    auto stored = SaveDataCodec::Decode(Platform::KeyValueStore::Default().GetString(BUCKET));
    if (!stored || !stored->IsTable()) return false;
    const auto* data = stored->AsTable().Find(BucketBase::KEY_DATA);
    if (data == nullptr || !data->IsString()) return false;
    auto ours = SaveDataCodec::Decompress(data->AsString());
    const std::size_t peerSize = setup.peer.Compress(setup.keyTable);
    return ours && *ours == setup.keyTable && Inflate(setup.peer.Data(), peerSize) == setup.keyTable;
}

// Both sides leave the same stored text in their file, for both values.
bool SameRows(Setup& setup) {
    for (int n = 0; n < 2; ++n) {
        if (!SaveAndFlush(n)) return false;
        setup.stored[n] = Platform::KeyValueStore::Default().GetString(BUCKET);
        if (!setup.plain->Upsert(BUCKET, setup.stored[n])) return false;
        auto reopened = Platform::KeyValueStore::Open((setup.dir / "prefs.sqlite").string());
        if (reopened->GetString(BUCKET) != setup.stored[n] || setup.plain->Read(BUCKET) != setup.stored[n]) return false;
        setup.keyTables[n] = SaveDataCodec::Encode(SVCore::Utils::JsonValue(setup.bucket->GetData())).value_or("");
        if (PeerStoredForm(setup.keyTables[n]) != setup.stored[n]) return false;
    }
    return setup.stored[0] != setup.stored[1];
}

double Percentile(std::vector<double> v, double at) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(at * static_cast<double>(v.size() - 1) + 0.5)];
}

// Syncs per flush of each side, and the wall-time ratio against the peer
// (min / median / max over runs paired in order).
void PrintFlushFacts() {
    struct Side {
        const char* tally;
        const char* what;
    };
    const Side peers[] = {{"peer", "plain SQLite upsert"}, {"peer encode", "zlib + Base64 + plain SQLite upsert"}};
    for (const Side& p : peers) {
        const FlushTally& peer = s_tallies[p.tally];
        if (peer.flushes == 0) continue;
        std::printf("SYNCS\t%s\t%.3f per flush (%lld flushes)\n", p.what,
                    static_cast<double>(peer.syncs) / static_cast<double>(peer.flushes),
                    static_cast<long long>(peer.flushes));
    }
    const struct {
        Side ours;
        Side peer;
    } pairs[] = {{{"ours", "bucket save + Flush"}, peers[0]},
                 {{"ours", "bucket save + Flush"}, peers[1]},
                 {{"store", "store SetString + Flush"}, peers[0]}};
    for (const auto& pair : pairs) {
        const FlushTally& ours = s_tallies[pair.ours.tally];
        const FlushTally& peer = s_tallies[pair.peer.tally];
        if (ours.flushes == 0 || peer.flushes == 0) continue;
        std::vector<double> ratios;
        for (std::size_t i = 0; i < std::min(ours.wallPerFlush.size(), peer.wallPerFlush.size()); ++i)
            if (peer.wallPerFlush[i] > 0) ratios.push_back(ours.wallPerFlush[i] / peer.wallPerFlush[i]);
        std::printf("SYNCS\t%s\t%.3f per flush (%lld flushes)\n", pair.ours.what,
                    static_cast<double>(ours.syncs) / static_cast<double>(ours.flushes), static_cast<long long>(ours.flushes));
        std::printf("WALL\t%s\t%s\t%.2f / %.2f / %.2f (min / median / max of %zu runs; "
                    "%.3f ms vs %.3f ms per flush, medians)\n",
                    pair.ours.what, pair.peer.what, Percentile(ratios, 0), Percentile(ratios, 0.5), Percentile(ratios, 1),
                    ratios.size(), Percentile(ours.wallPerFlush, 0.5) * 1e3, Percentile(peer.wallPerFlush, 0.5) * 1e3);
    }
}

}  // namespace

BENCHMARK(BM_BucketSave_Ours);
BENCHMARK(BM_BucketSave_Peer);
BENCHMARK(BM_BucketSaveFlush_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BucketSaveFlush_Peer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BucketSaveFlush_PeerEncode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreFlush_Ours)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    Setup setup;
    s_setup = &setup;
    std::string pattern = (std::filesystem::temp_directory_path() / "bucket_save_bench_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return 1;
    setup.dir = pattern;
    Platform::KeyValueStore::SetDefault(Platform::KeyValueStore::Open((setup.dir / "prefs.sqlite").string()));
    setup.plain = std::make_unique<PlainSqlite>((setup.dir / "plain.sqlite").string());
    SVCore::SaveData::SaveDataHooks::SetVersionSource([] { return std::string("1.1.3.2185"); });
    setup.manager->Initialise(setup.project.get());
    FillBucket(*setup.manager);
    setup.bucket = setup.manager->GetBucketForStorageKey(BUCKET);
    setup.keyTable = SaveDataCodec::Encode(SVCore::Utils::JsonValue(setup.bucket->GetData())).value_or("");

    BenchRatio::Require(SameCompression(setup), "bucket save and deflate did not produce the same bytes");
    BenchRatio::Require(SameRows(setup), "the store and plain SQLite did not hold the same stored text");
    const std::string size = std::to_string(setup.keyTable.size()) + " B key table";
    const int status = BenchRatio::Main(
        argc, argv,
        {{"bucket save, CPU part (" + size + ")", "zlib deflate, reused stream", "BM_BucketSave_Ours", "BM_BucketSave_Peer"},
         {"bucket save + Flush (" + size + ")", "plain SQLite upsert, WAL, same sync level (our text, no encode)",
          "BM_BucketSaveFlush_Ours", "BM_BucketSaveFlush_Peer"},
         {"bucket save + Flush (" + size + ")", "zlib + Base64 + plain SQLite upsert, WAL, same sync level",
          "BM_BucketSaveFlush_Ours", "BM_BucketSaveFlush_PeerEncode"},
         {"store SetString + Flush (the saved bucket's text)", "plain SQLite upsert, WAL, same sync level",
          "BM_StoreFlush_Ours", "BM_BucketSaveFlush_Peer"}});
    PrintFlushFacts();
    std::fflush(stdout);
    setup.manager.reset();
    setup.plain.reset();
    Platform::KeyValueStore::ResetDefault();
    std::error_code ec;
    std::filesystem::remove_all(setup.dir, ec);
    return status;
}
