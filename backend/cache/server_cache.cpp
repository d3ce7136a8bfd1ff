#include "backend/cache/server_cache.h"

#include <algorithm>
#include <unordered_set>

#include "backend/response/response_object_handler.h"
#include "platform/clock.h"

namespace SVServer::Server {

ServerCache::ServerCache(ICacheOwner* owner)
    : m_server(owner), m_anchor(std::make_shared<ServerCache* const>(this)) {}

ServerCache::~ServerCache() { m_anchor.reset(); }

int64_t ServerCache::GetServerAdjustedEpochTimeMills() const {
    return Platform::Clock::NowMillis() + (m_server ? m_server->GetUTCOffset() : 0);
}

// ---- Records ----

std::optional<ServerCache::CacheItem> ServerCache::GetObject(std::string_view key) const {
    const CacheItem* item = m_cachedObjects.Find(key);
    return item ? std::optional<CacheItem>(*item) : std::nullopt;
}

std::optional<ServerCache::CacheItem> ServerCache::GetObject(const std::optional<std::string>& key) const {
    return key ? GetObject(std::string_view(*key)) : std::nullopt;
}

ServerCache::CacheItem ServerCache::SetObject(const std::string& key, Record val) {
    CacheItem item{std::move(val), false, Platform::Clock::NowMillis()};
    SetCacheItem(key, item);
    return item;
}

void ServerCache::SetCacheItem(const std::string& key, CacheItem item) {
    CacheItem* held = m_cachedObjects.Find(key);
    if (!held) {
        m_cachedObjects.Set(key, std::move(item));
        return;
    }
    if (item.objectData && item.objectData->IsNewer(held->objectData.get())) {
        item.isImportant = held->isImportant;
        *held = std::move(item);
    } else {
        held->createdTime = item.createdTime;
    }
}

void ServerCache::ReplaceObject(const std::string& key, Record record) {
    m_cachedObjects.Set(key, CacheItem{std::move(record), false, Platform::Clock::NowMillis()});
}

void ServerCache::RemoveObject(std::string_view key) { m_cachedObjects.Erase(key); }

void ServerCache::SetCacheItemImportant(std::string_view key, bool isImportant) {
    if (CacheItem* item = m_cachedObjects.Find(key)) item->isImportant = isImportant;
}

std::optional<ServerCache::CacheItem> ServerCache::GetObjectWithinTimeout(std::string_view key, int64_t maxTimeout) const {
    const CacheItem* item = m_cachedObjects.Find(key);
    if (!item || Platform::Clock::NowMillis() - item->createdTime >= maxTimeout) return std::nullopt;
    return *item;
}

void ServerCache::AddTemporaryRecord(const Record& record) {
    const int64_t createdTime = Platform::Clock::NowMillis();
    // Unique among live entries: a fresh number of this cache, skipping any id in use.
    std::string id;
    do {
        id = std::to_string(m_nextIdentity++) + std::to_string(createdTime);
    } while (m_cachedObjects.Contains(id));
    record->Initialise(id);
    m_cachedObjects.Set(record->GetObjectID().value_or(id), CacheItem{record, false, createdTime});
}

std::vector<ServerCache::Record> ServerCache::SearchCache(const CacheSearchCriteria& cacheSearch) const {
    std::vector<Record> found;
    for (const auto& [id, item] : m_cachedObjects) {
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
    if (request.cacheObjectIDs && !request.cacheObjectIDs->empty()) handler = CheckForCachedObjects(request, cacheKey);
    if (!handler) handler = CheckForCachedRequest(cacheKey);
    if (handler) {
        if (request.hitCacheSearch && request.hitCacheSearch->includeInServerResponse) {
            handler->SearchCache(request.hitCacheSearch, request.helperCacheSearch);
        }
        return handler;
    }
    if (!request.hitCacheSearch) return nullptr;
    std::vector<Record> hits = SearchCache(*request.hitCacheSearch);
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
    if (handler) handler->UpdateFromCacheFallback();
    return handler;
}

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
    OrderedMap<CacheItem> keptObjects;
    std::unordered_set<std::string> dependantKeys;
    for (const auto& [id, item] : m_cachedObjects) {
        const auto& dependant = item.objectData ? item.objectData->QueueItemDependancy() : nullptr;
        if (!dependant && !item.isImportant) continue;
        keptObjects.Set(id, item);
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

}  // namespace SVServer::Server
