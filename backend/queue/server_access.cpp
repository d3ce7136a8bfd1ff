/*
 * Looks up the facade's module afresh on each call, narrows it to the concrete client and forwards
 * the request to it, so nothing is remembered between calls.
 */
#include "backend/queue/server_access.h"

#include "backend/queue/server_module.h"
#include "core/facade/kestrun.h"

namespace SVServer {

Server::Server* ServerAccess::GetServer() {
    SVCore::Kestrun::ServerAccess* access = SVCore::Kestrun::Server();
    if (!access) return nullptr;
    // The module lives as long as the start-up sequence; the pointer is for this call only.
    auto* module = dynamic_cast<ServerModule*>(access->GetServerModule());
    // The cast gives null both when no module is registered and when the module is of another
    // class, so callers see the same result for either.
    return module ? &module->GetServer() : nullptr;
}

std::string ServerAccess::AddRequest(Server::Request request, std::string groupId, Server::ErrorCallback errorCallback,
                                     Server::ResponseCallback finishedCallback, Server::ResponseCallback cacheCallback,
                                     int64_t cacheTimeout, float responseTimeout) {
    Server::Server* server = GetServer();
    // The request and its callbacks were taken by value and end here uncalled, so the returned key
    // is the caller's only sign that nothing was queued.
    if (!server) return std::string();
    return server->QueueRequest(std::move(request), std::move(groupId), std::move(errorCallback),
                                std::move(finishedCallback), std::move(cacheCallback), cacheTimeout, responseTimeout);
}

}  // namespace SVServer
