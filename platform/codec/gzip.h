#pragma once
// gzip (RFC 1952) through zlib.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace Platform::Gzip {

// Upper bound on decompressed output, so a tiny hostile input cannot exhaust memory.
inline constexpr std::size_t MAX_DECOMPRESSED_BYTES = 64u * 1024u * 1024u;

// One gzip stream, deflate at the default level.
std::vector<uint8_t> Compress(const uint8_t* data, std::size_t size);
inline std::vector<uint8_t> Compress(std::string_view s) {
    return Compress(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}
// The same stream, left in a buffer that the calling thread reuses: the view
// is valid until the thread's next Compress or CompressInPlace. For callers
// that encode the bytes further at once, without a vector of their own. A
// buffer past 1 MiB is kept only until the thread's next call.
std::span<const uint8_t> CompressInPlace(const uint8_t* data, std::size_t size);
// nullopt when the input is not a complete gzip stream or inflates past `maxOutput`.
std::optional<std::vector<uint8_t>> Decompress(const uint8_t* data, std::size_t size,
                                               std::size_t maxOutput = MAX_DECOMPRESSED_BYTES);

}  // namespace Platform::Gzip
