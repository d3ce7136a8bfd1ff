#pragma once
// One entry of the request queue: a request with its requesters (in order of
// joining), its status, the two time-outs, and the queue key under which
// identical requests merge.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backend/queue/queue_callbacks.h"
#include "backend/queue/queue_status.h"
#include "backend/queue/request.h"
#include "engine/routine.h"

namespace SVServer::Requests {
class ServerObjectDocument;
}

namespace SVServer::Server {

class QueueItem {
public:
    QueueStatus status = QueueStatus::NEW_REQUEST;
    // The address prefix at queue time; at each send the full address with its query.
    std::string uri;
    Request request;
    // A record the item depends on (read by the cache); the queue never sets it.
    std::shared_ptr<Requests::ServerObjectDocument> dependantObject;
    // Seconds of real time after a send before the item fails; 0 or less: none.
    float responseTimeout = -1.0f;
    // Milliseconds: a cached answer younger than this is delivered instead of a request.
    int64_t cacheTimeout = 0;
    std::vector<QueueCallbacks> callbacks;
    std::string cacheKey;
    // Drop the item when its last requester withdraws.
    bool ditchRequestIfCanceled = false;
    int32_t numRetries = 0;
    // The running time-out routine, if any (on the shared routine host).
    Engine::RoutineHandle timeoutCoroutine;
};

}  // namespace SVServer::Server
