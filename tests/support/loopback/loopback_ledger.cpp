/*
 * Answers uploads of queued balance changes and remembers, for each back end and player, which
 * were applied. LedgerUpload checks the whole queue first, then records the new changes under
 * s_mutex, and last builds the answer from a copy by adding the changes to fixture records. The
 * LoopbackLedger functions let a test read that memory, override the reported index or drop it.
 * They share the same process-wide map and take the same mutex.
 */
#include "tests/support/loopback/loopback_ledger.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/json/json_value.h"
#include "tests/support/loopback/loopback_backend.h"

namespace TestSupport {

namespace {

using SVCore::Utils::JsonList;
using SVCore::Utils::JsonTable;
using SVCore::Utils::JsonValue;
using Applied = LoopbackLedger::Applied;

// What one player has uploaded so far. The indexes serve to recognise repeats, while applied keeps
// the accepted changes in order of arrival; both grow together, one entry per new index.
struct PlayerLedger {
    std::set<int64_t> indexes;
    std::vector<Applied> applied;
    // When set, this is reported as the current index in place of the computed one; it does not
    // affect which changes are applied.
    std::optional<int64_t> answerIndex;
};
using LedgerKey = std::pair<const LoopbackBackend*, std::string>;

std::mutex s_mutex;
// Keyed by the back end's address as well as the player, so back ends running side by side keep
// separate ledgers. Entries are not tied to the back end's lifetime: a later one at the same
// address would find them unless Forget was called.
std::map<LedgerKey, PlayerLedger> s_ledgers;

LedgerKey Key(const LoopbackBackend& backend, const std::string& playerId) { return {&backend, playerId}; }

// Needs at least one problem, because pop_back is there to remove the last semicolon and would
// otherwise cut the colon.
BackendAnswer BadRequest(const std::vector<std::string>& problems) {
    std::string text = "Bad request:";
    for (const std::string& p : problems) text += " " + p + ";";
    text.pop_back();
    return BackendAnswer::Error(400, std::move(text));
}

// The returned pointer points into holder, so the caller must keep holder alive and unchanged
// while it uses the arguments.
const JsonTable* Args(const BackendRequest& request, JsonValue& holder) {
    holder = request.RequestData();
    if (!holder.IsTable()) return nullptr;
    const JsonValue* args = holder.AsTable().Find("args");
    return args && args->IsTable() ? &args->AsTable() : nullptr;
}

// Accepts null, so the result of Find can be passed straight in.
bool IsInteger(const JsonValue* v) { return v && (v->IsInt() || v->IsLong()); }
// Call only after IsInteger has passed: anything that is not a 32-bit integer is read as a 64-bit
// one.
int64_t IntegerOf(const JsonValue& v) { return v.IsInt() ? v.AsInt() : v.AsLong(); }
bool IsText(const JsonValue* v) { return v && v->IsString(); }

// The one record of `path`'s fixture answer (its first hit), or none.
std::optional<JsonTable> FixtureRecord(const LoopbackBackend& backend, const BackendRequest& request,
                                       const std::string& path) {
    // Only the path differs from the upload request, so the fixture lookup still sees the same
    // player and method.
    BackendRequest probe = request;
    probe.path = "/" + path;
    BackendAnswer fixture = backend.AnswerFromFixtures(probe);
    const JsonValue* hits = fixture.resources.Find("hits");
    const JsonValue* order = fixture.resources.Find("order");
    if (fixture.code != 200 || !hits || !hits->IsTable() || !order || !order->IsList() || order->AsList().empty())
        return std::nullopt;
    // The first id in order decides which record is taken, not the first entry of hits.
    const JsonValue& firstId = order->AsList().front();
    const JsonValue* record = firstId.IsString() ? hits->AsTable().Find(firstId.AsString()) : nullptr;
    if (!record || !record->IsTable()) return std::nullopt;
    // Returned by value, so that Apply works on a copy.
    return record->AsTable();
}

// Adds `amount` to balances[key] of a record.
void Apply(JsonTable& record, const std::string& key, int64_t amount) {
    JsonValue& balances = record["balances"];
    if (!balances.IsTable()) balances = JsonTable{};
    JsonValue& held = balances.AsTable()[key];
    // A missing or non-integer balance counts as 0.
    int64_t now = IsInteger(&held) ? IntegerOf(held) : 0;
    int64_t sum = now + amount;
    // Keeps the narrowest integer kind: 2147483647 + 1 = 2147483648 no longer fits 32 bits and is
    // stored as 64.
    if (sum >= INT32_MIN && sum <= INT32_MAX)
        held = static_cast<int32_t>(sum);
    else
        held = sum;
}

// Nothing is recorded unless every element is sound. Problems are gathered over the whole queue
// rather than stopping at the first, so a single 400 lists them all.
BackendAnswer LedgerUpload(const BackendRequest& request, LoopbackBackend& backend) {
    if (request.method != "POST") return BackendAnswer::Error(405, "Method not allowed");
    JsonValue holder;
    const JsonTable* args = Args(request, holder);
    if (!args) return BadRequest({"no request arguments"});
    std::vector<std::string> problems;
    const JsonValue* queue = args->Find("queue");
    if (!queue || !queue->IsList()) problems.push_back("\"queue\" is not an array");
    const JsonValue* returned = args->Find("returned_object_types");
    // This member is optional; without it the answer simply has empty helper_objects.
    if (returned && !returned->IsList()) problems.push_back("\"returned_object_types\" is not an array");

    struct Change {
        int64_t index;
        bool bank;
        std::string key;
        int64_t amount;
    };
    std::vector<Change> changes;
    if (queue && queue->IsList()) {
        for (std::size_t i = 0; i < queue->AsList().size(); ++i) {
            const std::string where = "queue[" + std::to_string(i) + "]";
            const JsonValue& element = queue->AsList()[i];
            const JsonTable* e = element.GetTable();
            if (!e) {
                problems.push_back(where + " is not an object");
                continue;
            }
            const JsonValue* index = e->Find("mutation_index");
            const JsonValue* type = e->Find("object_type");
            const JsonValue* parameters = e->Find("parameters");
            if (!IsInteger(index)) problems.push_back(where + " has no integer \"mutation_index\"");
            // Both flags stay false for a missing, non-text or unknown type, which is reported
            // once below.
            const bool bank = IsText(type) && type->AsString() == "bank";
            const bool inventory = IsText(type) && type->AsString() == "base_inventory";
            if (!bank && !inventory) problems.push_back(where + " has an unknown \"object_type\"");
            const JsonTable* p = parameters ? parameters->GetTable() : nullptr;
            if (!p) {
                problems.push_back(where + " has no \"parameters\" object");
                continue;
            }
            // With an unknown object_type, bank is false, so the element is also held to the
            // inventory rules and may be reported for lacking item_code.
            const char* keyName = bank ? "currency_code" : "item_code";
            const char* wrongKey = bank ? "item_code" : "currency_code";
            if (!IsText(p->Find("type"))) problems.push_back(where + " has no text \"type\"");
            if (!IsInteger(p->Find("amount"))) problems.push_back(where + " has no integer \"amount\"");
            if (!IsText(p->Find("description"))) problems.push_back(where + " has no text \"description\"");
            if (!IsText(p->Find(keyName))) problems.push_back(where + " has no text \"" + keyName + "\"");
            if (p->Contains(wrongKey)) problems.push_back(where + " carries \"" + wrongKey + "\"");
            // Repeats the checks because the line below dereferences these members. Changes
            // collected beside a faulty element are discarded with the whole upload.
            if (IsInteger(index) && (bank || inventory) && IsText(p->Find(keyName)) && IsInteger(p->Find("amount")))
                changes.push_back({IntegerOf(*index), bank, p->Find(keyName)->AsString(), IntegerOf(*p->Find("amount"))});
        }
    }
    if (!problems.empty()) return BadRequest(problems);

    int64_t current = 0;
    std::vector<Applied> applied;
    {
        // The lock covers only the ledger update; the answer is built afterwards from copies,
        // without holding the mutex during calls into the back end.
        std::lock_guard<std::mutex> lock(s_mutex);
        // Creates an empty ledger on a player's first valid upload, even when the queue is empty.
        PlayerLedger& ledger = s_ledgers[Key(backend, request.playerId)];
        // With indexes 1 and 2 held, an upload of 2 and 3 applies only 3 and reports 3. The same
        // rule drops a second entry with an equal index within one queue, even if its amount
        // differs.
        for (const Change& c : changes) {
            // An index applied before (a resent or another device's entry) is not applied again.
            if (!ledger.indexes.insert(c.index).second) continue;
            ledger.applied.push_back({c.index, c.bank, c.key, c.amount});
        }
        // The highest index ever accepted, not the highest in this upload; 0 when there is none.
        for (int64_t i : ledger.indexes) current = std::max(current, i);
        if (ledger.answerIndex) current = *ledger.answerIndex;
        // Copies the full history, not just this upload's part, because the balances below are
        // worked out anew from the fixture each time.
        applied = ledger.applied;
    }
    const std::string historyId = "mutation-history-" + request.playerId;
    JsonTable history{{"object_id", historyId},
                      {"object_type", "mutation_history_data"},
                      {"created_on", backend.ServerNowMillis()},
                      {"updated_on", backend.ServerNowMillis()},
                      {"deleted_on", 0},
                      {"current_mutation_index", current}};
    BackendAnswer answer;
    answer.code = 201;
    answer.message = "Created";
    answer.resources.Set("hits", JsonTable{{historyId, std::move(history)}});
    answer.resources.Set("order", JsonList{JsonValue(historyId)});
    JsonTable helpers;
    if (returned && returned->IsList()) {
        for (const JsonValue& type : returned->AsList()) {
            if (!type.IsString()) continue;
            const bool bank = type.AsString() == "bank";
            // Unknown type names are passed over without an error. The type "base_inventory" is
            // served from the fixture path "inventory".
            if (!bank && type.AsString() != "base_inventory") continue;
            std::optional<JsonTable> record = FixtureRecord(backend, request, bank ? "bank" : "inventory");
            if (!record) continue;
            // Replays each accepted change of this kind onto the fresh fixture copy: a fixture
            // balance of 100 with changes of +50 and -20 is answered as 130, and a resend of both
            // still gives 130.
            for (const Applied& c : applied)
                if (c.bank == bank) Apply(*record, c.key, c.amount);
            record->Set("updated_on", backend.ServerNowMillis());
            const JsonValue* id = record->Find("object_id");
            // The helper is keyed by the record's own object_id; a record without a text id is
            // left out.
            if (id && id->IsString()) helpers.Set(id->AsString(), std::move(*record));
        }
    }
    answer.resources.Set("helper_objects", std::move(helpers));
    return answer;
}

// Connects the handler to its resource name; LedgerUpload has no other caller here.
const LoopbackResource s_ledger("partial-online-data", &LedgerUpload);

}  // namespace

// Creates the ledger if there is none, so the override can be set before the player's first
// upload. Passing nullopt returns to the computed index.
void LoopbackLedger::AnswerIndex(const LoopbackBackend& backend, const std::string& playerId,
                                 std::optional<int64_t> index) {
    std::lock_guard<std::mutex> lock(s_mutex);
    s_ledgers[Key(backend, playerId)].answerIndex = index;
}

// Returns a copy taken under the lock, which later uploads do not change. It uses find, so asking
// about an unknown player gives an empty list and creates no ledger.
std::vector<Applied> LoopbackLedger::AppliedChanges(const LoopbackBackend& backend, const std::string& playerId) {
    std::lock_guard<std::mutex> lock(s_mutex);
    auto it = s_ledgers.find(Key(backend, playerId));
    return it == s_ledgers.end() ? std::vector<Applied>{} : it->second.applied;
}

// Takes no lock of its own because AppliedChanges does, and std::mutex must not be locked twice by
// one thread. Changes of +50 and -20 to one key give 30; a key whose changes cancel out stays in
// the map with 0.
std::map<std::string, int64_t> LoopbackLedger::AppliedSums(const LoopbackBackend& backend,
                                                           const std::string& playerId, bool bank) {
    std::map<std::string, int64_t> sums;
    for (const Applied& a : AppliedChanges(backend, playerId))
        if (a.bank == bank) sums[a.key] += a.amount;
    return sums;
}

// Drops the ledgers of all players of this back end, index overrides included, and leaves those of
// other back ends. The loop continues from the iterator erase returns, since the erased one is no
// longer valid.
void LoopbackLedger::Forget(const LoopbackBackend& backend) {
    std::lock_guard<std::mutex> lock(s_mutex);
    for (auto it = s_ledgers.begin(); it != s_ledgers.end();)
        it = it->first.first == &backend ? s_ledgers.erase(it) : std::next(it);
}

}  // namespace TestSupport
