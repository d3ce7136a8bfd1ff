// Resources of the loopback back end beyond its fixture files: the upload of
// the store's ledger (POST partial-online-data) and purchases (POST
// products/<code>/purchase). GET products is answered from the fixtures.
//
// The ledger upload is checked as a real back end would check it; the answer
// holds a MutationHistoryData hit with the highest index received, and, for
// each returned type asked for ("bank", "base_inventory"), the player's record
// from the fixtures with every uploaded amount applied.

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/json_value.h"
#include "tests/support/loopback/loopback_backend.h"

namespace TestSupport {

namespace {

using SVCore::Utils::JsonList;
using SVCore::Utils::JsonTable;
using SVCore::Utils::JsonValue;

BackendAnswer BadRequest(const std::vector<std::string>& problems) {
    std::string text = "Bad request:";
    for (const std::string& p : problems) text += " " + p + ";";
    text.pop_back();
    return BackendAnswer::Error(400, std::move(text));
}

const JsonTable* Args(const BackendRequest& request, JsonValue& holder) {
    holder = request.RequestData();
    if (!holder.IsTable()) return nullptr;
    const JsonValue* args = holder.AsTable().Find("args");
    return args && args->IsTable() ? &args->AsTable() : nullptr;
}

bool IsInteger(const JsonValue* v) { return v && (v->IsInt() || v->IsLong()); }
int64_t IntegerOf(const JsonValue& v) { return v.IsInt() ? v.AsInt() : v.AsLong(); }
bool IsText(const JsonValue* v) { return v && v->IsString(); }

// The one record of `path`'s fixture answer (its first hit), or none.
std::optional<JsonTable> FixtureRecord(const LoopbackBackend& backend, const BackendRequest& request,
                                       const std::string& path) {
    BackendRequest probe = request;
    probe.path = "/" + path;
    BackendAnswer fixture = backend.AnswerFromFixtures(probe);
    const JsonValue* hits = fixture.resources.Find("hits");
    const JsonValue* order = fixture.resources.Find("order");
    if (fixture.code != 200 || !hits || !hits->IsTable() || !order || !order->IsList() || order->AsList().empty())
        return std::nullopt;
    const JsonValue& firstId = order->AsList().front();
    const JsonValue* record = firstId.IsString() ? hits->AsTable().Find(firstId.AsString()) : nullptr;
    if (!record || !record->IsTable()) return std::nullopt;
    return record->AsTable();
}

// Adds `amount` to balances[key] of a record.
void Apply(JsonTable& record, const std::string& key, int64_t amount) {
    JsonValue& balances = record["balances"];
    if (!balances.IsTable()) balances = JsonTable{};
    JsonValue& held = balances.AsTable()[key];
    int64_t now = IsInteger(&held) ? IntegerOf(held) : 0;
    int64_t sum = now + amount;
    if (sum >= INT32_MIN && sum <= INT32_MAX)
        held = static_cast<int32_t>(sum);
    else
        held = sum;
}

BackendAnswer LedgerUpload(const BackendRequest& request, LoopbackBackend& backend) {
    if (request.method != "POST") return BackendAnswer::Error(405, "Method not allowed");
    JsonValue holder;
    const JsonTable* args = Args(request, holder);
    if (!args) return BadRequest({"no request arguments"});
    std::vector<std::string> problems;
    const JsonValue* queue = args->Find("queue");
    if (!queue || !queue->IsList()) problems.push_back("\"queue\" is not an array");
    const JsonValue* returned = args->Find("returned_object_types");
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
            const bool bank = IsText(type) && type->AsString() == "bank";
            const bool inventory = IsText(type) && type->AsString() == "base_inventory";
            if (!bank && !inventory) problems.push_back(where + " has an unknown \"object_type\"");
            const JsonTable* p = parameters ? parameters->GetTable() : nullptr;
            if (!p) {
                problems.push_back(where + " has no \"parameters\" object");
                continue;
            }
            const char* keyName = bank ? "currency_code" : "item_code";
            const char* wrongKey = bank ? "item_code" : "currency_code";
            if (!IsText(p->Find("type"))) problems.push_back(where + " has no text \"type\"");
            if (!IsInteger(p->Find("amount"))) problems.push_back(where + " has no integer \"amount\"");
            if (!IsText(p->Find("description"))) problems.push_back(where + " has no text \"description\"");
            if (!IsText(p->Find(keyName))) problems.push_back(where + " has no text \"" + keyName + "\"");
            if (p->Contains(wrongKey)) problems.push_back(where + " carries \"" + wrongKey + "\"");
            if (IsInteger(index) && (bank || inventory) && IsText(p->Find(keyName)) && IsInteger(p->Find("amount")))
                changes.push_back({IntegerOf(*index), bank, p->Find(keyName)->AsString(), IntegerOf(*p->Find("amount"))});
        }
    }
    if (!problems.empty()) return BadRequest(problems);

    int64_t current = 0;
    for (const Change& c : changes) current = std::max(current, c.index);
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
            if (!bank && type.AsString() != "base_inventory") continue;
            std::optional<JsonTable> record = FixtureRecord(backend, request, bank ? "bank" : "inventory");
            if (!record) continue;
            for (const Change& c : changes)
                if (c.bank == bank) Apply(*record, c.key, c.amount);
            record->Set("updated_on", backend.ServerNowMillis());
            const JsonValue* id = record->Find("object_id");
            if (id && id->IsString()) helpers.Set(id->AsString(), std::move(*record));
        }
    }
    answer.resources.Set("helper_objects", std::move(helpers));
    return answer;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The raw (still escaped) path segments of the request target, each decoded
// on its own, so that an escaped "/" stays inside its segment.
std::vector<std::string> RawSegments(std::string_view target) {
    target = target.substr(0, target.find('?'));
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < target.size()) {
        std::size_t slash = target.find('/', i);
        if (slash == std::string_view::npos) slash = target.size();
        if (slash > i) {
            std::string decoded;
            for (std::size_t k = i; k < slash; ++k) {
                if (target[k] == '%' && k + 2 < slash && HexValue(target[k + 1]) >= 0 && HexValue(target[k + 2]) >= 0) {
                    decoded += static_cast<char>(HexValue(target[k + 1]) * 16 + HexValue(target[k + 2]));
                    k += 2;
                } else {
                    decoded += target[k];
                }
            }
            out.push_back(std::move(decoded));
        }
        i = slash + 1;
    }
    return out;
}

// GET products: the fixtures. POST products/<code>/purchase: a Purchase
// record for a product the catalogue knows.
BackendAnswer Products(const BackendRequest& request, LoopbackBackend& backend) {
    if (request.method == "GET" || request.method == "HEAD") return backend.AnswerFromFixtures(request);
    const std::vector<std::string> segments = RawSegments(request.target);
    if (request.method != "POST" || segments.size() != 3 || segments[2] != "purchase")
        return BackendAnswer::Error(404, "Not found");
    const std::string& code = segments[1];
    BackendRequest catalogue = request;
    catalogue.path = "/products";
    BackendAnswer products = backend.AnswerFromFixtures(catalogue);
    bool known = false;
    if (const JsonValue* hits = products.resources.Find("hits"); hits && hits->IsTable()) {
        for (const auto& [id, record] : hits->AsTable()) {
            const JsonValue* c = record.IsTable() ? record.AsTable().Find("code") : nullptr;
            if (c && c->IsString() && c->AsString() == code) known = true;
        }
    }
    if (!known) return BackendAnswer::Error(404, "Unknown product " + code);
    const std::string id = "purchase-" + std::to_string(backend.RequestCount());
    BackendAnswer answer;
    answer.code = 201;
    answer.message = "Created";
    answer.resources.Set("hits", JsonTable{{id, JsonTable{{"object_id", id},
                                                          {"object_type", "purchase"},
                                                          {"created_on", backend.ServerNowMillis()},
                                                          {"updated_on", backend.ServerNowMillis()},
                                                          {"deleted_on", 0},
                                                          {"product_code", code},
                                                          {"is_restore", false}}}});
    answer.resources.Set("order", JsonList{JsonValue(id)});
    return answer;
}

const LoopbackResource s_ledger("partial-online-data", &LedgerUpload);
const LoopbackResource s_products("products", &Products);

}  // namespace

}  // namespace TestSupport
