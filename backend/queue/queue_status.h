#pragma once
// Where one queue item stands in its life (see QueueItem).

#include <cstdint>

namespace SVServer::Server {

enum class QueueStatus : int32_t {
    NEW_REQUEST = 0,  // queued, not yet sent
    IN_PROGRESS = 1,  // sent, answer outstanding
    CANCELED = 2,     // every requester withdrew and the item was marked to be dropped
    TIMEOUT = 3,      // the response time-out ran out; a late answer is ignored
    ERROR = 4,        // failed; the error callbacks were called
    REPEAT = 5,       // to be sent again at the next check
    FINISHED = 6,     // answered, or a fresh cached answer was delivered
    REFRESH = 7,      // to be sent again (nothing sets it; the queue sends it like REPEAT)
};

// NEW_REQUEST, REPEAT and REFRESH: sent by the next check.
constexpr bool IsWaiting(QueueStatus status) {
    return status == QueueStatus::NEW_REQUEST || status == QueueStatus::REPEAT || status == QueueStatus::REFRESH;
}

// Every status but FINISHED, ERROR, CANCELED and TIMEOUT: new identical
// requests join an active item instead of replacing it.
constexpr bool IsActive(QueueStatus status) {
    return status != QueueStatus::FINISHED && status != QueueStatus::ERROR && status != QueueStatus::CANCELED &&
           status != QueueStatus::TIMEOUT;
}

}  // namespace SVServer::Server
