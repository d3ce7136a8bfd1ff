#pragma once
// One back-end answer: the ids of its hits in the server's order and of the
// helper objects beside them, read through the object cache. The handler owns
// no record: records live in the ServerCache; the handler keeps, for every id,
// the cache entry it saw when the id was added or last refreshed (the
// fallback), so it still answers when the cache later drops or replaces it.
//
// Reading an answer normalises the "resources" forms first: {"object_id": X,
// X: {...}} becomes one hit X, other non-standard members become helper
// objects, and a "settings" helper becomes the settings document (type id
// "game"). Every record is built by the object factory, parsed once, stored
// with ServerCache::SetObject and then the "extra_data" event is raised.
//
//     auto level = handler->GetHitFromIndex<Level>(0);          // none when absent or no Level
//     auto orders = handler->GetHelperObjects<LevelOrder>();   // in helper order
//
// Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "backend/queue/cache_search_criteria.h"
#include "backend/cache/server_cache.h"
#include "backend/model/server_object_document.h"
#include "core/json/json_value.h"

namespace SVServer::Server {

class ResponseObjectHandler {
public:
    using Document = Requests::ServerObjectDocument;
    using Record = std::shared_ptr<Document>;
    using CacheItem = ServerCache::CacheItem;
    using JsonTable = SVCore::Utils::JsonTable;

    static constexpr std::string_view s_mandatoryServerProperties[] = {"hits", "order"};
    static constexpr std::string_view s_standardServerProperties[] = {"hits", "order", "helper_objects", "creation_key",
                                                                      "extra_data"};

    // Empty, creation time 0 (before reading the legacy object form).
    explicit ResponseObjectHandler(ServerCache& cache);
    // Reads the "resources" of an answer; creation time = server-adjusted now.
    ResponseObjectHandler(JsonTable resourceData, ServerCache& cache);
    // An answer built from cached records; creation time = server-adjusted now or the given one.
    ResponseObjectHandler(const std::vector<Record>& hits, const std::optional<std::vector<Record>>& helperObjects,
                          ServerCache& cache);
    ResponseObjectHandler(const std::vector<Record>& hits, const std::optional<std::vector<Record>>& helperObjects,
                          ServerCache& cache, int64_t createdOnTime);

    // ---- Records (each returned record is populated first) ----

    // The hit with this id; none when it is no hit id or no record is reachable.
    Record GetHit(const std::string& key);
    template <class T>
    std::shared_ptr<T> GetHit(const std::string& key) {
        return std::dynamic_pointer_cast<T>(GetHit(key));
    }
    // GetHit(order[idx]); none outside the order.
    Record GetHitFromIndex(int32_t idx);
    template <class T>
    std::shared_ptr<T> GetHitFromIndex(int32_t idx) {
        return std::dynamic_pointer_cast<T>(GetHitFromIndex(idx));
    }
    Record GetHelperObject(const std::string& key);
    template <class T>
    std::shared_ptr<T> GetHelperObject(const std::string& key) {
        return std::dynamic_pointer_cast<T>(GetHelperObject(key));
    }
    // The first helper, in helper order, whose cached record is a T (or derives from T).
    template <class T>
    std::shared_ptr<T> GetHelperObject() {
        for (const std::string& id : m_helperObjectIDs.Items()) {
            if (auto typed = CachedHelperAs<T>(id, false)) return typed;
        }
        return nullptr;
    }
    // Every helper whose cached record is a T (or derives from T), in helper order.
    template <class T>
    std::vector<std::shared_ptr<T>> GetHelperObjects() {
        std::vector<std::shared_ptr<T>> found;
        for (const std::string& id : m_helperObjectIDs.Items()) {
            if (auto typed = CachedHelperAs<T>(id, false)) found.push_back(std::move(typed));
        }
        return found;
    }
    // Every helper whose cached record is exactly a T, by id.
    template <class T>
    std::map<std::string, std::shared_ptr<T>> GetHelperObjectsDictionary() {
        std::map<std::string, std::shared_ptr<T>> found;
        for (const std::string& id : m_helperObjectIDs.Items()) {
            if (auto typed = CachedHelperAs<T>(id, true)) found.emplace(id, std::move(typed));
        }
        return found;
    }
    // The record of the fallback entry, ignoring the cache.
    Record GetCacheFallbackObject(const std::string& key);

    // ---- Other operations ----

    const std::vector<std::string>& GetOrder() const { return m_order; }
    int32_t GetNumHits() const { return static_cast<int32_t>(m_order.size()); }
    int32_t GetNumHitIDs() const { return static_cast<int32_t>(m_hitObjectIDs.Size()); }
    const std::vector<std::string>& GetHitObjectIDs() const { return m_hitObjectIDs.Items(); }
    const std::vector<std::string>& GetHelperObjectIDs() const { return m_helperObjectIDs.Items(); }
    // The first id of the order (a new player's id); none when the order is empty.
    std::optional<std::string> GetObjectId() const;
    const std::optional<std::string>& GetCreationKey() const { return m_creationKey; }
    int64_t GetCreationTime() const { return m_creationTime; }
    const std::optional<std::string>& DeletedDependantObjectID() const { return m_deletedDependantObjectID; }
    void SetDeletedDependantObjectID(std::optional<std::string> id) { m_deletedDependantObjectID = std::move(id); }

    // Marks the handler for the cache file; every record it names gets the same importance.
    void SetWriteToDisk(bool writeToDisk);
    bool ShouldWriteToDisk() const { return m_writeToDisk; }
    void SetImportant(bool isImportant);
    bool IsImportant() const { return m_important; }
    void SetObjectsAsImportant(bool important);

    // Adds cached records matching the criteria: new hits before the order,
    // helpers after the others; then CheckForRemovedObjects.
    void SearchCache(const std::optional<CacheSearchCriteria>& hitCacheSearch,
                     const std::optional<std::vector<CacheSearchCriteria>>& helperCacheSearch);
    // Drops from the order the temporary records that the cache no longer holds.
    void CheckForRemovedObjects();
    // Drops from the order and the hit ids the hits whose record is deleted.
    void RemoveDeletedHits();
    // Refreshes the fallback of every id the cache holds.
    void UpdateFromCacheFallback();

    // ---- Cache file ----

    // Fills the id lists and marks every held record for the disk.
    void PrepareForSerialize();
    // Puts the fallback records back into the cache (restores dropped ones,
    // replaces older copies), marked for the disk.
    void StuffCache();
    // After reading: rebinds to the cache and rebuilds ids and fallback from the lists.
    void HandlePostDeserialize(ServerCache& serverCache);
    const std::vector<std::string>& GetSerializableHitObjectIDs() const { return m_serializableHitObjectIDs; }
    const std::vector<std::string>& GetSerializableHelperObjectIDs() const { return m_serializableHelperObjectIDs; }
    // The persisted fields as they come back from a cache file (lists filled,
    // to be followed by HandlePostDeserialize). The creation key is never kept.
    static std::shared_ptr<ResponseObjectHandler> FromSerialized(ServerCache& cache, int64_t creationTime,
                                                                 std::vector<std::string> order,
                                                                 std::vector<std::string> hitIDs,
                                                                 std::vector<std::string> helperIDs);

    // Legacy object form {"creation_time", "creation_key", "order", "hit_ids", "helper_object_ids"}.
    JsonTable GenerateHashTable();
    void LoadFromHashtable(const JsonTable& table);

    std::string ToString() const;

private:
    // Ids in insertion order with hashed membership.
    class IdSet {
    public:
        bool Add(const std::string& id) {
            if (!m_set.insert(id).second) return false;
            m_items.push_back(id);
            return true;
        }
        bool Contains(const std::string& id) const { return m_set.count(id) != 0; }
        bool Remove(const std::string& id);
        void Clear() {
            m_set.clear();
            m_items.clear();
        }
        std::size_t Size() const { return m_items.size(); }
        const std::vector<std::string>& Items() const { return m_items; }

    private:
        std::unordered_set<std::string> m_set;
        std::vector<std::string> m_items;
    };

    static bool CheckForNonStandardObject(const JsonTable& resourceData);
    static void FixNonStandardObject(JsonTable& resourceData);
    void ParseResponseData(JsonTable& resourceData);
    void ParseHits(JsonTable& resourceData);
    void ParseHelperObjects(JsonTable& resourceData);
    void ParseExtraData(const JsonTable& resourceData);
    void BuildFromCache(const std::vector<Record>& hits, const std::optional<std::vector<Record>>& helperObjects);
    // Steps 2-4 of a record look-up: the cache's entry, else the fallback; populated.
    Record ReadThrough(const std::string& key, bool fallbackOnly);
    void SetFallbackFromCache(const std::string& id);
    static Record Populated(const CacheItem& item);

    template <class T>
    std::shared_ptr<T> CachedHelperAs(const std::string& id, bool exactType) {
        ServerCache* cache = m_cache.Get();
        if (!cache) return nullptr;
        auto item = cache->GetObject(id);
        if (!item || !item->objectData) return nullptr;
        const Document& record = *item->objectData;
        if (exactType ? typeid(record) != typeid(T) : dynamic_cast<const T*>(&record) == nullptr) return nullptr;
        return std::dynamic_pointer_cast<T>(GetHelperObject(id));
    }

    int64_t m_creationTime = 0;
    std::optional<std::string> m_creationKey;
    std::vector<std::string> m_order;
    std::vector<std::string> m_serializableHitObjectIDs;
    std::vector<std::string> m_serializableHelperObjectIDs;
    IdSet m_hitObjectIDs;
    IdSet m_helperObjectIDs;
    // The cache that filed or built this handler; reads as missing once it is gone.
    ServerCache::Handle m_cache;
    std::optional<std::string> m_deletedDependantObjectID;
    bool m_writeToDisk = false;
    bool m_important = false;
    std::unordered_map<std::string, CacheItem> m_cacheFallback;
};

}  // namespace SVServer::Server
