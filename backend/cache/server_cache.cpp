/*
 * Keeps back-end records by id and whole answers by request key in memory, serves requests from
 * them, and saves both to disk with the requests still waiting to be sent. A look-up tries listed
 * object ids, then a filed answer, then a search over the records. Writing gathers marked content,
 * turns it into bytes on the calling thread and rotates two file generations. Loading tries the
 * newest format first, then older ones, then the packaged cache, and puts records in before the
 * answers that refer to them by id.
 */
#include "backend/cache/server_cache.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <functional>
#include <system_error>
#include <unordered_set>

#include "backend/cache/cache_serializer.h"
#include "backend/model/json.h"
#include "backend/model/server_object_factory.h"
#include "backend/queue/request_data.h"
#include "backend/cache/response_object_handler.h"
#include "core/utils/coroutine_helper.h"
#include "core/utils/wait_for_threaded_task.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/routine.h"
#include "platform/clock.h"
#include "platform/storage/data_root.h"
#include "platform/storage/file_system.h"
#include "platform/storage/key_value_store.h"

namespace SVServer::Server {

ServerCache::ServerCache(ICacheOwner* owner)
    : m_server(owner), m_anchor(std::make_shared<ServerCache* const>(this)) {}

// The anchor goes before the members are destroyed, so a handler that outlives the cache, or is
// released along with the request map, finds the cache missing instead of half destroyed.
ServerCache::~ServerCache() { m_anchor.reset(); }

int64_t ServerCache::GetServerAdjustedEpochTimeMills() const {
    // Held at the ends of the range: a wrapped time would read as fresh for ever.
    int64_t now = 0;
    // Without an owner the offset is 0 and the sum cannot overflow, so m_server is set whenever
    // the next line runs. The sign of the offset tells which end was passed: a positive one can
    // only overflow upwards, a negative one only downwards.
    if (__builtin_add_overflow(Platform::Clock::NowMillis(), m_server ? m_server->GetUTCOffset() : 0, &now))
        return m_server->GetUTCOffset() > 0 ? INT64_MAX : INT64_MIN;
    return now;
}

// ---- Records ----

std::optional<ServerCache::CacheItem> ServerCache::GetObject(std::string_view key) const {
    const CacheItem* item = m_cachedObjects.Find(key);
    // The caller gets a copy of the entry that shares the record. Changing its time or importance
    // leaves the cache as it was, while changing the record itself is seen by everyone who holds
    // it.
    return item ? std::optional<CacheItem>(*item) : std::nullopt;
}

std::optional<ServerCache::CacheItem> ServerCache::GetObject(const std::optional<std::string>& key) const {
    return key ? GetObject(std::string_view(*key)) : std::nullopt;
}

// Returns the entry as offered, not the one the cache ends up holding: when SetCacheItem finds the
// held record at least as new, the two differ. Read the cache again to get the record that won.
ServerCache::CacheItem ServerCache::SetObject(const std::string& key, Record val) {
    CacheItem item{std::move(val), false, Platform::Clock::NowMillis()};
    SetCacheItem(key, item);
    return item;
}

void ServerCache::SetCacheItem(const std::string& key, CacheItem item) {
    bool inserted = false;
    // When the key exists, item is read again below, so Insert may move from it only if it really
    // inserts.
    CacheItem& held = m_cachedObjects.Insert(key, std::move(item), inserted);
    if (inserted) return;
    // A newer record replaces the held one but inherits its importance, so a refresh does not make
    // a protected entry clearable. Otherwise the held record stays and only its time moves: held
    // at 100 and offered an older copy at 500, the entry keeps its record and now counts as
    // created at 500. A null record offered for a known id does the same.
    if (item.objectData && item.objectData->IsNewer(held.objectData.get())) {
        item.isImportant = held.isImportant;
        held = std::move(item);
    } else {
        held.createdTime = item.createdTime;
    }
}

// Skips the age comparison of SetCacheItem: the given record wins even over a newer one, and the
// entry starts again as not important with the current time. The loading code relies on this to
// put file content in place.
void ServerCache::ReplaceObject(const std::string& key, Record record) {
    m_cachedObjects.Set(key, CacheItem{std::move(record), false, Platform::Clock::NowMillis()});
}

void ServerCache::RemoveObject(std::string_view key) { m_cachedObjects.Erase(key); }

void ServerCache::SetCacheItemImportant(std::string_view key, bool isImportant) {
    if (CacheItem* item = m_cachedObjects.Find(key)) item->isImportant = isImportant;
}

std::optional<ServerCache::CacheItem> ServerCache::GetObjectWithinTimeout(std::string_view key, int64_t maxTimeout) const {
    const CacheItem* item = m_cachedObjects.Find(key);
    // The limit itself already counts as expired: with an entry created at 1000 and a timeout of
    // 500, 1499 still returns it and 1500 does not. Both times come from the device clock, not the
    // server-adjusted one.
    if (!item || Platform::Clock::NowMillis() - item->createdTime >= maxTimeout) return std::nullopt;
    return *item;
}

void ServerCache::AddTemporaryRecord(const Record& record) {
    const int64_t createdTime = Platform::Clock::NowMillis();
    // Unique among live entries: a fresh number of this cache, skipping any id in use.
    std::string id;
    do {
        // Number and time are joined without a separator, so different pairs can give the same
        // text: 1 and 23 make "123", as do 12 and 3. That is why the result is looked up; each
        // retry changes only the number, since the time was read once before the loop.
        id = std::to_string(m_nextIdentity++) + std::to_string(createdTime);
    } while (m_cachedObjects.Contains(id));
    record->Initialise(id);
    // The entry is filed under the id the record reports after Initialise, which has to run first.
    // The generated text is the key only when the record reports none.
    m_cachedObjects.Set(record->GetObjectID().value_or(id), CacheItem{record, false, createdTime});
}

std::vector<ServerCache::Record> ServerCache::SearchCache(const CacheSearchCriteria& cacheSearch) const {
    std::vector<Record> found;
    for (const auto& [id, item] : m_cachedObjects) {
        // Entries without a record are skipped, so callers may dereference each result.
        if (item.objectData && cacheSearch.Matches(*item.objectData)) found.push_back(item.objectData);
    }
    return found;
}

std::vector<std::string> ServerCache::GetCachedObjectIDs() const {
    std::vector<std::string> ids;
    ids.reserve(m_cachedObjects.Size());
    for (const auto& [id, item] : m_cachedObjects) ids.push_back(id);
    return ids;
}

// ---- Answers ----

ServerCache::HandlerPtr ServerCache::CreateObjectHandler(SVCore::Utils::JsonTable resources, const Request& request,
                                                         const std::string& cacheKey, const Record& dependantObject) {
    // The constructor already reads the answer and stores its records in this cache, so the disk
    // mark on the next line reaches ids that are known by then.
    auto handler = std::make_shared<ResponseObjectHandler>(std::move(resources), *this);
    if (request.cacheToDisk) handler->SetWriteToDisk(true);
    AddRequest(cacheKey, handler);
    if (dependantObject) handler->SetDeletedDependantObjectID(dependantObject->GetObjectID());
    return handler;
}

void ServerCache::AddRequest(const std::string& key, HandlerPtr objHandler) { m_requestCache.Set(key, std::move(objHandler)); }

ServerCache::HandlerPtr ServerCache::GetCachedRequest(std::string_view key) const {
    const HandlerPtr* handler = m_requestCache.Find(key);
    return handler ? *handler : nullptr;
}

ServerCache::HandlerPtr ServerCache::GetCachedObjectHandler(const Request& request, const std::string& cacheKey) {
    HandlerPtr handler;
    // An answer built from the listed ids goes first and replaces the one filed under cacheKey. If
    // an id is not held, the filed answer is the second choice.
    if (request.cacheObjectIDs && !request.cacheObjectIDs->empty()) handler = CheckForCachedObjects(request, cacheKey);
    if (!handler) handler = CheckForCachedRequest(cacheKey);
    if (handler) {
        if (request.hitCacheSearch && request.hitCacheSearch->includeInServerResponse) {
            // This extends the filed handler itself, not a copy, so hits added here are also there
            // for the next caller with the same key.
            handler->SearchCache(request.hitCacheSearch, request.helperCacheSearch);
        }
        return handler;
    }
    if (!request.hitCacheSearch) return nullptr;
    std::vector<Record> hits = SearchCache(*request.hitCacheSearch);
    // Hits decide whether there is an answer: matching helper records alone do not make one.
    if (hits.empty()) return nullptr;
    std::vector<Record> helpers;
    if (request.helperCacheSearch) {
        for (const CacheSearchCriteria& criteria : *request.helperCacheSearch) {
            std::vector<Record> found = SearchCache(criteria);
            helpers.insert(helpers.end(), found.begin(), found.end());
        }
    }
    handler = std::make_shared<ResponseObjectHandler>(hits, helpers, *this, OldestCreationTime(hits, helpers));
    AddRequest(cacheKey, handler);
    return handler;
}

ServerCache::HandlerPtr ServerCache::CheckForCachedObjects(const Request& request, const std::string& cacheKey) {
    std::vector<std::string> helperObjectKeys;
    if (!HasAllCacheObjects(request, helperObjectKeys)) return nullptr;
    return GenerateHandlerWithCachedObjects(request, helperObjectKeys, cacheKey);
}

// Needs cacheObjectIDs to be set, which GetCachedObjectHandler checks. A missing hit fails at
// once; a missing dependency fails only when the request requires dependencies and is otherwise
// left out. On false the key list may be partly filled and must be dropped, as
// CheckForCachedObjects does.
bool ServerCache::HasAllCacheObjects(const Request& incomingRequest, std::vector<std::string>& helperObjectKeys) {
    for (const std::string& id : *incomingRequest.cacheObjectIDs) {
        const CacheItem* item = m_cachedObjects.Find(id);
        if (!item || !item->objectData) return false;
        auto deps = item->objectData->GetCacheDependecies();
        if (!deps) continue;
        for (const std::string& dep : *deps) {
            if (const CacheItem* held = m_cachedObjects.Find(dep); held && held->objectData) {
                held->objectData->Populate();
                helperObjectKeys.push_back(dep);
            } else if (incomingRequest.requireCacheDependencies) {
                return false;
            }
        }
    }
    return true;
}

ServerCache::HandlerPtr ServerCache::GenerateHandlerWithCachedObjects(const Request& incomingRequest,
                                                                      const std::vector<std::string>& helperObjectKeys,
                                                                      const std::string& cacheKey) {
    std::vector<Record> hits;
    // The look-ups here are dereferenced unchecked because HasAllCacheObjects has just found each
    // of these ids with a record. Nothing may remove entries between the two calls.
    for (const std::string& id : *incomingRequest.cacheObjectIDs) hits.push_back(m_cachedObjects.Find(id)->objectData);
    std::optional<std::vector<Record>> helpers;
    if (!helperObjectKeys.empty()) {
        helpers.emplace();
        for (const std::string& id : helperObjectKeys) helpers->push_back(m_cachedObjects.Find(id)->objectData);
    }
    auto handler = std::make_shared<ResponseObjectHandler>(hits, helpers, *this,
                                                           OldestCreationTime(hits, helpers.value_or(std::vector<Record>{})));
    AddRequest(cacheKey, handler);
    return handler;
}

ServerCache::HandlerPtr ServerCache::CheckForCachedRequest(const std::string& cacheKey) {
    HandlerPtr handler = GetCachedRequest(cacheKey);
    // Records may have been replaced since the answer was filed, so its fallback entries are
    // brought up to date before it is handed out.
    if (handler) handler->UpdateFromCacheFallback();
    return handler;
}

// An answer put together from cached records is as old as its oldest part, so that one stale
// record is not hidden by fresh ones. The search starts from now, which also caps update times in
// the future: with now at 1000 and records of 700 and 1200 the result is 700, with only the 1200
// record it is 1000. Without records it is now.
int64_t ServerCache::OldestCreationTime(const std::vector<Record>& hits, const std::vector<Record>& helpers) const {
    int64_t oldest = GetServerAdjustedEpochTimeMills();
    for (const auto* records : {&hits, &helpers}) {
        for (const Record& record : *records) {
            if (record) oldest = std::min(oldest, record->updatedOn);
        }
    }
    return oldest;
}

// ---- Whole cache ----

void ServerCache::Clear() {
    // Two passes in a fixed order. The first keeps records that are important or that a queued
    // item depends on, and collects the queue keys of those items; the second needs the complete
    // key set to decide which answers stay. The maps are swapped only at the end, since both loops
    // still read the old ones.
    OrderedMap<CacheItem> keptObjects;
    std::unordered_set<std::string> dependantKeys;
    for (const auto& [id, item] : m_cachedObjects) {
        const auto& dependant = item.objectData ? item.objectData->QueueItemDependancy() : nullptr;
        if (!dependant && !item.isImportant) continue;
        keptObjects.Set(id, item);
        // Only the owner can turn a queue item into its key. Without one the record is still kept,
        // but no answer is kept on its account.
        if (dependant && m_server) dependantKeys.insert(m_server->GetQueueKey(*dependant));
    }
    OrderedMap<HandlerPtr> keptRequests;
    for (const auto& [key, handler] : m_requestCache) {
        if (handler && (handler->IsImportant() || handler->ShouldWriteToDisk() || dependantKeys.count(key) != 0)) {
            keptRequests.Set(key, handler);
        }
    }
    m_cachedObjects = std::move(keptObjects);
    m_requestCache = std::move(keptRequests);
}

void ServerCache::CachedRequestSuccess(const HandlerPtr&) {}
void ServerCache::CachedRequestFailed(const SVCore::Utils::JsonTable&) {}

// ---- Cache files ----

namespace {

// GetFileToLoad builds the same names from the same prefix and a number, so both must change
// together or written generations will not be found again.
std::string Generation(const std::string& dataPath, int32_t generation) {
    return Platform::FileSystem::Join(dataPath, ServerCache::SAVE_CACHE_SERIALIZED_COMPRESSED_GZIP + std::to_string(generation));
}

// Moves something that is not a regular file (a directory, a FIFO, a
// device) out of a cache file's place, with an error: reading it gives
// nothing and it would block every later write, so the previous generation
// and the saved requests in it would be read again at every start. A name
// that cannot be moved stays where it is.
void SetAsideIfNotRegular(const std::string& path) {
    if (!Platform::FileSystem::Exists(path) || Platform::FileSystem::IsRegularFile(path)) return;
    std::string aside = path + ServerCache::SET_ASIDE_SUFFIX + std::to_string(Platform::Clock::NowMillis());
    // A rename can replace an existing target, so a free name is sought first: the plain time,
    // then the time followed by "-1", "-2" and so on.
    for (int n = 1; Platform::FileSystem::Exists(aside); ++n) {
        aside = path + ServerCache::SET_ASIDE_SUFFIX + std::to_string(Platform::Clock::NowMillis()) + "-" +
                std::to_string(n);
    }
    std::error_code ec;
    std::filesystem::rename(path, aside, ec);
    // A failed move is only logged; the caller goes on and meets the obstacle as an ordinary read
    // or write failure.
    if (ec) {
        Engine::Log::Error("Cache file " + path + " is not a regular file and cannot be moved aside: " + ec.message());
    } else {
        Engine::Log::Error("Cache file " + path + " is not a regular file; moved to " + aside);
    }
}

// Frames the graph into a temporary file (written and synced in place: the
// renames below are what make the write atomic), then moves the first
// generation to the second and the temporary file into the first, and syncs
// the directory so that the new first generation is durable once this
// answers true; all under the lock. A crash at any point leaves the previous
// content readable. Something other than a regular file in one of the three
// places is moved aside first, so it cannot block this and every later write.
bool WriteFramedFile(std::mutex& lock, const std::string& dataPath, const std::vector<uint8_t>& graph) {
    // Taken before anything is looked at, so that a background write and a direct one cannot mix
    // their renames or share the temporary file.
    std::lock_guard<std::mutex> guard(lock);
    const auto fail = [](const std::string& reason) {
        Engine::Log::Error("Failed to serialize. Reason: " + reason);
        return false;
    };
    std::vector<uint8_t> file;
    try {
        // Framing happens before any file is touched, so when it throws, both generations stay as
        // they were.
        file = ServerCache::CacheSerializer::Frame(graph);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    const std::string first = Generation(dataPath, 1);
    const std::string second = Generation(dataPath, 2);
    // The temporary file sits beside its target, because a rename is atomic only within one file
    // system.
    const std::string temporary = first + ServerCache::WRITE_TEMPORARY_SUFFIX;
    for (const std::string* path : {&first, &second, &temporary}) SetAsideIfNotRegular(*path);
    if (!Platform::FileSystem::WriteNewFileSynced(temporary, file, 0600)) return fail("cannot write " + temporary);
    std::error_code ec;
    // With B in the first place, A in the second and C in the temporary file, the two renames
    // leave C first and B second, and A is gone. On the very first write there is nothing to
    // shift.
    if (Platform::FileSystem::Exists(first)) {
        std::filesystem::rename(first, second, ec);
        if (ec) {
            Platform::FileSystem::Remove(temporary);
            return fail("cannot move the first generation: " + ec.message());
        }
    }
    std::filesystem::rename(temporary, first, ec);
    // At this point the former first generation is already in the second place, where
    // ReadGenerations can still find it after failing on the first.
    if (ec) return fail("cannot rename the new first generation: " + ec.message());
    Platform::FileSystem::SyncDirectoryOf(first);
    return true;
}

// The parameters are taken by value because a coroutine outlives the call that started it, and
// references could dangle after the suspension. Sharing the lock keeps the mutex alive even if the
// cache is destroyed while the write runs.
Engine::Routine EnumProcesFileCacheWrite(std::shared_ptr<std::mutex> lock, std::string dataPath,
                                         std::shared_ptr<const std::vector<uint8_t>> graph) {
    // The result of the write is dropped here; a failed background write shows only in the log.
    std::function<void()> write = [lock, dataPath, graph] { WriteFramedFile(*lock, dataPath, *graph); };
    co_await SVCore::Utils::WaitForThreadedTask(write);
}

bool IsPlainSegmentChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
}

// Plain segments joined by "/": letters, digits, "_", "-", "."; no empty,
// "." or ".." segment.
bool IsPlainRelativePath(std::string_view path) {
    if (path.empty()) return false;
    std::size_t start = 0;
    // The bound includes the size itself so that a trailing slash is caught: for "a/" the second
    // round starts at 2, the length, and finds an empty segment. For "a/b" the rounds see "a" and
    // "b", then start is 4 and the loop ends.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view segment = path.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        for (char c : segment) {
            if (!IsPlainSegmentChar(c)) return false;
        }
        start = end + 1;
    }
    return true;
}

std::optional<std::string> TextOf(const SVCore::Utils::JsonTable& table, std::string_view key) {
    const SVCore::Utils::JsonValue* value = table.Find(key);
    const auto* text = value ? value->GetString() : nullptr;
    // A member of another type counts as absent: a number is not turned into text.
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

}  // namespace

// Gate for requests that come back from a file, before they are queued. The method must match
// exactly, in capitals. The endpoint is mandatory, while the object and action parts may be
// missing or empty and are checked only when they hold text.
bool ServerCache::IsSafeSavedRequest(const Request& request) {
    if (request.method != "GET" && request.method != "POST" && request.method != "PUT") return false;
    if (!request.endpoint || !IsPlainRelativePath(*request.endpoint)) return false;
    for (const auto* part : {&request.uriObject, &request.action}) {
        if (*part && !(*part)->empty() && !IsPlainRelativePath(**part)) return false;
    }
    return true;
}

std::string ServerCache::DataPath() const { return Platform::DataRoot::PersistentDataPath(); }

// ---- Writing ----

ServerCache::CacheSerializer ServerCache::GatherContent() {
    CacheSerializer content;
    std::size_t saved = 0;
    auto save = [&](const Request& request) {
        // The counter runs on over both sources, so the names stay distinct: two requests from the
        // owner and one unqueued request end in 0, 1 and 2.
        content.localCache.emplace_back(SAVED_REQUEST_PREFIX + std::to_string(saved++), request);
    };
    if (m_server) {
        for (const Request& request : m_server->GetRequestsToSave()) save(request);
    }
    for (const Request& request : m_unqueuedSavedRequests) save(request);

    // Answers before records: they mark and restore the records collected next.
    for (const auto& [key, handler] : m_requestCache) {
        if (!handler || !handler->ShouldWriteToDisk()) continue;
        handler->PrepareForSerialize();
        // Restoring adds to m_cachedObjects, not to the map being iterated here. The record loop
        // below then picks up what was restored.
        handler->StuffCache();
        content.cacheRequests.emplace_back(key, handler);
    }
    for (const auto& [id, item] : m_cachedObjects) {
        if (!item.objectData || !item.objectData->ShouldWriteToDisk()) continue;
        // A record whose type the factory does not know is left out of the file.
        if (!ServerObjectFactory::GetObjectType(*item.objectData)) continue;
        content.cacheObjects.emplace_back(id, item.objectData);
    }
    return content;
}

bool ServerCache::WriteOutSerializeCache(bool threaded) {
    CacheSerializer content = GatherContent();
    std::string error;
    // Serializing happens on the calling thread even for a threaded write. The content shares live
    // records with the cache, so only the finished bytes may go to the worker.
    std::optional<std::vector<uint8_t>> graph = content.Serialize(error);
    if (!graph) {
        Engine::Log::Error("Failed to serialize. Reason: " + error);
        return false;
    }
    const std::string dataPath = DataPath();
    if (!threaded) return ProcessFileCacheWrite(dataPath, *graph);
    SVCore::Utils::CoroutineHelper* host = SVCore::Utils::CoroutineHelper::Instance();
    // A threaded write needs the coroutine host; without it nothing is written and the call fails.
    // With it, true means only that the write was started.
    if (!host) return false;
    host->Run(EnumProcesFileCacheWrite(m_cacheWriteLock, dataPath,
                                       std::make_shared<const std::vector<uint8_t>>(std::move(*graph))));
    return true;
}

bool ServerCache::ProcessFileCacheWrite(const std::string& dataPath, const std::vector<uint8_t>& graph) {
    return WriteFramedFile(*m_cacheWriteLock, dataPath, graph);
}

// ---- Reading ----

std::string ServerCache::GetFileToLoad(const std::string& fileName) {
    Platform::KeyValueStore& store = Platform::KeyValueStore::Default();
    // A stored choice of generation works once: it is copied to m_fileToLoad and the stored value
    // goes back to -1, meaning no choice. Later calls go on from the member, which ReadGenerations
    // advances.
    const int32_t choice = store.GetInt(FILE_TO_LOAD, -1);
    if (choice != -1) {
        m_fileToLoad = choice;
        store.SetInt(FILE_TO_LOAD, -1);
    }
    return fileName + std::to_string(m_fileToLoad);
}

std::optional<ServerCache::CacheSerializer> ServerCache::ReadFile(const std::string& path, bool framed,
                                                                  bool& graphFailed) {
    SetAsideIfNotRegular(path);
    const std::size_t limit = framed ? CacheSerializer::MAX_FILE_BYTES : CacheSerializer::MAX_FRAME_BYTES;
    std::optional<Platform::FileSystem::Bytes> bytes = Platform::FileSystem::ReadFile(path, limit);
    if (!bytes) {
        // A missing file is normal and stays silent; the warning is for a file that is there but
        // could not be read within the limit.
        if (Platform::FileSystem::IsRegularFile(path)) {
            Engine::Log::Warning("Cache file " + path + " is unreadable or larger than " + std::to_string(limit) +
                                 " bytes");
        }
        return std::nullopt;
    }
    std::optional<std::vector<uint8_t>> graph;
    if (framed) {
        graph = CacheSerializer::Unframe(*bytes);
        if (!graph) {
            Engine::Log::Warning("Cache file " + path + " is damaged (framing)");
            return std::nullopt;
        }
    } else {
        graph = std::move(*bytes);
    }
    std::optional<CacheSerializer> content = CacheSerializer::Deserialize(*graph, *this);
    if (!content) {
        Engine::Log::Warning("Cache file " + path + " is damaged (content)");
        // Set only when the bytes were read and unframed but their content made no sense. A
        // missing file or broken framing leaves the flag alone, and it is not reset here, so it
        // adds up over several files.
        graphFailed = true;
    }
    return content;
}

std::optional<ServerCache::CacheSerializer> ServerCache::ReadGenerations(const std::string& dataPath, bool& graphFailed) {
    // Tries two consecutive numbers: with m_fileToLoad at 1, the first generation and then the
    // second. Success leaves the member at the number that was read.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::string path = Platform::FileSystem::Join(dataPath, GetFileToLoad(SAVE_CACHE_SERIALIZED_COMPRESSED_GZIP));
        if (auto content = ReadFile(path, true, graphFailed)) return content;
        ++m_fileToLoad;
    }
    return std::nullopt;
}

void ServerCache::LoadCache() {
    const std::string dataPath = DataPath();
    bool any = false;
    for (const std::string& path : {Platform::FileSystem::Join(dataPath, SAVE_CACHE_SERIALIZED),
                                    Platform::FileSystem::Join(dataPath, SAVE_CACHE_SERIALIZED_COMPRESSED_BZIP),
                                    Generation(dataPath, 1), Generation(dataPath, 2)}) {
        any = any || Platform::FileSystem::Exists(path);
    }
    // The JSON form is the last resort, used only when there is neither a binary cache file nor a
    // packaged binary cache.
    if (!any && !Engine::Resources::Exists(BAKED_CACHE_RESOURCE)) {
        LoadCacheJSON();
        return;
    }
    LoadCacheSerialized();
}

void ServerCache::LoadCacheSerialized() {
    const std::string dataPath = DataPath();
    const std::string bzip = Platform::FileSystem::Join(dataPath, SAVE_CACHE_SERIALIZED_COMPRESSED_BZIP);
    const std::string binary = Platform::FileSystem::Join(dataPath, SAVE_CACHE_SERIALIZED);
    const bool generations = Platform::FileSystem::Exists(Generation(dataPath, 1)) ||
                             Platform::FileSystem::Exists(Generation(dataPath, 2));
    const bool hasBzip = Platform::FileSystem::Exists(bzip);
    const bool hasBinary = Platform::FileSystem::Exists(binary);

    bool graphFailed = false;
    std::optional<CacheSerializer> content;
    // Each source is tried only while the ones before it gave nothing. The last of the three files
    // is the one without framing, hence the false.
    if (generations) content = ReadGenerations(dataPath, graphFailed);
    if (!content && hasBzip) content = ReadFile(bzip, true, graphFailed);
    if (!content && hasBinary) content = ReadFile(binary, false, graphFailed);
    if (!content && graphFailed) {
        // Nothing of the directory is usable: start over from the packaged cache.
        Engine::Log::Warning("Cache files unreadable; loading the packaged cache");
        // This also empties the maps in memory, so it has to come before any content is read in
        // below.
        NukeLocalCache();
    }
    if (!content) {
        if (auto packaged = Engine::Resources::LoadBytes(BAKED_CACHE_RESOURCE)) {
            content = CacheSerializer::ReadFramed(*packaged, *this);
            if (!content) Engine::Log::Warning("The packaged cache is damaged");
        }
    }
    if (content) {
        // Records go first because the answers rebuild their fallback entries from the cache by
        // id; in the reverse order they would find nothing to bind to.
        ReadInCachedObjectsSerialized(*content);
        ReadInLocalCacheSerialized(*content);
        ReadInCachedRequestsSerialized(*content);
    }
}

void ServerCache::ReadInCachedObjectsSerialized(CacheSerializer& content) {
    for (auto& [id, record] : content.cacheObjects) {
        if (!record) continue;
        // GatherContent writes only marked records, so without the mark a loaded record would be
        // missing from the next file.
        record->SetWriteToDisk();
        ReplaceObject(id, record);
    }
}

void ServerCache::ReadInLocalCacheSerialized(CacheSerializer& content) {
    for (auto& [key, request] : content.localCache) QueueSavedRequest(std::move(request));
}

void ServerCache::ReadInCachedRequestsSerialized(CacheSerializer& content) {
    for (auto& [key, handler] : content.cacheRequests) {
        if (!handler) continue;
        // The ids are rebuilt here first, because the disk mark on the next line is passed on to
        // the records they name.
        handler->HandlePostDeserialize(*this);
        handler->SetWriteToDisk(true);
        AddRequest(key, handler);
    }
}

void ServerCache::QueueSavedRequest(Request request) {
    if (!IsSafeSavedRequest(request)) {
        Engine::Log::Warning("Saved request dropped: its method or address is not a plain back-end path");
        return;
    }
    request.retryRequestFromDisk = true;
    // The request is passed without a move because it is needed again if the owner refuses it.
    // Refused requests, and those loaded without an owner, wait in m_unqueuedSavedRequests, from
    // where GatherContent writes them again.
    if (m_server && m_server->QueueSavedRequest(request)) return;
    m_unqueuedSavedRequests.push_back(std::move(request));
}

void ServerCache::LoadCacheJSON() {
    std::optional<std::string> text =
        Platform::FileSystem::ReadTextFile(Platform::FileSystem::Join(DataPath(), SAVE_FILE),
                                           CacheSerializer::MAX_FRAME_BYTES);
    // The packaged text is used only when the saved file cannot be read. An empty saved file
    // counts as read, and nothing is loaded.
    if (!text) text = Engine::Resources::LoadText(JSON_CACHE_RESOURCE);
    if (!text || text->empty()) return;
    ReadCacheJSON(*text);
}

bool ServerCache::ReadCacheJSON(std::string_view text) {
    SVCore::Utils::JsonValue root = JSON::JsonDecode(text);
    const SVCore::Utils::JsonTable* table = root.GetTable();
    if (!table) return false;
    if (const auto* v = table->Find("cached_objects"); v && v->GetTable()) ReadInCachedObjects(*v->GetTable());
    if (const auto* v = table->Find("cached_queue"); v && v->GetTable()) ReadInLocalCache(*v->GetTable());
    if (const auto* v = table->Find("cached_requests"); v && v->GetTable()) ReadInCachedRequests(*v->GetTable());
    // True means the text was a JSON object, even if it held none of the three sections.
    return true;
}

void ServerCache::ReadInCachedObjects(const SVCore::Utils::JsonTable& cachedObjects) {
    for (const auto& [id, value] : cachedObjects) {
        const SVCore::Utils::JsonTable* entry = value.GetTable();
        // Unlike the binary path, this one does not overwrite: an id the cache already holds keeps
        // its entry.
        if (!entry || m_cachedObjects.Contains(id)) continue;
        Record record = ServerObjectFactory::CreateInstance(TextOf(*entry, "object_type"));
        if (!record) continue;
        record->ParseResponse(*entry, true);
        record->SetWriteToDisk();
        ReplaceObject(id, std::move(record));
    }
}

void ServerCache::ReadInLocalCache(const SVCore::Utils::JsonTable& cachedQueue) {
    for (const auto& [key, value] : cachedQueue) {
        const SVCore::Utils::JsonTable* entry = value.GetTable();
        if (!entry) continue;
        const SVCore::Utils::JsonValue* data = entry->Find("request_data");
        std::optional<RequestData> requestData =
            data && data->GetTable() ? RequestData::FromHashtable(*data->GetTable()) : std::nullopt;
        if (!requestData) {
            Engine::Log::Warning("Saved request \"" + key + "\" dropped: no readable request data");
            continue;
        }
        Request request;
        if (auto method = TextOf(*entry, "method")) request.method = *method;
        request.endpoint = TextOf(*entry, "endpoint");
        request.uriObject = TextOf(*entry, "uri_object");
        request.action = TextOf(*entry, "action");
        request.requestHash = TextOf(*entry, "request_hash");
        // The offset is the owner's current one, not a value from the file.
        request.utcOffset = m_server ? m_server->GetUTCOffset() : 0;
        request.requestData = std::move(*requestData);
        QueueSavedRequest(std::move(request));
    }
}

void ServerCache::ReadInCachedRequests(const SVCore::Utils::JsonTable& cachedRequests) {
    for (const auto& [key, value] : cachedRequests) {
        const SVCore::Utils::JsonTable* entry = value.GetTable();
        if (!entry) continue;
        // The handler starts empty with creation time 0 and gets its ids, order and times from the
        // saved table.
        auto handler = std::make_shared<ResponseObjectHandler>(*this);
        handler->LoadFromHashtable(*entry);
        handler->SetWriteToDisk(true);
        AddRequest(key, std::move(handler));
    }
}

// ---- Clearing and upgrades ----

void ServerCache::NukeLocalCache() {
    // Memory and files are cleared together, the leftover temporary file included. Requests in
    // m_unqueuedSavedRequests are not touched and still reach the next write.
    m_cachedObjects.Clear();
    m_requestCache.Clear();
    const std::string dataPath = DataPath();
    for (const std::string& path :
         {Platform::FileSystem::Join(dataPath, SAVE_CACHE_SERIALIZED_COMPRESSED_BZIP), Generation(dataPath, 1),
          Generation(dataPath, 2), Generation(dataPath, 1) + WRITE_TEMPORARY_SUFFIX,
          Platform::FileSystem::Join(dataPath, SAVE_CACHE_SERIALIZED)}) {
        if (Platform::FileSystem::Exists(path)) Platform::FileSystem::Remove(path);
    }
}

void ServerCache::CleanAndLoadCache(const std::vector<std::string>& objectTypesToKeep,
                                    const std::vector<std::string>& diffsToApplyForFrozen) {
    // With frozen requests the local files are kept: they are loaded as usual, changed by the
    // diffs in the given order and written back before returning.
    if (m_server && m_server->AreRequestsFrozen()) {
        LoadCache();
        for (const std::string& diff : diffsToApplyForFrozen) LoadAndApplyDiff(diff);
        WriteOutSerializeCache(false);
        return;
    }

    std::vector<std::pair<std::string, Record>> kept;
    std::vector<Request> keptRequests;
    auto keep = [&](CacheSerializer& content) {
        for (auto& [id, record] : content.cacheObjects) {
            if (!record || !record->objectType) continue;
            if (std::find(objectTypesToKeep.begin(), objectTypesToKeep.end(), *record->objectType) ==
                objectTypesToKeep.end()) {
                continue;
            }
            const std::string& recordId = id;  // clang 14 cannot capture a structured binding in a lambda
            // The first copy of an id wins. Because the generation files are read before the older
            // format, their copy is the one that survives.
            const bool held = std::any_of(kept.begin(), kept.end(), [&](const auto& e) { return e.first == recordId; });
            if (!held) kept.emplace_back(id, record);
        }
        // Requests the back end has not taken yet (consent, analytics, ledger) carry over.
        if (keptRequests.empty()) {
            for (auto& [key, request] : content.localCache) keptRequests.push_back(request);
        }
    };
    // The generation file first: it is newer than the legacy ".bz" file.
    const std::string dataPath = DataPath();
    bool graphFailed = false;
    if (Platform::FileSystem::Exists(Generation(dataPath, 1)) || Platform::FileSystem::Exists(Generation(dataPath, 2))) {
        if (auto content = ReadGenerations(dataPath, graphFailed)) keep(*content);
    }
    const std::string bzip = Platform::FileSystem::Join(dataPath, SAVE_CACHE_SERIALIZED_COMPRESSED_BZIP);
    if (Platform::FileSystem::Exists(bzip)) {
        if (auto content = ReadFile(bzip, true, graphFailed)) keep(*content);
    }

    // The order matters: everything worth keeping has been read by now, the files go, the packaged
    // content comes in, and the kept records are laid over it. Saving them before the load would
    // let the packaged copies replace them.
    NukeLocalCache();
    LoadCache();
    SaveObjectsKeptFromCache(kept);
    for (Request& request : keptRequests) QueueSavedRequest(std::move(request));
    WriteOutSerializeCache(false);
}

void ServerCache::LoadAndApplyDiff(const std::string& fileName) {
    // Only the last part of the name is used, so "a/b/x.json" is looked up as "x.json" in the diff
    // folder.
    const std::string name = std::filesystem::path(fileName).filename().string();
    if (!Platform::DataRoot::IsSafeRelativeName(name)) return;
    std::optional<std::string> text = Engine::Resources::LoadText(DIFFS_RESOURCE_FOLDER + name);
    if (!text || text->empty()) return;
    SVCore::Utils::JsonValue root = JSON::JsonDecode(*text);
    const SVCore::Utils::JsonTable* table = root.GetTable();
    const SVCore::Utils::JsonValue* objects = table ? table->Find("cached_objects") : nullptr;
    if (!objects || !objects->GetTable()) return;
    for (const auto& [id, value] : *objects->GetTable()) {
        const SVCore::Utils::JsonTable* entry = value.GetTable();
        if (id.empty() || !entry) continue;
        if (CacheItem* held = m_cachedObjects.Find(id); held && held->objectData) {
            // The held record is changed in place, so answers sharing it see the new values, and
            // the entry keeps its time and importance.
            held->objectData->ParseResponse(*entry, true);
            continue;
        }
        Record record = ServerObjectFactory::CreateInstance(TextOf(*entry, "object_type"));
        if (!record) continue;
        record->ParseResponse(*entry, true);
        record->SetWriteToDisk();
        // An entry can exist here without a record; it is then left as it is.
        if (!m_cachedObjects.Contains(id)) ReplaceObject(id, std::move(record));
    }
}

void ServerCache::SaveObjectsKeptFromCache(const std::vector<std::pair<std::string, Record>>& cachedObjects) {
    for (const auto& [id, record] : cachedObjects) {
        if (!record) continue;
        record->SetWriteToDisk();
        ReplaceObject(id, record);
    }
    // Answers of the packaged cache that name a kept id would otherwise put
    // their own (possibly later) copy back at the next write.
    for (const auto& [key, handler] : m_requestCache) {
        if (handler) handler->UpdateFromCacheFallback();
    }
}

}  // namespace SVServer::Server
