// Picture decoding on any bytes: a file either fails with a message and no
// picture, or gives a picture within the size caps whose pixel count matches
// its sides. The seeds are small real PNG and JPEG files.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/texture_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const Engine::TextureDecoder::Result result = Engine::TextureDecoder::Decode(data, size);
    if (!result.texture) {
        if (result.error.empty()) {
            std::fprintf(stderr, "texture decode: a failure without a message\n");
            std::abort();
        }
        return 0;
    }
    const Engine::Texture& texture = *result.texture;
    const int64_t pixels = int64_t{texture.Width()} * texture.Height();
    if (!result.error.empty() || texture.Width() > Engine::TextureDecoder::MAX_SIDE ||
        texture.Height() > Engine::TextureDecoder::MAX_SIDE || pixels > Engine::TextureDecoder::MAX_PIXELS ||
        texture.Pixels().size() != static_cast<std::size_t>(pixels) * Engine::Texture::BYTES_PER_PIXEL) {
        std::fprintf(stderr, "texture decode: a picture outside its caps or with the wrong pixel count\n");
        std::abort();
    }
    return 0;
}
