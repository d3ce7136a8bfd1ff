/*
 * Turns cache JSON into the framed binary file by loading it into a temporary ServerCache and
 * serializing what that cache gathers. The source is checked first, because after loading a
 * dropped record could no longer be noticed.
 */
#include "backend/cache/cache_baker.h"

#include "backend/cache/cache_serializer.h"
#include "backend/cache/server_cache.h"
#include "backend/model/json.h"
#include "backend/model/server_object_factory.h"

namespace SVServer::Server {

std::optional<std::vector<uint8_t>> CacheBaker::Bake(std::string_view sourceJson, std::string& error) {
    const SVCore::Utils::JsonValue root = JSON::JsonDecode(sourceJson);
    const SVCore::Utils::JsonTable* table = root.GetTable();
    if (!table) {
        error = "the source is no JSON object";
        return std::nullopt;
    }
    // A source without a "cached_objects" table passes this check, as it has no records to test.
    if (const auto* objects = table->Find("cached_objects"); objects && objects->GetTable()) {
        for (const auto& [id, value] : *objects->GetTable()) {
            const auto* entry = value.GetTable();
            const auto* type = entry ? entry->Find("object_type") : nullptr;
            // The instance is made only to learn whether the type is registered, and is discarded
            // at once.
            if (!type || !type->GetString() || !ServerObjectFactory::CreateInstance(*type->GetString())) {
                error = "record \"" + id + "\" has no registered \"object_type\"";
                return std::nullopt;
            }
        }
    }
    ServerCache cache;
    cache.ReadCacheJSON(sourceJson);
    if (!cache.GetUnqueuedSavedRequests().empty()) {
        // Saved requests in the source fail the bake instead of being left out silently.
        error = "the packaged cache holds no saved requests";
        return std::nullopt;
    }
    std::optional<std::vector<uint8_t>> graph = cache.GatherContent().Serialize(error);
    if (!graph) return std::nullopt;
    return ServerCache::CacheSerializer::Frame(*graph);
}

}  // namespace SVServer::Server
