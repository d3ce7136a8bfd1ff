#pragma once
// What the object cache needs of the request queue that owns it: the server
// time offset, the freeze switch, the requests that must survive a restart,
// and a way to queue them again. The queue implements it; a cache without an
// owner (tests, the baking tool) reads offset 0, not frozen, no requests.

#include <cstdint>
#include <string>
#include <vector>

#include "backend/queue/request.h"

namespace SVServer::Server {

class QueueItem;

class ICacheOwner {
public:
    virtual ~ICacheOwner() = default;

    // Milliseconds to add to the device clock to get the server clock.
    virtual int64_t GetUTCOffset() const = 0;
    // The back end has frozen requests (the identity's freeze flag).
    virtual bool AreRequestsFrozen() const = 0;
    // Every queued request flagged retryRequestFromDisk whose item has not
    // finished, in the queue's order, then those that got an error answer
    // this run (within the queue's bound); they are written with the cache file.
    virtual std::vector<Request> GetRequestsToSave() const = 0;
    // Queues a request read back from a cache file: no group, callbacks that
    // do nothing, cache time-out 0, no response time-out. True when the queue
    // now holds it for sending (and will hand it back through
    // GetRequestsToSave until it succeeds or the queue gives it up); false
    // when it was not taken (no player yet, requests frozen), and the cache
    // keeps it for the next file.
    virtual bool QueueSavedRequest(Request request) = 0;
    // The queue key of an item that a cached record depends on.
    virtual std::string GetQueueKey(const QueueItem& item) const = 0;
};

}  // namespace SVServer::Server
