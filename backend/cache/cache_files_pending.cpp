// Stand-ins for the cache-file operations until the cache files exist: a
// start loads nothing from disk and a write writes nothing (and says so).
// The request queue calls these at start and on pause. Delete this file
// when the real operations land.

#include "backend/cache/server_cache.h"
#include "engine/log.h"

namespace SVServer::Server {

void ServerCache::LoadCache() {}

void ServerCache::CleanAndLoadCache(const std::vector<std::string>&, const std::vector<std::string>&) { LoadCache(); }

bool ServerCache::WriteOutSerializeCache(bool) {
    Engine::Log::Warning("ServerCache: cache files are not written yet");
    return false;
}

}  // namespace SVServer::Server
