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

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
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
    // Ids in insertion order with a hashed look-up. The look-up is an
    // open-addressed table of positions into the ids (no block per id, no
    // second copy of the text); removal, which is rare, rebuilds it.
    class IdSet {
    public:
        bool Add(const std::string& id) {
            bool added = false;
            FindOrAdd(id, added);
            return added;
        }
        // The position of `id` in Items(), appending it when it is new.
        std::size_t FindOrAdd(const std::string& id, bool& added);
        bool Contains(std::string_view id) const { return IndexOf(id) != NOT_FOUND; }
        // The position of `id` in Items(), or NOT_FOUND.
        std::size_t IndexOf(std::string_view id) const { return Find(id, Hash(id)); }
        static constexpr std::size_t NOT_FOUND = static_cast<std::size_t>(-1);
        bool Remove(const std::string& id);
        void Clear() {
            m_slots.clear();
            m_items.clear();
        }
        std::size_t Size() const { return m_items.size(); }
        const std::vector<std::string>& Items() const { return m_items; }
        // Room for `count` ids in all.
        void Reserve(std::size_t count);

    private:
        static std::size_t Hash(std::string_view id) { return std::hash<std::string_view>{}(id); }
        std::size_t Find(std::string_view id, std::size_t hash) const;
        // Files position `item` in the table (which has room and lacks its id).
        void Place(std::size_t item, std::size_t hash);
        void Rebuild(std::size_t slotCount);
        // A power of two, at least twice `count`, 16 at least.
        static std::size_t SlotsFor(std::size_t count);

        // Position + 1 of an id (0: a free slot) and the low bits of its
        // hash, so that a probe reads the id's text only on a likely match.
        struct Slot {
            uint32_t item = 0;
            uint32_t hash = 0;
        };
        std::vector<std::string> m_items;
        // A power of two long, at most half full.
        std::vector<Slot> m_slots;
    };

    // The fallback entries by id, in the order the ids first got one; the
    // entries lie in one array beside the ids. Entries are replaced, never
    // removed, except all at once.
    class FallbackMap {
    public:
        void Set(const std::string& id, CacheItem item) {
            bool added = false;
            const std::size_t i = m_ids.FindOrAdd(id, added);
            if (added) m_items.push_back(std::move(item));
            else m_items[i] = std::move(item);
        }
        const CacheItem* Find(std::string_view id) const {
            const std::size_t i = m_ids.IndexOf(id);
            return i == IdSet::NOT_FOUND ? nullptr : &m_items[i];
        }
        void Reserve(std::size_t count) {
            m_ids.Reserve(count);
            m_items.reserve(count);
        }
        void Clear() {
            m_ids.Clear();
            m_items.clear();
        }
        std::size_t Size() const { return m_items.size(); }
        const std::vector<std::string>& Ids() const { return m_ids.Items(); }
        // The entry of Ids()[i].
        const CacheItem& At(std::size_t i) const { return m_items[i]; }

    private:
        IdSet m_ids;
        std::vector<CacheItem> m_items;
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
    FallbackMap m_cacheFallback;
};

}  // namespace SVServer::Server
