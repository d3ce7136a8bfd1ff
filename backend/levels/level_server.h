#pragma once
// The request service of the level list, owned by the level manager, which
// implements its IDelegate. GetLevels asks with a cache time of 5000 ms; a
// cached answer (fresh or stale) arrives at once, before GetLevels returns,
// and the network answer later. Every answer becomes the Level records in the
// order of its LevelOrder helper (none where the order names an id without a
// Level hit; hits the order does not name are left out) for GetLevelsSuccess,
// so the manager cannot tell a cached list from a fresh one. A failed request
// hands the queue's error table to GetLevelsFail; so does an answer without a
// LevelOrder, with the table {"code": MISSING_ORDER_CODE, "status":
// MISSING_ORDER_STATUS}, so that the manager always hears of its request.

#include <cstdint>
#include <memory>
#include <vector>

#include "backend/levels/level.h"
#include "backend/queue/queue_callbacks.h"
#include "backend/services/base_server.h"
#include "core/json/json_value.h"

namespace GameRequests {

class LevelServer : public SVServer::Requests::BaseServer {
public:
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        virtual void GetLevelsSuccess(const std::vector<std::shared_ptr<Level>>& levels) = 0;
        virtual void GetLevelsFail(const SVCore::Utils::JsonTable& error) = 0;
    };

    static constexpr int32_t LEVELS_CACHE_TIME = 5000;  // ms
    static constexpr int32_t MISSING_ORDER_CODE = -1;   // the queue's "no code returned"
    static constexpr const char* MISSING_ORDER_STATUS = "Level list without its level order";

    explicit LevelServer(IDelegate* myDelegate);

    void GetLevels();

private:
    void Failed(const SVCore::Utils::JsonTable& error);
    // The ordering step, for cached and network answers alike.
    void Arrived(const SVServer::Server::ResponseHandlerPtr& handler);

    // The manager that owns this service; it outlives the service.
    IDelegate* m_delegate;
};

}  // namespace GameRequests
