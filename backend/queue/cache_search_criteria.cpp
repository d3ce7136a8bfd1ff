/*
 * Tests a record in order of cost: its class, then whether any fields are asked for, and only then
 * the full form, built once for all comparisons.
 */
#include "backend/queue/cache_search_criteria.h"

namespace SVServer::Server {

bool CacheSearchCriteria::Matches(Requests::ServerObjectDocument& record) const {
    if (!IsOfType(record)) return false;
    if (fieldData.empty()) return true;
    const SVCore::Utils::JsonTable full = record.GenerateHashTable(false);
    for (const auto& [key, expected] : fieldData) {
        const SVCore::Utils::JsonValue* member = full.Find(key);
        const auto* text = member ? member->GetString() : nullptr;
        if (!text) {
            if (expected) return false;
        } else if (!expected || *expected != *text) {
            // Testing for an expected none first keeps the empty optional from being dereferenced.
            return false;
        }
    }
    return true;
}

}  // namespace SVServer::Server
