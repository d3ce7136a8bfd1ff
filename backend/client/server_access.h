#pragma once
// The back-end layer's door to the client registered with the facade: queues
// a request with it, or answers the client itself. The identity and cache
// operations stand on SVCore::Kestrun::ServerAccess; request builders below
// the client queue through Server::RequestQueueRegistry instead.

#include <cstdint>
#include <string>

#include "backend/queue/queue_callbacks.h"
#include "backend/queue/request.h"

namespace SVServer {

namespace Server {
class Server;
}

class ServerAccess {
public:
    // Server::QueueRequest with the same arguments; the empty key and no
    // callback while no back-end client is registered.
    static std::string AddRequest(Server::Request request, std::string groupId, Server::ErrorCallback errorCallback,
                                  Server::ResponseCallback finishedCallback, Server::ResponseCallback cacheCallback = {},
                                  int64_t cacheTimeout = 0, float responseTimeout = -1.0f);
    // The registered client (for this call only), or none.
    static Server::Server* GetServer();
};

}  // namespace SVServer
