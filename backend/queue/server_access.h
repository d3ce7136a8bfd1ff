#pragma once
// The facade's door to the request queue for the request services: queues a
// request with the back-end client registered with the facade. Lives in the
// back-end layer because the request type does; the identity and cache
// operations stand on SVCore::Kestrun::ServerAccess.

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
    // The registered client, or none.
    static Server::Server* GetServer();
};

}  // namespace SVServer
