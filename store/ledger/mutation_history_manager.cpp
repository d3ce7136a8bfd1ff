/*
 * Records balance and item changes as numbered entries, keeps a running sum per key, and uploads
 * the entries until the back end acknowledges them. A change goes from AddMutation through
 * AddEntry, which merges or appends it, then to a flush, a possible upload and an event.
 * RequestSendToServer sends a sorted copy of the pending entries, and the answer ends in
 * ClearQueue and EndUpload. The trees hold the entries and the value maps their sums, so a change
 * to one must be matched in the other. Initialise has to run before recording, or numbering would
 * restart at 1 over saved entries.
 */
#include "store/ledger/mutation_history_manager.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "backend/cache/response_object_handler.h"
#include "backend/services/ledger/mutation_history_data.h"
#include "core/facade/kestrun.h"
#include "core/json/json_serializer.h"
#include "engine/log.h"
#include "platform/clock.h"
#include "platform/net/reachability.h"
#include "platform/storage/key_value_store.h"
#include "settings/document/game_settings.h"
#include "settings/manager/game_settings_access.h"
#include "settings/sections/store/mutation_history_settings.h"
#include "store/events/market_events.h"

namespace SVMarket {

namespace {

using SVCore::Utils::JsonSerializer;
using SVCore::Utils::JsonTable;
using SVCore::Utils::JsonValue;

bool IsWhole(const JsonValue* v) { return v && (v->IsInt() || v->IsLong()); }

// Gives none for a null pointer, a value that is not a whole number, or one outside 32 bits, so a
// lookup result can be passed straight in. The range is tested in 64 bits before the cast:
// 2147483648 gives none instead of wrapping to a negative number.
std::optional<int32_t> Int32Of(const JsonValue* v) {
    if (!IsWhole(v)) return std::nullopt;
    const int64_t n = v->IsInt() ? v->AsInt() : v->AsLong();
    if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return static_cast<int32_t>(n);
}

}  // namespace

MutationHistoryManager::MutationHistoryManager() = default;
MutationHistoryManager::~MutationHistoryManager() = default;

Platform::KeyValueStore& MutationHistoryManager::Store() const { return Platform::KeyValueStore::Default(); }

// KeyOf(7) is "transhist_transaction_7". The counter's own key has the same prefix but ends in
// "id", so no index can collide with it.
std::string MutationHistoryManager::KeyOf(int32_t index) { return TRANSACTION + std::to_string(index); }

// Clamps instead of wrapping: a sum of 3000000000 is reported as 2147483647, not as a negative
// balance.
int32_t MutationHistoryManager::Saturate(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// The field names and value kinds must stay in step with DecodeMutation, which rejects an entry if
// one of the six is absent or of another kind.
std::string MutationHistoryManager::EncodeMutation(const Mutation& mutation) {
    JsonTable table{{"mutationIndex", mutation.mutationIndex},
                    {"amount", mutation.amount},
                    {"type", mutation.type},
                    {"description", mutation.description},
                    {"objectType", static_cast<int32_t>(mutation.objectType)},
                    {"objectKey", mutation.objectKey}};
    return JsonSerializer::JsonEncode(JsonValue(std::move(table))).value_or("");
}

std::optional<MutationHistoryManager::Mutation> MutationHistoryManager::DecodeMutation(std::string_view text) {
    const auto decoded = JsonSerializer::TryJsonDecode(text);
    if (!decoded.success || !decoded.value.IsTable()) return std::nullopt;
    const JsonTable& t = decoded.value.AsTable();
    const auto index = Int32Of(t.Find("mutationIndex"));
    const auto amount = Int32Of(t.Find("amount"));
    const auto objectType = Int32Of(t.Find("objectType"));
    const JsonValue* type = t.Find("type");
    const JsonValue* description = t.Find("description");
    const JsonValue* key = t.Find("objectKey");
    // Only 0 and 1 may reach the enum cast below; another number would select the inventory tree,
    // since TreeOf treats whatever is not BANK as inventory.
    if (!index || !amount || !objectType || (*objectType != 0 && *objectType != 1)) return std::nullopt;
    if (!type || !type->IsString() || !description || !description->IsString() || !key || !key->IsString())
        return std::nullopt;
    Mutation m;
    m.mutationIndex = *index;
    m.amount = *amount;
    m.type = std::string(type->AsString());
    m.description = std::string(description->AsString());
    m.objectType = static_cast<ObjectType>(*objectType);
    m.objectKey = std::string(key->AsString());
    return m;
}

// ---- start ----

void MutationHistoryManager::Initialise() {
    // The settings can only raise the two thresholds.
    if (auto settings = SVGameSettings::GameSettings::GameSettingsAccess::GetGameSettings()) {
        if (const auto& section = settings->mutationHistorySettings) {
            // With the default of 10000, a setting of 5000 changes nothing and one of 20000 takes
            // effect. Without settings or without the section, the member defaults stay.
            m_timeOutMax = std::max(section->defaultTimeOut, DEFAULT_TIMEOUT);
            m_mutationCountMax = std::max(section->defaultPositiveMutationsCount, DEFAULT_POSITIVE_MUTATIONS_COUNT);
        }
    }
    Load();
    // Forced because loading does not arm a send: entries left from an earlier run would otherwise
    // wait for the next trigger.
    RequestSendToServer(true);
}

// Rebuilds the trees and sums from the store. Saved indexes run from the last one sent plus 1 up
// to the counter minus 1: with 4 sent and a counter of 8, keys 5, 6 and 7 are tried. On a first
// run the values 0 and 1 leave the loop empty.
void MutationHistoryManager::Load() {
    Platform::KeyValueStore& store = Store();
    m_currentMutationIndex = store.GetInt(MUTATION_INDEX, 1);
    m_lastMutationIndexSent = store.GetInt(LAST_MUTATION_INDEX, 0);
    m_bankMutationTree.clear();
    m_inventoryMutationTree.clear();
    m_bankMutationValue.clear();
    m_inventoryMutationValue.clear();
    // Loaded entries are not merge targets, so the first gain after a start opens a new entry.
    m_lastMutationIsValid = false;
    // The loop variable is 64 bits wide, so adding 1 to the largest 32-bit index cannot overflow.
    for (int64_t i = int64_t{m_lastMutationIndexSent} + 1; i < m_currentMutationIndex; ++i) {
        const std::string key = KeyOf(static_cast<int32_t>(i));
        if (!store.HasKey(key)) continue;
        std::optional<Mutation> m = DecodeMutation(store.GetString(key));
        // The index inside the entry must match its key, because later saves and deletions build
        // the key from that index.
        if (!m || m->mutationIndex != i) {
            // Kept on disk: a later version (or a person) may still read it.
            Engine::Log::Error("MutationHistoryManager: saved entry " + key + " does not parse; left in place");
            continue;
        }
        if (m->type.empty()) continue;
        TreeOf(m->objectType)[m->objectKey].push_back(std::move(*m));
    }
    // Fills the sum cache for the loaded keys. AddMutation later moves these sums by the amount
    // alone, so they must start out equal to the lists.
    for (ObjectType type : {ObjectType::BANK, ObjectType::INVENTORY})
        for (const auto& [key, list] : TreeOf(type)) CalculateMutation(type, key);
}

// ---- recording ----

bool MutationHistoryManager::DoBankTransaction(const std::string& currencyId, int32_t amount,
                                               const std::string& description) {
    if (amount == 0) return false;
    return AddMutation(ObjectType::BANK, TYPE_TRANSACTION, currencyId, amount, description);
}

bool MutationHistoryManager::DoInventoryTransaction(const std::string& inventoryCode, int32_t amount) {
    if (amount == 0) return false;
    return AddMutation(ObjectType::INVENTORY, TYPE_TRANSACTION, inventoryCode, amount, std::nullopt);
}

bool MutationHistoryManager::AddMutation(ObjectType type, const std::string& mutationType,
                                         const std::string& objectKey, int32_t amount,
                                         const std::optional<std::string>& description) {
    if (amount == 0) return false;
    const bool online = Platform::Reachability::IsReachable();
    // The cap applies offline only and limits the pending sum from above. With 8 pending and a cap
    // of 10, a gain of 3 is refused and a gain of 2 is accepted. The addition is done in 64 bits.
    if (!online) {
        const int64_t s = CachedSum(type, objectKey);
        const int32_t c = GetMutationCap(objectKey, type);
        if (c != 0 && s + amount > c) return false;
    }
    // The cached sum moves by the amount (no walk of the key's entries).
    const int64_t before = CachedSum(type, objectKey);
    // The old sum must be read before this call. If the key is not cached, CachedSum walks the
    // list, and after the append it would already contain the amount, which would then be counted
    // twice.
    AddEntry(type, mutationType, objectKey, amount, description);
    ValuesOf(type)[objectKey] = before + amount;
    // Inside a batch the entry and its sum are already visible to readers; the flush, the send and
    // the event wait for EndBatch. One online change is enough to make the batch ask for a send.
    if (m_batchDepth > 0) {
        m_batchSend = m_batchSend || online;
        if (type == ObjectType::BANK) ++m_batchCurrencyEvents;
        return true;
    }
    // Durable before counted: entry and counter reach the file together.
    if (!Flush()) Engine::Log::Error("MutationHistoryManager: the ledger entry waits for the next flush");
    if (online) RequestSendToServer(false);
    if (type == ObjectType::BANK) MarketEvents::SendEventCurrencyUpdate();
    return true;
}

void MutationHistoryManager::BeginBatch() { ++m_batchDepth; }

// Only the outermost call does the work. An inner or unmatched call answers true without flushing,
// so its answer says nothing about what is on disk.
bool MutationHistoryManager::EndBatch() {
    if (m_batchDepth == 0 || --m_batchDepth > 0) return true;
    const bool flushed = Flush();
    if (!flushed) Engine::Log::Error("MutationHistoryManager: the batch waits for the next flush");
    // The event count and the send flag are taken and zeroed before handlers run, so a handler
    // that opens a batch of its own starts from clean values. Two bank changes in a batch raise
    // two events, after the flush.
    const int32_t events = std::exchange(m_batchCurrencyEvents, 0);
    if (std::exchange(m_batchSend, false)) RequestSendToServer(false);
    for (int32_t i = 0; i < events; ++i) MarketEvents::SendEventCurrencyUpdate();
    return flushed;
}

// Finds the last entry by index instead of keeping a pointer, since list growth and erasure would
// leave a pointer dangling. Only the bank tree is searched: when an inventory entry came last, the
// result is null and the next gain opens a new entry.
MutationHistoryManager::Mutation* MutationHistoryManager::MergeTarget() {
    if (!m_lastMutationIsValid || !m_lastMutationIndex) return nullptr;
    for (auto& [key, list] : m_bankMutationTree)
        for (Mutation& m : list)
            if (m.mutationIndex == *m_lastMutationIndex) return &m;
    return nullptr;
}

// Joins consecutive gains of one currency and type into one entry: +5 "a" then +3 "b" becomes 8
// with "a;b", if no trigger fell between them. Spends and inventory changes get their own entry.
// The caller must update the cached sum and flush.
void MutationHistoryManager::AddEntry(ObjectType type, const std::string& mutationType, const std::string& objectKey,
                                      int32_t amount, const std::optional<std::string>& description) {
    const std::string text =
        type == ObjectType::BANK ? (description && !description->empty() ? *description : "none") : description.value_or("");
    Mutation* target = type == ObjectType::BANK && amount > 0 ? MergeTarget() : nullptr;
    // The sum is tested in 64 bits before the merge, so the 32-bit amount below cannot overflow.
    const bool canMerge = target && target->objectType == ObjectType::BANK && target->objectKey == objectKey &&
                          target->type == mutationType &&
                          int64_t{target->amount} + amount <= std::numeric_limits<int32_t>::max();
    if (canMerge) {
        // A merge keeps the index and overwrites the same key. It moves neither the index counter
        // nor the count of new entries towards the send threshold.
        target->amount += amount;
        target->description += ";" + text;
        SaveEntry(*target);
    } else {
        Mutation m;
        m.mutationIndex = m_currentMutationIndex;
        m.amount = amount;
        m.type = mutationType;
        m.description = text;
        m.objectType = type;
        m.objectKey = objectKey;
        SaveEntry(m);
        TreeOf(type)[objectKey].push_back(m);
        m_currentMutationIndex += 1;
        // The counter is saved along with the entry because Load stops below it; with a stale
        // counter the entry would be skipped and its index given out again.
        Store().SetInt(MUTATION_INDEX, m_currentMutationIndex);
        m_lastMutationIndex = m.mutationIndex;
        m_lastMutationIsValid = true;
        m_positiveMutationCount += 1;
    }
    // Runs after the entry has been made the merge target, so that a trigger can close it again.
    // The order matters for a spend, which must not take in a later gain.
    CheckSendTrigger(amount);
}

// Arms a send without starting one; the caller does that once the entry is flushed. Despite its
// name, the count covers new entries of either sign, but a spend resets it at once.
void MutationHistoryManager::CheckSendTrigger(int32_t amount) {
    if (amount < 0 || m_positiveMutationCount >= m_mutationCountMax || TimeOut()) {
        m_positiveMutationCount = 0;
        m_canSendToServer = true;
        m_lastMutationIsValid = false;
    }
}

void MutationHistoryManager::SaveEntry(const Mutation& mutation) {
    Store().SetString(KeyOf(mutation.mutationIndex), EncodeMutation(mutation));
}

bool MutationHistoryManager::Flush() { return Store().Flush(); }

bool MutationHistoryManager::TimeOut() const { return Platform::Clock::NowMillis() - m_timeStamp > m_timeOutMax; }

// Compares instead of subtracting, so indexes far apart cannot overflow.
int32_t MutationHistoryManager::CompareMutations(const Mutation& x, const Mutation& y) {
    if (x.mutationIndex == y.mutationIndex) return 0;
    return x.mutationIndex > y.mutationIndex ? 1 : -1;
}

void MutationHistoryManager::SetLastMutation(const Mutation& mutation) {
    m_lastMutationIndex = mutation.mutationIndex;
    m_lastMutationIsValid = true;
}

// ---- sums and caps ----

int64_t MutationHistoryManager::CalculateMutation(ObjectType type, const std::string& key) {
    int64_t sum = 0;
    const Tree& tree = TreeOf(type);
    if (auto it = tree.find(key); it != tree.end())
        for (const Mutation& m : it->second) sum += m.amount;
    ValuesOf(type)[key] = sum;
    return sum;
}

int64_t MutationHistoryManager::CachedSum(ObjectType type, const std::string& key) {
    auto& values = ValuesOf(type);
    if (auto it = values.find(key); it != values.end()) return it->second;
    return CalculateMutation(type, key);
}

int64_t MutationHistoryManager::GetBankMutationSum(const std::string& currencyId) {
    return CachedSum(ObjectType::BANK, currencyId);
}
int64_t MutationHistoryManager::GetInventoryMutationSum(const std::string& inventoryCode) {
    return CachedSum(ObjectType::INVENTORY, inventoryCode);
}
int32_t MutationHistoryManager::GetBankMutation(const std::string& currencyId) {
    return Saturate(GetBankMutationSum(currencyId));
}
int32_t MutationHistoryManager::GetInventoryMutation(const std::string& inventoryCode) {
    return Saturate(GetInventoryMutationSum(inventoryCode));
}
int32_t MutationHistoryManager::CalculateBankMutation(const std::string& currencyId) {
    return Saturate(CalculateMutation(ObjectType::BANK, currencyId));
}
int32_t MutationHistoryManager::CalculateInventoryMutation(const std::string& inventoryCode) {
    return Saturate(CalculateMutation(ObjectType::INVENTORY, inventoryCode));
}

// Walks the list instead of using the cache, since filling the cache would need a non-const
// object.
int32_t MutationHistoryManager::GetInventoryItemBalance(const std::string& code) const {
    int64_t sum = 0;
    if (auto it = m_inventoryMutationTree.find(code); it != m_inventoryMutationTree.end())
        for (const Mutation& m : it->second) sum += m.amount;
    return Saturate(sum);
}

// A key without a cap and a cap of 0 both mean no limit, so setting 0 lifts a cap.
int32_t MutationHistoryManager::GetMutationCap(const std::string& objectKey, ObjectType type) const {
    const auto& caps = type == ObjectType::BANK ? m_bankCapTree : m_inventoryCapTree;
    auto it = caps.find(objectKey);
    return it == caps.end() ? 0 : it->second;
}

void MutationHistoryManager::SetMutationCap(const std::string& objectKey, ObjectType type, int32_t newCap) {
    (type == ObjectType::BANK ? m_bankCapTree : m_inventoryCapTree)[objectKey] = newCap;
}

std::vector<MutationHistoryManager::Mutation> MutationHistoryManager::PendingMutations() const {
    std::vector<Mutation> all;
    for (ObjectType type : {ObjectType::BANK, ObjectType::INVENTORY})
        for (const auto& [key, list] : TreeOf(type)) all.insert(all.end(), list.begin(), list.end());
    return all;
}

// ---- upload ----

void MutationHistoryManager::RequestSendToServer(bool forceSend) {
    if (!m_canSendToServer && !forceSend) return;
    if (m_uploadInFlight) {
        // Goes out when the running upload ends.
        m_canSendToServer = true;
        return;
    }
    m_canSendToServer = false;
    // The counter names the next free index: with 4 sent and a counter of 5, nothing new exists.
    // The quiet period is therefore not restarted by an empty request.
    if (int64_t{m_lastMutationIndexSent} + 1 >= m_currentMutationIndex) return;
    m_timeStamp = Platform::Clock::NowMillis();
    std::vector<Mutation> pending = PendingMutations();
    if (pending.empty()) return;
    // The copy is grouped by tree and key, so entries 1 and 3 of a currency and 2 of an item come
    // as 1, 3, 2. Sorting restores the order in which they were recorded.
    std::sort(pending.begin(), pending.end(),
              [](const Mutation& x, const Mutation& y) { return CompareMutations(x, y) < 0; });
    m_inFlightIndexes.clear();
    // The indexes are noted before the list is moved into the request. ClearQueue uses them to
    // tell carried entries from those recorded while the upload ran.
    for (const Mutation& m : pending) m_inFlightIndexes.insert(m.mutationIndex);
    // Nothing merges into an entry that is on its way.
    m_lastMutationIsValid = false;
    m_uploadInFlight = true;
    SVServer::Requests::PartialOnlineData::PartialOnlineDataOptions options(
        std::move(pending), std::vector<std::string>{"bank", "base_inventory"});
    options.cacheTimeOut = 0;
    // The callbacks hold a bare this pointer and may outlive the manager, so they test this token
    // before touching it.
    std::weak_ptr<const bool> alive = m_alive;
    SVServer::Requests::PartialOnlineData::SendPartialOnlineData(
        options,
        [this, alive](const JsonTable& error) {
            if (!alive.expired()) SendPartialOnlineDataErrorCallback(error);
        },
        [this, alive](const SVServer::Server::ResponseHandlerPtr& handler) {
            if (!alive.expired()) SendPartialOnlineDataSuccessCallback(handler);
        });
}

// A failure does not re-arm the send by itself, so there is no immediate retry loop. Another
// upload starts here only if a trigger came during this one.
void MutationHistoryManager::SendPartialOnlineDataErrorCallback(const JsonTable& error) {
    (void)error;
    // Everything stays pending (and on disk) for a later send.
    EndUpload();
}

void MutationHistoryManager::SendPartialOnlineDataSuccessCallback(
    const SVServer::Server::ResponseHandlerPtr& objHandler) {
    // The answer's bank and inventory records reach the cache file first.
    if (auto* server = SVCore::Kestrun::Server()) server->WriteOutCache();
    std::shared_ptr<SVServer::Requests::MutationHistoryData> data;
    // The hits may hold records of other kinds; the scan stops at the first one that yields a
    // mutation history. A null handler leaves data empty, and nothing is acknowledged.
    if (objHandler) {
        for (int32_t i = 0; i < objHandler->GetNumHits() && !data; ++i)
            data = objHandler->GetHitFromIndex<SVServer::Requests::MutationHistoryData>(i);
    }
    if (data) {
        ClearQueue(data->currentMutationIndex);
    } else {
        Engine::Log::Error("MutationHistoryManager: the upload's answer holds no mutation history; entries stay pending");
    }
    EndUpload();
}

// The in-flight flag must drop before the request, which would otherwise just arm itself again and
// return. The indexes are cleared only now because ClearQueue needs them.
void MutationHistoryManager::EndUpload() {
    m_uploadInFlight = false;
    m_inFlightIndexes.clear();
    RequestSendToServer(false);
}

// Drops the carried entries up to n and keeps the rest. If 1, 2 and 3 were sent and n is 2, then 3
// stays pending and the last-sent index becomes 2, so a later send or Load still finds it. Entries
// up to n that were not carried are renumbered first.
void MutationHistoryManager::ClearQueue(int32_t n) {
    if (n >= std::numeric_limits<int32_t>::max() - 1'000'000) {
        // No index above it could be given: the answer is refused, entries stay pending.
        Engine::Log::Error("MutationHistoryManager: acknowledged index out of range; entries stay pending");
        return;
    }
    Platform::KeyValueStore& store = Store();
    // Pending entries this upload did not carry whose index the back end
    // already holds (a reinstall, a second device): they move above its
    // index, or they would never be sent nor loaded again.
    std::vector<Mutation*> uncovered;
    for (ObjectType type : {ObjectType::BANK, ObjectType::INVENTORY})
        for (auto& [key, list] : TreeOf(type))
            for (Mutation& m : list)
                if (m.mutationIndex <= n && !m_inFlightIndexes.count(m.mutationIndex)) uncovered.push_back(&m);
    bool renumbered = false;
    if (n >= m_currentMutationIndex || !uncovered.empty()) {
        // Example: the counter is 5, entries 1 to 3 were sent, 4 was recorded meanwhile, and n is
        // 10. The counter goes to 11, entry 4 becomes 11, and the counter ends at 12. The range
        // check above keeps n + 1 from overflowing.
        m_currentMutationIndex = std::max(m_currentMutationIndex, n + 1);
        // Sorting by old index keeps the recorded order under the new numbers. The pointers stay
        // valid because no list is changed until the renumbering is done.
        std::sort(uncovered.begin(), uncovered.end(),
                  [](const Mutation* x, const Mutation* y) { return x->mutationIndex < y->mutationIndex; });
        std::vector<int32_t> oldIndexes;
        for (Mutation* m : uncovered) {
            oldIndexes.push_back(m->mutationIndex);
            m->mutationIndex = m_currentMutationIndex++;
            SaveEntry(*m);
        }
        store.SetInt(MUTATION_INDEX, m_currentMutationIndex);
        if (!uncovered.empty()) {
            // The new keys are durable before the old ones go.
            if (!Flush()) Engine::Log::Error("MutationHistoryManager: renumbered entries wait for the next flush");
            for (int32_t old : oldIndexes) store.DeleteKey(KeyOf(old));
            renumbered = true;
            // The merge target is known by its index, which may just have changed.
            m_lastMutationIsValid = false;
        }
    }
    // An answer with a lower index must not move this back, or Load would search again through
    // indexes already settled.
    m_lastMutationIndexSent = std::max(m_lastMutationIndexSent, n);
    store.SetInt(LAST_MUTATION_INDEX, m_lastMutationIndexSent);
    for (ObjectType type : {ObjectType::BANK, ObjectType::INVENTORY}) {
        for (auto& [key, list] : TreeOf(type)) {
            // Both tests are needed: an index up to n may belong to an entry this upload did not
            // carry, and a carried entry above n has not been applied yet.
            auto acknowledged = [this, n](const Mutation& m) {
                return m.mutationIndex <= n && m_inFlightIndexes.count(m.mutationIndex) != 0;
            };
            for (const Mutation& m : list)
                if (acknowledged(m)) store.DeleteKey(KeyOf(m.mutationIndex));
            list.erase(std::remove_if(list.begin(), list.end(), acknowledged), list.end());
        }
        for (auto it = TreeOf(type).begin(); it != TreeOf(type).end();) {
            // The sum is recalculated before the node goes, since the key is passed by reference
            // into it. An emptied key leaves a cached 0, so its dropped amounts no longer add to
            // the back end's balance.
            CalculateMutation(type, it->first);
            it = it->second.empty() ? TreeOf(type).erase(it) : std::next(it);
        }
    }
    // Deletions and the last-sent index land together.
    if (!Flush()) Engine::Log::Error("MutationHistoryManager: the acknowledgement waits for the next flush");
    // Renumbered entries have not been sent, so this arms the send that EndUpload makes next.
    if (renumbered) m_canSendToServer = true;
}

}  // namespace SVMarket
