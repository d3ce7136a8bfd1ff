/*
 * Looks the client up afresh on each call and keeps no pointer of its own, so a change of the
 * registered module takes effect with the next request.
 */
#include "backend/client/server_access.h"

#include "backend/client/server_module.h"
#include "core/facade/kestrun.h"

namespace SVServer {

Server::Server* ServerAccess::GetServer() {
    SVCore::Kestrun::ServerAccess* access = SVCore::Kestrun::Server();
    const SVCore::IServerModule* registered = access ? access->GetServerModule() : nullptr;
    if (!registered) return nullptr;
    // The facade's client is one of the modules alive now, found by identity.
    for (ServerModule* module : ServerModule::LiveModules())
        if (module == registered) return &module->GetServer();
    // Reached when the registered module is not in the live list, so callers get null just as when
    // nothing is registered; the pointer is only compared, never cast or dereferenced.
    return nullptr;
}

std::string ServerAccess::AddRequest(Server::Request request, std::string groupId, Server::ErrorCallback errorCallback,
                                     Server::ResponseCallback finishedCallback, Server::ResponseCallback cacheCallback,
                                     int64_t cacheTimeout, float responseTimeout) {
    Server::Server* server = GetServer();
    if (!server) return std::string();
    return server->QueueRequest(std::move(request), std::move(groupId), std::move(errorCallback),
                                std::move(finishedCallback), std::move(cacheCallback), cacheTimeout, responseTimeout);
}

}  // namespace SVServer
