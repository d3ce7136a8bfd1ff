#pragma once
// Bakes the packaged cache ("Configs/pellor_cache_serialized") from a source
// in the cache's JSON form, so the packaged copy is always in the layout the
// running code reads. Every record of the source must be of a type
// registered with the object factory: a record that would be dropped fails
// the bake instead.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace SVServer::Server {

class CacheBaker {
public:
    // The framed file; none with the reason in `error`.
    static std::optional<std::vector<uint8_t>> Bake(std::string_view sourceJson, std::string& error);
};

}  // namespace SVServer::Server
