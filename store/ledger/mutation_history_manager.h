#pragma once
// The offline-first ledger of balance and item changes. Every change is a
// numbered mutation, saved in the key-value store before it counts, added on
// top of the back end's last known balances, and uploaded in batches to
// "partial-online-data"; the back end answers the highest index it applied,
// and those entries are dropped.
//
// Durability: an entry and the index counter are flushed together before
// AddMutation answers true (and before CurrencyUpdated is raised); an
// acknowledgement flushes its deletions together with the last-sent index.
// Entries live in the store under "transhist_transaction_<index>" as the JSON
// object {mutationIndex, amount, type, description, objectType, objectKey}.
// A saved entry that does not parse stays on disk and is logged.
//
// Sending: at start (forced), and after a trigger (a spend, the tenth new
// entry since the last trigger, or an entry made after a quiet period). One
// upload is in flight at a time; a trigger during it sends when it ends.
// Offline, triggers arm a send that goes out with the next online change.
//
// Sums are kept in 64 bits and reported saturated to 32; a merge that would
// leave the 32-bit range opens a new entry. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "backend/queue/queue_callbacks.h"
#include "backend/services/ledger/partial_online_data.h"

namespace Platform {
class KeyValueStore;
}

namespace SVMarket {

class MutationHistoryManager {
public:
    using Mutation = SVServer::Requests::PartialOnlineData::Mutation;
    using ObjectType = Mutation::ObjectType;

    static constexpr const char* MUTATION_INDEX = "transhist_transaction_id";
    static constexpr const char* LAST_MUTATION_INDEX = "last_transhist_transaction_id";
    static constexpr const char* TRANSACTION = "transhist_transaction_";
    static constexpr int32_t DEFAULT_TIMEOUT = 10000;
    static constexpr int32_t DEFAULT_POSITIVE_MUTATIONS_COUNT = 10;
    static constexpr const char* TYPE_TRANSACTION = "transaction";

    MutationHistoryManager();
    ~MutationHistoryManager();
    MutationHistoryManager(const MutationHistoryManager&) = delete;
    MutationHistoryManager& operator=(const MutationHistoryManager&) = delete;

    // Reads the thresholds, loads the ledger and forces a send.
    void Initialise();

    // False and nothing recorded for amount 0 (or a refused offline change).
    bool DoBankTransaction(const std::string& currencyId, int32_t amount, const std::string& description);
    bool DoInventoryTransaction(const std::string& inventoryCode, int32_t amount);
    bool AddMutation(ObjectType type, const std::string& mutationType, const std::string& objectKey, int32_t amount,
                     const std::optional<std::string>& description);

    // Several changes that must land together (a purchase's grant and its
    // payment): while a batch is open, changes are recorded but not flushed,
    // and their events and sends wait; EndBatch flushes them in one
    // transaction, raises the events and sends. Answers the flush's result.
    void BeginBatch();
    bool EndBatch();

    // Pending sums, saturated to 32 bits.
    int32_t GetBankMutation(const std::string& currencyId);
    int32_t GetInventoryMutation(const std::string& inventoryCode);
    int32_t GetInventoryItemBalance(const std::string& code) const;
    // The same in 64 bits.
    int64_t GetBankMutationSum(const std::string& currencyId);
    int64_t GetInventoryMutationSum(const std::string& inventoryCode);
    int32_t CalculateBankMutation(const std::string& currencyId);
    int32_t CalculateInventoryMutation(const std::string& inventoryCode);

    // Offline caps (0: none); nothing in the game sets one.
    int32_t GetMutationCap(const std::string& objectKey, ObjectType type) const;
    void SetMutationCap(const std::string& objectKey, ObjectType type, int32_t newCap);

    // Makes the given pending entry the merge target.
    void SetLastMutation(const Mutation& mutation);
    // now - time of the last send > the quiet period.
    bool TimeOut() const;
    static int32_t CompareMutations(const Mutation& x, const Mutation& y);

    // Uploads every pending entry when a send was triggered (or `forceSend`)
    // and entries were made since the last acknowledgement.
    void RequestSendToServer(bool forceSend);
    // The upload's answer: the cache file first, then the acknowledgement of
    // the answer's first MutationHistoryData hit, then a send if one was triggered.
    void SendPartialOnlineDataSuccessCallback(const SVServer::Server::ResponseHandlerPtr& objHandler);
    void SendPartialOnlineDataErrorCallback(const SVCore::Utils::JsonTable& error);

    // ---- read-back (reports, tests) ----
    int32_t GetCurrentMutationIndex() const { return m_currentMutationIndex; }
    int32_t GetLastMutationIndexSent() const { return m_lastMutationIndexSent; }
    // Every pending entry, bank then inventory, each key's list in order.
    std::vector<Mutation> PendingMutations() const;
    bool IsUploadInFlight() const { return m_uploadInFlight; }
    bool CanSendToServer() const { return m_canSendToServer; }
    int32_t GetTimeOutMax() const { return m_timeOutMax; }
    int32_t GetMutationCountMax() const { return m_mutationCountMax; }

    // The saved form of an entry, and its reading (none when it does not parse).
    static std::string EncodeMutation(const Mutation& mutation);
    static std::optional<Mutation> DecodeMutation(std::string_view text);
    static std::string KeyOf(int32_t index);

private:
    using Tree = std::map<std::string, std::vector<Mutation>>;

    Tree& TreeOf(ObjectType type) { return type == ObjectType::BANK ? m_bankMutationTree : m_inventoryMutationTree; }
    const Tree& TreeOf(ObjectType type) const {
        return type == ObjectType::BANK ? m_bankMutationTree : m_inventoryMutationTree;
    }
    std::map<std::string, int64_t>& ValuesOf(ObjectType type) {
        return type == ObjectType::BANK ? m_bankMutationValue : m_inventoryMutationValue;
    }
    void Load();
    void AddEntry(ObjectType type, const std::string& mutationType, const std::string& objectKey, int32_t amount,
                  const std::optional<std::string>& description);
    Mutation* MergeTarget();
    void CheckSendTrigger(int32_t amount);
    int64_t CalculateMutation(ObjectType type, const std::string& key);
    int64_t CachedSum(ObjectType type, const std::string& key);
    void ClearQueue(int32_t n);
    void EndUpload();
    void SaveEntry(const Mutation& mutation);
    bool Flush();
    static int32_t Saturate(int64_t value);
    Platform::KeyValueStore& Store() const;

    Tree m_bankMutationTree;
    Tree m_inventoryMutationTree;
    std::map<std::string, int64_t> m_bankMutationValue;
    std::map<std::string, int64_t> m_inventoryMutationValue;
    std::map<std::string, int32_t> m_bankCapTree;
    std::map<std::string, int32_t> m_inventoryCapTree;
    // The merge target, by its index (it is found again in its key's list).
    std::optional<int32_t> m_lastMutationIndex;
    bool m_lastMutationIsValid = false;
    int32_t m_currentMutationIndex = 1;
    int32_t m_lastMutationIndexSent = 0;
    int64_t m_timeStamp = 0;
    bool m_canSendToServer = false;
    int32_t m_positiveMutationCount = 0;
    int32_t m_timeOutMax = DEFAULT_TIMEOUT;
    int32_t m_mutationCountMax = DEFAULT_POSITIVE_MUTATIONS_COUNT;
    bool m_uploadInFlight = false;
    int32_t m_batchDepth = 0;
    int32_t m_batchCurrencyEvents = 0;
    bool m_batchSend = false;
    // Indexes carried by the upload in flight.
    std::set<int32_t> m_inFlightIndexes;
    // Expires with the manager: an answer arriving later is dropped.
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

}  // namespace SVMarket
