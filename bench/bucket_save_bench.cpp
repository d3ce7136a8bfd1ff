// A save bucket's write, CPU part (key table to JSON, gzip, Base64, the stored
// form's JSON, into the key-value store's memory; no flush), side by side with
// its peer: zlib deflating the same key-table bytes on a reused stream into a
// reused buffer. Both run interleaved in one process; before timing, both
// outputs are inflated and compared with the key table's bytes.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/save_data/buckets/bucket_base.h"
#include "core/save_data/project_save_data_interface.h"
#include "core/save_data/save_data_codec.h"
#include "core/save_data/save_data_hooks.h"
#include "core/save_data/save_data_manager.h"
#include "platform/storage/key_value_store.h"
#include "bench/collecting_reporter.h"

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

struct Setup {
    std::filesystem::path dir;
    std::unique_ptr<ProjectSaveDataInterface> project = std::make_unique<ProjectSaveDataInterface>();
    std::unique_ptr<SaveDataManager> manager = std::make_unique<SaveDataManager>();
    BucketBase* bucket = nullptr;
    std::string keyTable;
    ReusedDeflate peer;
};

Setup* s_setup = nullptr;

void Ours(benchmark::State& state) {
    for (auto _ : state) {
        // Setting a value again marks the bucket dirty without changing its bytes.
        s_setup->manager->SetIntInternal("prize_box_keys", "", 2);
        s_setup->bucket->SaveToDisk();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s_setup->keyTable.size()));
}

void Peer(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(s_setup->peer.Compress(s_setup->keyTable));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s_setup->keyTable.size()));
}

using HeistBench::CollectingReporter;

// Both sides produce a gzip stream of exactly the key table's bytes.
bool SameWork(Setup& setup) {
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

}  // namespace

int main(int argc, char** argv) {
    Setup setup;
    s_setup = &setup;
    std::string pattern = (std::filesystem::temp_directory_path() / "bucket_save_bench_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return 1;
    setup.dir = pattern;
    Platform::KeyValueStore::SetDefault(Platform::KeyValueStore::Open((setup.dir / "prefs.sqlite").string()));
    SVCore::SaveData::SaveDataHooks::SetVersionSource([] { return std::string("1.1.3.2185"); });
    setup.manager->Initialise(setup.project.get());
    FillBucket(*setup.manager);
    setup.bucket = setup.manager->GetBucketForStorageKey(BUCKET);
    setup.keyTable = SaveDataCodec::Encode(SVCore::Utils::JsonValue(setup.bucket->GetData())).value_or("");

    int status = 0;
    if (!SameWork(setup)) {
        std::fprintf(stderr, "bucket save and deflate did not produce the same bytes\n");
        status = 1;
    } else {
        benchmark::Initialize(&argc, argv);
        constexpr int ROUNDS = 7;
        for (int round = 0; round < ROUNDS; ++round) {
            benchmark::RegisterBenchmark("bucket_save", Ours)->MinTime(0.05);
            benchmark::RegisterBenchmark("deflate_reused", Peer)->MinTime(0.05);
        }
        CollectingReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();
        const double ours = reporter.Median("bucket_save");
        const double peer = reporter.Median("deflate_reused");
        std::printf("RATIO\tbucket save, CPU part (%zu B key table)\tzlib deflate, reused stream\t%.2f\n",
                    setup.keyTable.size(), peer > 0 ? ours / peer : 0.0);
    }
    setup.manager.reset();
    Platform::KeyValueStore::ResetDefault();
    std::error_code ec;
    std::filesystem::remove_all(setup.dir, ec);
    return status;
}
