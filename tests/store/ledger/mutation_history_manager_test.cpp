// The offline-first ledger on the real key-value store, uploading over real
// HTTP to the loopback back end's ledger (which applies each index once).

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/facade/kestrun.h"
#include "engine/log.h"
#include "platform/clock.h"
#include "platform/net/reachability.h"
#include "platform/storage/key_value_store.h"
#include "store/events/market_events.h"
#include "store/ledger/mutation_history_manager.h"
#include "tests/support/backend_client_fixture.h"
#include "tests/support/loopback/loopback_ledger.h"

namespace {

using SVMarket::MarketEvents;
using SVMarket::MutationHistoryManager;
using Mutation = MutationHistoryManager::Mutation;
using ObjectType = MutationHistoryManager::ObjectType;
using TestSupport::LoopbackLedger;
using ::testing::ElementsAre;

// Runs the ledger against a real store file and a loopback back end, with a clock that moves only
// when a test moves it. A change becomes a numbered entry on disk, and a trigger such as a spend,
// a quiet period or a tenth entry uploads the pending ones. The back end's answer then decides
// which entries are dropped, kept or renumbered. Replacing the ledger object acts as a restart,
// since the entries and both counters come back from the store.
class LedgerTest : public TestSupport::BackendClientTest {
protected:
    void SetUp() override {
        BackendClientTest::SetUp();
        m_now = Platform::Clock::NowMillis();
        // Time stands still from here on, so the quiet period cannot run out by itself during a
        // slow test.
        Platform::Clock::SetNowSource([this] { return m_now; });
    }
    void TearDown() override {
        // The ledger goes before the base fixture is torn down.
        m_ledger.reset();
        BackendClientTest::TearDown();
    }
    MutationHistoryManager& Start() {
        // The new ledger is constructed before the assignment destroys the old one, and is
        // initialised after that. References from an earlier call are invalid from then on.
        m_ledger = std::make_unique<MutationHistoryManager>();
        m_ledger->Initialise();
        return *m_ledger;
    }
    // Waits until no upload is in flight.
    bool Settle() {
        // This holds at once if nothing was sent, so tests that need an upload also check the
        // requests seen or the entries left.
        return RunUntil([this] { return !m_ledger->IsUploadInFlight(); });
    }
    // Gives one inner list per upload in the order seen, so tests can check both how entries were
    // grouped and which were sent again.
    std::vector<std::vector<int64_t>> UploadedIndexes() const {
        std::vector<std::vector<int64_t>> uploads;
        for (const auto& request : SeenOn("/partial-online-data")) {
            std::vector<int64_t> indexes;
            const auto args = ArgsOf(request);
            for (const auto& element : args.AsTable().Find("queue")->AsList()) {
                const auto* index = element.AsTable().Find("mutation_index");
                // The decoder may hand back either integer width, so both are accepted.
                indexes.push_back(index->IsInt() ? index->AsInt() : index->AsLong());
            }
            uploads.push_back(indexes);
        }
        return uploads;
    }
    std::string PlayerId() const { return SVCore::Kestrun::Server()->GetPlayerID(); }
    std::vector<int32_t> PendingIndexes() const {
        std::vector<int32_t> out;
        for (const Mutation& m : m_ledger->PendingMutations()) out.push_back(m.mutationIndex);
        // Sorted so that the checks do not depend on the order in which the ledger holds its
        // entries.
        std::sort(out.begin(), out.end());
        return out;
    }
    // Writes an entry past the ledger, as an earlier run would have left it. It touches neither
    // counter and does not flush, so the caller does both before starting a ledger.
    void SaveEntry(int32_t index, int32_t amount, const std::string& key) {
        Mutation m{index, amount, "transaction", "none", ObjectType::BANK, key};
        Platform::KeyValueStore::Default().SetString(MutationHistoryManager::KeyOf(index),
                                                     MutationHistoryManager::EncodeMutation(m));
    }

    int64_t m_now = 0;
    std::unique_ptr<MutationHistoryManager> m_ledger;
};

TEST_F(LedgerTest, PositiveChangesMergeAfterASendAndASpendOpensAnEntryAndSends) {
    auto& ledger = Start();
    ASSERT_TRUE(ledger.DoBankTransaction("coin", 5, ""));  // the first change after start sends at once
    ASSERT_TRUE(Settle());
    // The five changes span 5 seconds, within the quiet period, so they merge into entry 2 with 5
    // * 10 = 50. The description still keeps one part per change.
    for (int i = 0; i < 5; ++i) {
        m_now += 1000;
        ASSERT_TRUE(ledger.DoBankTransaction("coin", 10, ""));
    }
    ASSERT_EQ(ledger.PendingMutations().size(), 1u);
    EXPECT_EQ(ledger.PendingMutations()[0].amount, 50);
    EXPECT_EQ(ledger.PendingMutations()[0].description, "none;none;none;none;none");
    EXPECT_FALSE(ledger.IsUploadInFlight());

    // A spend is not merged into the positive entry. It becomes entry 3 and sends both, and the
    // back end ends at 5 + 50 - 30 = 25.
    ASSERT_TRUE(ledger.DoBankTransaction("coin", -30, "upgrade"));
    EXPECT_TRUE(ledger.IsUploadInFlight());
    ASSERT_TRUE(Settle());
    EXPECT_THAT(UploadedIndexes(), ElementsAre(ElementsAre(1), ElementsAre(2, 3)));
    EXPECT_TRUE(ledger.PendingMutations().empty());
    EXPECT_EQ(LoopbackLedger::AppliedSums(m_backend, PlayerId(), true).at("coin"), 25);
}

TEST_F(LedgerTest, QuietPeriodTriggersOnlyWhenPassed) {
    struct Case {
        int64_t wait;
        bool sends;
    };
    // The limit itself does not trigger: 10000 ms after the last send is still quiet, 10001 ms is
    // past it.
    for (const Case c : {Case{10000, false}, Case{10001, true}}) {
        SCOPED_TRACE(c.wait);
        auto& ledger = Start();
        ASSERT_TRUE(ledger.DoBankTransaction("coin", 1, ""));
        ASSERT_TRUE(Settle());
        // Both cases share one back end, so requests are counted from this point.
        const size_t before = SeenOn("/partial-online-data").size();
        m_now += c.wait;
        // A positive inventory change is neither a spend nor a tenth entry, which leaves the
        // elapsed time as the only trigger.
        ASSERT_TRUE(ledger.DoInventoryTransaction("crowbar", 1));
        EXPECT_EQ(ledger.IsUploadInFlight(), c.sends);
        ASSERT_TRUE(Settle());
        EXPECT_EQ(SeenOn("/partial-online-data").size(), before + (c.sends ? 1 : 0));
    }
}

TEST_F(LedgerTest, TenthNewEntryArmsASendAndInventoryNeverMerges) {
    auto& ledger = Start();
    ASSERT_TRUE(ledger.DoBankTransaction("coin", 1, ""));
    ASSERT_TRUE(Settle());
    for (int i = 1; i <= 9; ++i) {
        // The clock does not move, so only the number of new entries can trigger. Equal changes to
        // the same item stay separate, giving nine entries after nine calls.
        ASSERT_TRUE(ledger.DoInventoryTransaction("taser", 1));
        EXPECT_FALSE(ledger.IsUploadInFlight()) << i;
    }
    EXPECT_EQ(ledger.PendingMutations().size(), 9u);
    ASSERT_TRUE(ledger.DoInventoryTransaction("taser", 1));
    EXPECT_TRUE(ledger.IsUploadInFlight());
    ASSERT_TRUE(Settle());
    EXPECT_EQ(LoopbackLedger::AppliedSums(m_backend, PlayerId(), false).at("taser"), 10);
}

TEST_F(LedgerTest, AmountZeroIsRefusedAndRecordsNothing) {
    auto& ledger = Start();
    EXPECT_FALSE(ledger.DoBankTransaction("coin", 0, "x"));
    EXPECT_FALSE(ledger.DoInventoryTransaction("crowbar", 0));
    EXPECT_TRUE(ledger.PendingMutations().empty());
    // A refused change uses up no index, so the first accepted one will still be entry 1.
    EXPECT_EQ(ledger.GetCurrentMutationIndex(), 1);
}

TEST_F(LedgerTest, EntryAndCounterAreReadableThroughASecondConnectionWhenTheChangeCounts) {
    auto& ledger = Start();
    int updates = 0;
    std::string seenAtEvent;
    // A second connection opened when the change is announced reads it from the file.
    MarketEvents::CurrencyUpdated.Subscribe([&] {
        ++updates;
        // Opening the file anew inside the handler shows that the entry was flushed before the
        // event went out. Listeners can thus rely on an announced change surviving a crash.
        seenAtEvent = Platform::KeyValueStore::Open(StorePath())->GetString(MutationHistoryManager::KeyOf(1));
    });
    ASSERT_TRUE(ledger.DoBankTransaction("coin", 7, "bonus"));
    EXPECT_EQ(updates, 1);
    EXPECT_NE(seenAtEvent, "");
    auto third = Platform::KeyValueStore::Open(StorePath());
    // The stored counter names the next free index: entry 1 is taken, so it reads 2.
    EXPECT_EQ(third->GetInt(MutationHistoryManager::MUTATION_INDEX), 2);
    auto saved = MutationHistoryManager::DecodeMutation(third->GetString(MutationHistoryManager::KeyOf(1)));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->amount, 7);
    EXPECT_EQ(saved->description, "bonus");
}

TEST_F(LedgerTest, RestartLoadsTheEntriesAfterTheLastAcknowledgedAndSendsThem) {
    auto& store = Platform::KeyValueStore::Default();
    // Entries above 5 and below 10 are still owed to the back end, so 6 to 9 are candidates.
    // Entries 4 and 5 lie on disk to show that they are not sent again.
    store.SetInt(MutationHistoryManager::LAST_MUTATION_INDEX, 5);
    store.SetInt(MutationHistoryManager::MUTATION_INDEX, 10);
    for (int32_t i = 4; i <= 9; ++i) SaveEntry(i, i, "coin");  // 4 and 5 were acknowledged before
    // Text cut off in the middle. The entry is skipped and logged, and its neighbours still load
    // and upload.
    store.SetString(MutationHistoryManager::KeyOf(8), "{\"mutationIndex\": 8, \"amount\":");
    ASSERT_TRUE(store.Flush());
    Engine::LogCapture log;
    auto& ledger = Start();
    EXPECT_THAT(PendingIndexes(), ElementsAre(6, 7, 9));
    EXPECT_TRUE(log.Contains("transhist_transaction_8"));
    // No new change is made here: starting with pending entries is enough to send them.
    ASSERT_TRUE(Settle());
    EXPECT_THAT(UploadedIndexes(), ElementsAre(ElementsAre(6, 7, 9)));
    // The damaged entry stays on disk for a person to read.
    EXPECT_TRUE(Platform::KeyValueStore::Default().HasKey(MutationHistoryManager::KeyOf(8)));
    EXPECT_EQ(ledger.GetLastMutationIndexSent(), 9);
}

TEST_F(LedgerTest, AnAnswerOfSevenDropsOnlyTheUploadedEntriesUpToIt) {
    auto& store = Platform::KeyValueStore::Default();
    store.SetInt(MutationHistoryManager::LAST_MUTATION_INDEX, 5);
    store.SetInt(MutationHistoryManager::MUTATION_INDEX, 10);
    for (int32_t i = 6; i <= 9; ++i) SaveEntry(i, 1, "coin");
    ASSERT_TRUE(store.Flush());
    // The upload carries 6 to 9 but the answer covers 7 only. Entries 8 and 9 must stay, in memory
    // and on disk, or their 1 + 1 = 2 coins would be lost.
    LoopbackLedger::AnswerIndex(m_backend, PlayerId(), 7);
    auto& ledger = Start();
    ASSERT_TRUE(Settle());
    EXPECT_THAT(PendingIndexes(), ElementsAre(8, 9));
    EXPECT_EQ(ledger.GetBankMutation("coin"), 2);
    EXPECT_FALSE(store.HasKey(MutationHistoryManager::KeyOf(7)));
    EXPECT_TRUE(store.HasKey(MutationHistoryManager::KeyOf(8)));
    EXPECT_EQ(store.GetInt(MutationHistoryManager::LAST_MUTATION_INDEX), 7);
}

TEST_F(LedgerTest, AnAnswerPastTheCounterRenumbersTheUncoveredEntriesAndSendsThem) {
    auto& ledger = Start();
    // The upload of entry 1 is held back while entry 2 is made.
    m_backend.Script(TestSupport::ScriptedAnswer::Delay("POST", "/partial-online-data", std::chrono::milliseconds(300)));
    LoopbackLedger::AnswerIndex(m_backend, PlayerId(), 40);  // another device got to 40
    ASSERT_TRUE(ledger.DoBankTransaction("coin", 3, ""));
    ASSERT_TRUE(ledger.IsUploadInFlight());
    // Entry 2 is not part of the upload on its way. Its index is below the coming answer of 40,
    // yet the back end has not seen it, so dropping it would lose 4 coins. It moves to 41 and the
    // next free index becomes 42.
    ASSERT_TRUE(ledger.DoBankTransaction("coin", 4, ""));
    // The renumbered entry goes out at once; the back end still answers 40.
    ASSERT_TRUE(RunUntil([&] { return UploadedIndexes().size() == 2 && !ledger.IsUploadInFlight(); }));
    EXPECT_EQ(ledger.GetLastMutationIndexSent(), 40);
    EXPECT_THAT(PendingIndexes(), ElementsAre(41));
    EXPECT_EQ(ledger.GetCurrentMutationIndex(), 42);
    auto& store = Platform::KeyValueStore::Default();
    EXPECT_TRUE(store.HasKey(MutationHistoryManager::KeyOf(41)));
    EXPECT_FALSE(store.HasKey(MutationHistoryManager::KeyOf(2)));
    // A resent entry keeps its index.
    LoopbackLedger::AnswerIndex(m_backend, PlayerId(), std::nullopt);
    // Ends the wait for entry 41 by triggering another send. It goes out a second time under the
    // same index, which lets the back end apply it once: 3 + 4 - 1 = 6.
    ASSERT_TRUE(ledger.DoBankTransaction("coin", -1, ""));
    ASSERT_TRUE(RunUntil([&] { return ledger.PendingMutations().empty() && !ledger.IsUploadInFlight(); }));
    EXPECT_THAT(UploadedIndexes(), ElementsAre(ElementsAre(1), ElementsAre(41), ElementsAre(41, 42)));
    EXPECT_EQ(LoopbackLedger::AppliedSums(m_backend, PlayerId(), true).at("coin"), 6);
}

TEST_F(LedgerTest, ATriggerDuringAnUploadSendsWhenItEnds) {
    auto& ledger = Start();
    m_backend.Script(TestSupport::ScriptedAnswer::Delay("POST", "/partial-online-data", std::chrono::milliseconds(300)));
    ASSERT_TRUE(ledger.DoBankTransaction("coin", 3, ""));
    ASSERT_TRUE(ledger.IsUploadInFlight());
    // One upload runs at a time, so the trigger is remembered and entry 2 follows in an upload of
    // its own, without a further change to prompt it.
    ASSERT_TRUE(ledger.DoBankTransaction("coin", -1, ""));  // a spend triggers while the first is away
    ASSERT_TRUE(RunUntil([&] { return ledger.PendingMutations().empty() && !ledger.IsUploadInFlight(); }));
    EXPECT_THAT(UploadedIndexes(), ElementsAre(ElementsAre(1), ElementsAre(2)));
}

TEST_F(LedgerTest, SumsStayIn64BitsAndAMergePast32BitsOpensAnEntry) {
    auto& ledger = Start();
    ASSERT_TRUE(ledger.DoBankTransaction("coin", 1, ""));
    // Entry 1 is acknowledged first, so its coin is not part of the pending sums below.
    ASSERT_TRUE(Settle());
    Platform::Reachability::Set(Platform::NetworkReachability::NotReachable);
    ASSERT_TRUE(ledger.DoBankTransaction("coin", INT32_MAX - 5, ""));
    // INT32_MAX - 5 + 10 would be 5 past the limit. The next change of 1 joins this newer entry,
    // making 11.
    ASSERT_TRUE(ledger.DoBankTransaction("coin", 10, ""));  // would pass 32 bits: an entry of its own
    ASSERT_TRUE(ledger.DoBankTransaction("coin", 1, ""));   // merges into it
    ASSERT_EQ(ledger.PendingMutations().size(), 2u);
    EXPECT_EQ(ledger.PendingMutations()[1].amount, 11);
    // INT32_MAX - 5 + 11 is INT32_MAX + 6, which the 64-bit sum holds in full, while the 32-bit
    // getter stops at INT32_MAX.
    EXPECT_EQ(ledger.GetBankMutationSum("coin"), int64_t{INT32_MAX} + 6);
    EXPECT_EQ(ledger.GetBankMutation("coin"), INT32_MAX);
}

TEST_F(LedgerTest, OfflineCapRefusesOnlyWhenTheSumWouldPassIt) {
    auto& ledger = Start();
    Platform::Reachability::Set(Platform::NetworkReachability::NotReachable);
    ledger.SetMutationCap("coin", ObjectType::BANK, 100);
    EXPECT_TRUE(ledger.DoBankTransaction("coin", 60, ""));
    EXPECT_TRUE(ledger.DoBankTransaction("coin", 40, ""));   // 100: at the cap
    EXPECT_FALSE(ledger.DoBankTransaction("coin", 1, ""));   // 101: past it
    // The refused change left no trace, so the sum stays at 60 + 40.
    EXPECT_EQ(ledger.GetBankMutation("coin"), 100);
}

TEST_F(LedgerTest, OfflineChangesAcrossTwoRestartsReachTheBackEndOnceEachInOrder) {
    Platform::Reachability::Set(Platform::NetworkReachability::NotReachable);
    Start().DoBankTransaction("coin", 10, "a");
    m_ledger->DoBankTransaction("coin", -2, "b");
    m_ledger.reset();
    // Numbering goes on across the restart: this change gets index 3 after the 1 and 2 of the
    // first run, and reusing an index would make the back end ignore it.
    Start().DoInventoryTransaction("crowbar", 1);
    m_ledger.reset();
    Platform::Reachability::Set(Platform::NetworkReachability::ReachableViaWifi);
    auto& ledger = Start();
    ASSERT_TRUE(Settle());
    if (!ledger.PendingMutations().empty()) {
        // The upload held back offline by the earlier run may have gone out
        // first and been answered; what it did not carry goes with the next send.
        ledger.RequestSendToServer(true);
        ASSERT_TRUE(Settle());
    }
    EXPECT_TRUE(ledger.PendingMutations().empty());
    const auto applied = LoopbackLedger::AppliedChanges(m_backend, PlayerId());
    ASSERT_EQ(applied.size(), 3u);
    // Index, kind, key and amount are compared in order, which shows that the spend was neither
    // merged into the 10 nor applied before it.
    EXPECT_EQ(applied[0], (LoopbackLedger::Applied{1, true, "coin", 10}));
    EXPECT_EQ(applied[1], (LoopbackLedger::Applied{2, true, "coin", -2}));
    EXPECT_EQ(applied[2], (LoopbackLedger::Applied{3, false, "crowbar", 1}));
    // Nothing more goes out on another start.
    Start();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(LoopbackLedger::AppliedChanges(m_backend, PlayerId()).size(), 3u);
}

TEST(LedgerEntryText, ReadsBackWhatItWritesAndRefusesDamage) {
    const Mutation m{12, -40, "transaction", "a;b", ObjectType::INVENTORY, "crowbar"};
    const std::string text = MutationHistoryManager::EncodeMutation(m);
    // The text is compared exactly because saved entries must stay readable in later runs. The
    // object type is stored as a number, 1 for INVENTORY.
    EXPECT_EQ(text, R"({"mutationIndex":12, "amount":-40, "type":"transaction", "description":"a;b", "objectType":1, "objectKey":"crowbar"})");
    auto back = MutationHistoryManager::DecodeMutation(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->mutationIndex, 12);
    EXPECT_EQ(back->objectType, ObjectType::INVENTORY);
    // Damage includes a list in place of an object, missing fields, the object type 2, which is
    // out of range, and an amount above 2147483647, which is refused and not wrapped to 32 bits.
    for (const char* bad : {"", "[]", R"({"mutationIndex":1})",
                            R"({"mutationIndex":1,"amount":1,"type":"t","description":"","objectType":2,"objectKey":"k"})",
                            R"({"mutationIndex":1,"amount":99999999999,"type":"t","description":"","objectType":0,"objectKey":"k"})"})
        EXPECT_FALSE(MutationHistoryManager::DecodeMutation(bad)) << bad;
}

}  // namespace
