// The store's ledger on the real key-value store, beside the plain store and
// nlohmann/json doing the same work:
//   - recording 1,000 entries, each flushed before it counts, beside 1,000
//     plain SetString + Flush of the same texts;
//   - loading 1,000 pending entries at start, beside reading the same texts
//     and decoding them with nlohmann/json into a map.
// Offline and without a back-end client, so nothing is uploaded.

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_ratio.h"
#include "platform/net/reachability.h"
#include "platform/storage/key_value_store.h"
#include "store/ledger/mutation_history_manager.h"

namespace {

using SVMarket::MutationHistoryManager;

constexpr int ENTRIES = 1000;

std::vector<std::string> EntryTexts() {
    std::vector<std::string> texts;
    for (int i = 1; i <= ENTRIES; ++i) {
        MutationHistoryManager::Mutation m{i, 1, "transaction", "", MutationHistoryManager::ObjectType::INVENTORY,
                                           "item"};
        texts.push_back(MutationHistoryManager::EncodeMutation(m));
    }
    return texts;
}

void ClearStore() {
    auto& store = Platform::KeyValueStore::Default();
    store.DeleteAll();
    store.Flush();
}

// Changes recorded by each side (read by nothing but the optimiser's honesty).
int64_t s_oursRecorded = 0;
int64_t s_peerRecorded = 0;

void BM_LedgerRecord_Ours(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        ClearStore();
        auto ledger = std::make_unique<MutationHistoryManager>();
        ledger->Initialise();
        state.ResumeTiming();
        for (int i = 0; i < ENTRIES; ++i) s_oursRecorded += ledger->DoInventoryTransaction("item", 1) ? 1 : 0;
    }
}

void BM_LedgerRecord_Peer(benchmark::State& state) {
    static const std::vector<std::string> texts = EntryTexts();
    for (auto _ : state) {
        state.PauseTiming();
        ClearStore();
        state.ResumeTiming();
        auto& store = Platform::KeyValueStore::Default();
        for (int i = 0; i < ENTRIES; ++i) {
            store.SetString(MutationHistoryManager::KeyOf(i + 1), texts[static_cast<std::size_t>(i)]);
            s_peerRecorded += store.Flush() ? 1 : 0;
        }
    }
}

void FillPending() {
    ClearStore();
    auto& store = Platform::KeyValueStore::Default();
    const auto texts = EntryTexts();
    for (int i = 0; i < ENTRIES; ++i) store.SetString(MutationHistoryManager::KeyOf(i + 1), texts[static_cast<std::size_t>(i)]);
    store.SetInt(MutationHistoryManager::MUTATION_INDEX, ENTRIES + 1);
    store.Flush();
}

std::size_t LoadOurs() {
    MutationHistoryManager ledger;
    ledger.Initialise();
    return ledger.PendingMutations().size();
}

std::size_t LoadPeer() {
    auto& store = Platform::KeyValueStore::Default();
    std::map<int, nlohmann::json> entries;
    for (int i = 1; i <= ENTRIES; ++i) {
        const std::string key = MutationHistoryManager::KeyOf(i);
        if (!store.HasKey(key)) continue;
        auto json = nlohmann::json::parse(store.GetString(key), nullptr, false);
        if (!json.is_discarded()) entries.emplace(json.value("mutationIndex", 0), std::move(json));
    }
    return entries.size();
}

// The record benchmarks, interleaved with these, leave the store otherwise.
void BM_LedgerLoad_Ours(benchmark::State& state) {
    FillPending();  // before the timed loop
    for (auto _ : state) benchmark::DoNotOptimize(LoadOurs());
}

void BM_LedgerLoad_Peer(benchmark::State& state) {
    FillPending();  // before the timed loop
    for (auto _ : state) benchmark::DoNotOptimize(LoadPeer());
}

}  // namespace

BENCHMARK(BM_LedgerRecord_Ours)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_LedgerRecord_Peer)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_LedgerLoad_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LedgerLoad_Peer)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    std::string pattern = (std::filesystem::temp_directory_path() / "heist-ledger-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return 1;
    const std::filesystem::path dir(pattern);
    Platform::KeyValueStore::SetDefault(Platform::KeyValueStore::Open((dir / "prefs.sqlite").string()));
    Platform::Reachability::Set(Platform::NetworkReachability::NotReachable);

    FillPending();
    BenchRatio::Require(LoadOurs() == static_cast<std::size_t>(ENTRIES) && LoadPeer() == static_cast<std::size_t>(ENTRIES),
                        "ledger load: entry counts differ");
    const int status = BenchRatio::Main(
        argc, argv,
        {{"ledger record (1,000 entries, each flushed)", "SetString + Flush", "BM_LedgerRecord_Ours",
          "BM_LedgerRecord_Peer"},
         {"ledger load (1,000 pending entries)", "nlohmann/json into a map", "BM_LedgerLoad_Ours",
          "BM_LedgerLoad_Peer"}});
    Platform::KeyValueStore::ResetDefault();
    std::filesystem::remove_all(dir);
    return status;
}
