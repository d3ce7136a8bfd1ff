#pragma once
// The back-end client's memory: every record an answer brought, by its id, and
// every answer, as a ResponseObjectHandler under the key of the request that
// produced it. The queue asks it first for each request (by the ids the
// request names, by its key, or by a search over the records); the cache file
// (pellor_cache.dat.gz1, .gz2 and older forms, see CacheSerializer) keeps
// what is marked for the disk across restarts, and the upgrade rule decides
// what survives a new application version.
//
// Storing a record keeps the newer of the held and the incoming one (a
// strictly greater "updated_on", and never over a record that refuses to be
// overwritten); the held entry otherwise only counts as refreshed now. There
// is no size limit and no eviction. Look-ups by id and by key are hashed; a
// search walks every record of the class and builds its full form.
//
// Main thread only, except the file write, which holds m_cacheWriteLock from
// the rotation to the closing of the new file.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "backend/cache/cache_owner.h"
#include "backend/queue/cache_search_criteria.h"
#include "backend/cache/ordered_map.h"
#include "backend/model/server_object_document.h"
#include "backend/queue/request.h"
#include "core/json/json_value.h"

namespace SVServer::Server {

class ResponseObjectHandler;

class ServerCache {
public:
    using Record = std::shared_ptr<Requests::ServerObjectDocument>;
    using HandlerPtr = std::shared_ptr<ResponseObjectHandler>;

    // One cached record.
    struct CacheItem {
        Record objectData;
        bool isImportant = false;  // survives Clear
        int64_t createdTime = 0;   // device ms since 1970 UTC: made or last refreshed
    };
    // The content of one cache file (cache_serializer.h).
    class CacheSerializer;
    // What handlers hold of the cache: reads as missing once the cache is gone.
    class Handle {
    public:
        Handle() = default;
        ServerCache* Get() const {
            auto anchor = m_anchor.lock();
            return anchor ? *anchor : nullptr;
        }

    private:
        friend class ServerCache;
        explicit Handle(std::weak_ptr<ServerCache* const> anchor) : m_anchor(std::move(anchor)) {}
        std::weak_ptr<ServerCache* const> m_anchor;
    };

    // Files in the persistent data directory and packaged resources.
    static constexpr const char* SAVE_CACHE_SERIALIZED_COMPRESSED_GZIP = "pellor_cache.dat.gz";  // + generation
    static constexpr const char* SAVE_CACHE_SERIALIZED_COMPRESSED_BZIP = "pellor_cache.dat.bz";
    static constexpr const char* SAVE_CACHE_SERIALIZED = "pellor_cache.dat";
    static constexpr const char* SAVE_FILE = "pellor_cache.txt";
    static constexpr const char* SAVE_BAKED_CACHE_SERIALIZED_RESOURCES = "pellor_cache_serialized";
    static constexpr const char* SAVE_BAKED_CACHE_SERIALIZED = "pellor_cache_serialized.bytes";
    static constexpr const char* BAKED_CACHE_RESOURCE = "Configs/pellor_cache_serialized";
    static constexpr const char* JSON_CACHE_RESOURCE = "Configs/pellor_cache";
    static constexpr const char* DIFFS_RESOURCE_FOLDER = "Configs/Diffs/";
    // Where a write puts the new first generation before renaming it into place.
    static constexpr const char* WRITE_TEMPORARY_SUFFIX = ".tmp";
    // Something other than a regular file in a cache file's place is renamed
    // to its name followed by this and the device time in ms.
    static constexpr const char* SET_ASIDE_SUFFIX = ".aside-";
    // Key-value store: a one-time choice of the generation read first (-1: none).
    static constexpr const char* FILE_TO_LOAD = "FILE_TO_LOAD";
    static constexpr const char* SAVED_REQUEST_PREFIX = "saved_request_";

    // `owner` owns this cache and outlives it; none for a cache on its own.
    explicit ServerCache(ICacheOwner* owner = nullptr);
    ~ServerCache();
    ServerCache(const ServerCache&) = delete;
    ServerCache& operator=(const ServerCache&) = delete;

    Handle GetHandle() const { return Handle(m_anchor); }
    ICacheOwner* GetServer() const { return m_server; }
    // Device clock plus the owner's last server time offset.
    int64_t GetServerAdjustedEpochTimeMills() const;

    // ---- Records ----

    std::optional<CacheItem> GetObject(std::string_view key) const;
    std::optional<CacheItem> GetObject(const std::string& key) const { return GetObject(std::string_view(key)); }
    std::optional<CacheItem> GetObject(const char* key) const { return GetObject(std::string_view(key)); }
    std::optional<CacheItem> GetObject(const SVCore::Utils::JsonString& key) const { return GetObject(key.View()); }
    std::optional<CacheItem> GetObject(const std::optional<std::string>& key) const;
    // Makes {val, not important, created now} and stores it by the newer-record
    // rule; returns that new entry whether or not it was stored.
    CacheItem SetObject(const std::string& key, Record val);
    void SetCacheItem(const std::string& key, CacheItem item);
    void RemoveObject(std::string_view key);
    void SetCacheItemImportant(std::string_view key, bool isImportant);
    // The entry when (device now - createdTime) < maxTimeout.
    std::optional<CacheItem> GetObjectWithinTimeout(std::string_view key, int64_t maxTimeout) const;
    // A new local temporary record of T, cached at once under an id made of a
    // number unique among live entries followed by its creation time in ms.
    template <class T>
    std::shared_ptr<T> CreateServerObject() {
        static_assert(std::is_base_of_v<Requests::ServerObjectDocument, T>, "the cache holds documents");
        auto record = std::make_shared<T>();
        AddTemporaryRecord(record);
        return record;
    }
    // The records matching the criteria, in the cache's order.
    std::vector<Record> SearchCache(const CacheSearchCriteria& cacheSearch) const;
    // The ids of the cached records, in the cache's order.
    std::vector<std::string> GetCachedObjectIDs() const;
    std::size_t GetNumCachedObjects() const { return m_cachedObjects.Size(); }

    // ---- Answers ----

    // Builds the handler of a network answer, marks it for the disk when the
    // request says so, files it under `cacheKey` and returns it.
    HandlerPtr CreateObjectHandler(SVCore::Utils::JsonTable resources, const Request& request, const std::string& cacheKey,
                                   const Record& dependantObject = nullptr);
    void AddRequest(const std::string& key, HandlerPtr objHandler);
    // The cached answer for a request about to be queued under `cacheKey`: by
    // the ids it names, else the answer filed under the key, else a search by
    // its hit criteria; none when there is none.
    HandlerPtr GetCachedObjectHandler(const Request& request, const std::string& cacheKey);
    HandlerPtr GetCachedRequest(std::string_view key) const;
    std::size_t GetNumCachedRequests() const { return m_requestCache.Size(); }

    // ---- Whole cache ----

    // Keeps the records that are important or that a queued item depends on,
    // and the answers that are important, marked for the disk or filed under
    // such an item's key; drops the rest. The files are not touched.
    void Clear();
    // Empties both maps and deletes the cache files (the JSON form stays).
    void NukeLocalCache();
    // Start with a changed application version (see server_cache.cpp).
    void CleanAndLoadCache(const std::vector<std::string>& objectTypesToKeep,
                           const std::vector<std::string>& diffsToApplyForFrozen);
    void LoadAndApplyDiff(const std::string& fileName);
    // Files each kept record under its id, replacing any entry there.
    void SaveObjectsKeptFromCache(const std::vector<std::pair<std::string, Record>>& cachedObjects);

    // Reads the newest readable cache file, else the older forms, else the
    // packaged cache, else the JSON form.
    void LoadCache();
    // Reads a text in the JSON form (records only where none is held, saved
    // requests queued, answers filed); false when it is no JSON object.
    bool ReadCacheJSON(std::string_view text);
    // Writes the records, answers and saved requests marked for the disk as
    // the new first generation; the previous one becomes the second. The
    // content is gathered and serialised on the calling thread; `threaded`
    // compresses and writes on a worker thread. False when the write failed
    // (threaded: false when it could not be started).
    bool WriteOutSerializeCache(bool threaded = false);
    // Serialised graph bytes → framed file, rotation, under the write lock.
    bool ProcessFileCacheWrite(const std::string& dataPath, const std::vector<uint8_t>& graph);
    // The content a write would put into the file.
    CacheSerializer GatherContent();

    // Callbacks of re-queued saved requests: both do nothing.
    static void CachedRequestSuccess(const HandlerPtr& objHandler);
    static void CachedRequestFailed(const SVCore::Utils::JsonTable& error);

    // Generation read first (1 unless a failed read raised it).
    int32_t GetFileToLoadGeneration() const { return m_fileToLoad; }
    // Saved requests read from a file that the queue did not take; written
    // with every file until a later start queues them.
    const std::vector<Request>& GetUnqueuedSavedRequests() const { return m_unqueuedSavedRequests; }

    // A saved request may be queued only when its address parts are relative
    // paths of plain segments and its method is GET, POST or PUT.
    static bool IsSafeSavedRequest(const Request& request);

private:
    void AddTemporaryRecord(const Record& record);
    // The entry replaces any entry under key, keeping its place.
    void ReplaceObject(const std::string& key, Record record);

    HandlerPtr CheckForCachedObjects(const Request& request, const std::string& cacheKey);
    bool HasAllCacheObjects(const Request& incomingRequest, std::vector<std::string>& helperObjectKeys);
    HandlerPtr GenerateHandlerWithCachedObjects(const Request& incomingRequest,
                                                const std::vector<std::string>& helperObjectKeys,
                                                const std::string& cacheKey);
    HandlerPtr CheckForCachedRequest(const std::string& cacheKey);
    int64_t OldestCreationTime(const std::vector<Record>& hits, const std::vector<Record>& helpers) const;

    // File reading.
    std::string DataPath() const;
    std::string GetFileToLoad(const std::string& fileName);
    // The first readable generation (at most two attempts); `graphFailed` is
    // set when a file passed the framing but its graph could not be read.
    std::optional<CacheSerializer> ReadGenerations(const std::string& dataPath, bool& graphFailed);
    std::optional<CacheSerializer> ReadFile(const std::string& path, bool framed, bool& graphFailed);
    void LoadCacheSerialized();
    void LoadCacheJSON();
    void ApplyContent(CacheSerializer& content);
    void ReadInCachedObjectsSerialized(CacheSerializer& content);
    void ReadInLocalCacheSerialized(CacheSerializer& content);
    void ReadInCachedRequestsSerialized(CacheSerializer& content);
    void ReadInCachedObjects(const SVCore::Utils::JsonTable& cachedObjects);
    void ReadInLocalCache(const SVCore::Utils::JsonTable& cachedQueue);
    void ReadInCachedRequests(const SVCore::Utils::JsonTable& cachedRequests);
    void QueueSavedRequest(Request request);

    OrderedMap<CacheItem> m_cachedObjects;
    OrderedMap<HandlerPtr> m_requestCache;
    // The owner; see the constructor.
    ICacheOwner* m_server;
    // Shared with a threaded write, which may outlive the cache.
    std::shared_ptr<std::mutex> m_cacheWriteLock = std::make_shared<std::mutex>();
    int32_t m_fileToLoad = 1;
    uint32_t m_nextIdentity = 1;
    std::vector<Request> m_unqueuedSavedRequests;
    // Handlers hold weak references to this; it dies with the cache.
    std::shared_ptr<ServerCache* const> m_anchor;
};

}  // namespace SVServer::Server
