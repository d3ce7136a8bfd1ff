#pragma once
// One back-end call as the request builders make it and the queue sends it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backend/queue/cache_search_criteria.h"
#include "backend/queue/request_data.h"
#include "core/json/json_value.h"

namespace SVServer::Server {

struct Request {
    std::string method = "GET";           // "GET", "POST" or "PUT"
    std::optional<std::string> endpoint;  // first path segment after the base address
    std::optional<std::string> uriObject; // optional second segment (an object id)
    std::optional<std::string> action;    // optional last segment
    // The signature of the last send, made over the request_data text sent then.
    std::optional<std::string> requestHash;
    int64_t utcOffset = 0;  // server time offset (ms) when queued
    RequestData requestData;
    // Members sent beside the signed part, not covered by the signature.
    std::optional<SVCore::Utils::JsonTable> unAuthPayload;
    std::optional<std::vector<std::string>> cacheObjectIDs;
    bool requireCacheDependencies = true;
    // How the cache finds the hits and the helper objects of a cached answer.
    std::optional<CacheSearchCriteria> hitCacheSearch;
    std::optional<std::vector<CacheSearchCriteria>> helperCacheSearch;
    bool cacheToDisk = false;
    bool doHeadRequest = false;
    int64_t cachedTimestamp = 0;
    bool retryRequestFromDisk = false;
    bool forceDoRequest = false;
    bool ignoreFrozenRequestsFlag = false;
};

}  // namespace SVServer::Server
