#pragma once
// Decodes PNG and JPEG files into textures (libpng, libjpeg-turbo). The
// format is told by the file's first bytes, not by a name. Damaged, cut-off
// and unknown files fail with a message and never give a partial picture.
// A picture larger than MAX_SIDE on a side or MAX_PIXELS in all fails before
// any pixel memory is taken, so a small hostile file cannot claim gigabytes.
// Cost: one pass over the file; the texture's pixels are the only large
// allocation. Safe on any thread (no shared state).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/texture.h"

namespace Engine {

class TextureDecoder {
public:
    static constexpr int32_t MAX_SIDE = 8192;
    static constexpr int64_t MAX_PIXELS = int64_t{4096} * 4096;

    struct Result {
        // The picture; none when the bytes did not decode.
        std::optional<Texture> texture;
        // Why it did not decode; empty on success.
        std::string error;
    };

    static Result Decode(const uint8_t* data, std::size_t size);
    static Result Decode(const std::vector<uint8_t>& bytes) { return Decode(bytes.data(), bytes.size()); }
    static Result Decode(std::string_view bytes) {
        return Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
};

}  // namespace Engine
