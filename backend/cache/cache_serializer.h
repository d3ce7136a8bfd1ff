#pragma once
// The content of one cache file and its two layers.
//
// Framing (the generations, the ".bz" form and the packaged cache): a 32-bit
// little-endian N, then one gzip stream that expands to N bytes: the graph,
// followed by zero bytes up to N. N below 0 or above MAX_FRAME_BYTES marks
// the file damaged; the reader grows its buffer with the bytes actually
// expanded, so a hostile N costs no memory of its own.
//
// The graph (alone in the legacy ".dat" form) is a closed, typed layout of
// ours, little-endian throughout:
//   "SVCG", format 1, root class (1 = this class; another class reads as an
//   empty content), then three sections, each a u32 count of entries:
//   records   key, factory type id, stored form of the record (a table)
//   answers   key, creation time (i64), creation key (never written),
//             order, hit ids, helper ids (u32 count + texts each)
//   requests  key, method, endpoint, object, action, signature (each text
//             or none), server time offset (i64), args (a table), time
//             (i64), address
// Texts are a u32 length and bytes; values a kind byte (none, false, true,
// int, long, float, double, text, list, table) and their payload. Every
// length and count is checked against the bytes left, nesting is bounded,
// and only records of types registered with the object factory are built
// (others are skipped with a warning). Bytes after the graph are never read.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "backend/cache/server_cache.h"
#include "backend/queue/request.h"

namespace SVServer::Server {

class ServerCache::CacheSerializer {
public:
    static constexpr int64_t MAX_FRAME_BYTES = 256LL * 1024 * 1024;
    // The largest framed file a graph within MAX_FRAME_BYTES can make: N,
    // then the gzip stream, which deflate grows by well under 1/1024 on
    // incompressible bytes (plus its header and trailer). A larger file is
    // refused from its size, before it is read.
    static constexpr std::size_t MAX_FILE_BYTES = 4 + MAX_FRAME_BYTES + MAX_FRAME_BYTES / 1024 + 1024;
    static constexpr uint8_t FORMAT_VERSION = 1;
    static constexpr uint8_t ROOT_CLASS = 1;

    std::vector<std::pair<std::string, Record>> cacheObjects;
    std::vector<std::pair<std::string, HandlerPtr>> cacheRequests;
    std::vector<std::pair<std::string, Request>> localCache;

    // The graph bytes; none (with the reason in `error`) when a value cannot
    // be written. Records are populated first; handlers must have been
    // prepared (ResponseObjectHandler::PrepareForSerialize).
    std::optional<std::vector<uint8_t>> Serialize(std::string& error) const;
    // Reads a graph; none when it is damaged. Handlers come back bound to
    // `cache`, with their id lists filled for HandlePostDeserialize.
    static std::optional<CacheSerializer> Deserialize(std::span<const uint8_t> graph, ServerCache& cache);

    // N and the gzip stream of `graph`.
    static std::vector<uint8_t> Frame(std::span<const uint8_t> graph);
    // The N expanded bytes; none when the framing cannot be honoured.
    static std::optional<std::vector<uint8_t>> Unframe(std::span<const uint8_t> file);
    // Unframe and Deserialize.
    static std::optional<CacheSerializer> ReadFramed(std::span<const uint8_t> file, ServerCache& cache);
};

}  // namespace SVServer::Server
