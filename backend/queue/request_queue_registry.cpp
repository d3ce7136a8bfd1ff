/*
 * Keeps a flat list of module and queue pointers and finds a queue by the module's address, so two
 * modules never match by content. The list owns neither object.
 */
#include "backend/queue/request_queue_registry.h"

#include "core/facade/kestrun.h"

namespace SVServer::Server {

std::vector<RequestQueueRegistry::Entry>& RequestQueueRegistry::Entries() {
    // Built on first use, so the list exists even if a client registers during static
    // initialisation.
    static std::vector<Entry> s_entries;
    return s_entries;
}

void RequestQueueRegistry::Add(const SVCore::IServerModule& module, IRequestQueue& queue) {
    // Dropping the old entry first keeps one entry per module: adding A with queue 1 and then A
    // with queue 2 leaves only the second pair.
    Remove(module);
    Entries().push_back(Entry{&module, &queue});
}

void RequestQueueRegistry::Remove(const SVCore::IServerModule& module) {
    std::erase_if(Entries(), [&](const Entry& entry) { return entry.module == &module; });
}

IRequestQueue* RequestQueueRegistry::ForRegisteredClient() {
    SVCore::Kestrun::ServerAccess* access = SVCore::Kestrun::Server();
    const SVCore::IServerModule* registered = access ? access->GetServerModule() : nullptr;
    if (!registered) return nullptr;
    for (const Entry& entry : Entries())
        if (entry.module == registered) return entry.queue;
    return nullptr;
}

}  // namespace SVServer::Server
