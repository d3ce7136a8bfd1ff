#pragma once
// Which request queue serves which back-end client module, so that the
// request builders reach the queue of the client registered with the facade
// without knowing the client's class. A client enters its queue when it is
// built and takes it out when it is destroyed, so no entry outlives its
// queue; nothing else changes the list, and it needs no reset of its own.
// Main thread only.

#include <vector>

namespace SVCore {
class IServerModule;
}

namespace SVServer::Server {

class IRequestQueue;

class RequestQueueRegistry {
public:
    // `queue` must stay alive until Remove(module).
    static void Add(const SVCore::IServerModule& module, IRequestQueue& queue);
    static void Remove(const SVCore::IServerModule& module);
    // The queue of the client the facade has registered (for this call
    // only); none while no client is registered or the registered one is gone.
    static IRequestQueue* ForRegisteredClient();

private:
    struct Entry {
        const SVCore::IServerModule* module;
        IRequestQueue* queue;
    };
    static std::vector<Entry>& Entries();
};

}  // namespace SVServer::Server
