#pragma once
// The requests kept for later starts (flagged retryRequestFromDisk) that got
// an error answer this run, by queue key: written with the cache file so a
// later start sends them again, until one succeeds or grows too old.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "backend/queue/request.h"
#include "backend/queue/request_queue.h"
#include "core/json/json_value.h"

namespace SVServer::Server {

class QueueItem;

class SavedRequests {
public:
    // A kept request that still gets an error answer this long after it was
    // made is dropped: a week of starts is enough for a transient back-end
    // fault to pass.
    static constexpr int64_t MAX_SAVED_REQUEST_AGE_MS = 7LL * 24 * 3600 * 1000;

    // Keeps the item's request under its queue key (replacing one kept
    // there), unless it is older than MAX_SAVED_REQUEST_AGE_MS: then it is
    // dropped with an error naming `address` and the error's code.
    void KeepFailed(const QueueItem& item, const SVCore::Utils::JsonTable& error, const std::string& address);
    // Forgets the request kept under the key (it succeeded).
    void Forget(const std::string& queueKey);
    // What the cache file keeps: every flagged request of an active item of
    // `queue`, in the queue's order, then the kept ones whose key has no
    // active item (queued again this run, the item stands for them).
    std::vector<Request> RequestsToSave(const RequestQueue& queue) const;

private:
    std::vector<std::pair<std::string, Request>> m_failed;
};

}  // namespace SVServer::Server
