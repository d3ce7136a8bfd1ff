// The cache-file reader on any input, as a framed file and as a bare graph:
// it answers a content or none, never crashes, and a content it read writes
// back to a graph that reads to the same bytes again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "backend/cache/cache_serializer.h"
#include "backend/cache/server_cache.h"
#include "backend/client/game_server_interface.h"
#include "backend/model/server_object_factory.h"
#include "backend/services/service_records.h"
#include "engine/log.h"
#include "settings/document/game_settings.h"

namespace {

using SVServer::Server::ServerCache;
using Serializer = ServerCache::CacheSerializer;

void CheckRoundTrip(const Serializer& content, ServerCache& cache) {
    std::string error;
    auto graph = content.Serialize(error);
    if (!graph) return;  // e.g. a nesting the writer refuses
    auto again = Serializer::Deserialize(*graph, cache);
    if (!again) std::abort();
    auto second = again->Serialize(error);
    if (!second || *second != *graph) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Engine::Log::SetSink([](Engine::LogLevel, const std::string&) {});
    // The record types the game registers at start (products with their
    // prices, the settings document, ...), so their stored forms are read.
    GameServerInterface().RegisterServerObjects();
    SVGameSettings::GameSettings::GameSettings::RegisterType();
    SVServer::Requests::ServiceRecords::RegisterTypes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    ServerCache cache;
    const std::span<const uint8_t> bytes(data, size);
    if (auto content = Serializer::ReadFramed(bytes, cache)) CheckRoundTrip(*content, cache);
    if (auto content = Serializer::Deserialize(bytes, cache)) CheckRoundTrip(*content, cache);
    return 0;
}
