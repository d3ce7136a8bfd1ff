#pragma once
// Real picture files made in memory for tests: PNG (libpng) and JPEG
// (libjpeg-turbo) encodings of textures, a deterministic pattern to encode,
// and damaged forms (cut off, header sizes rewritten).

#include <cstdint>
#include <string>

#include "engine/texture.h"

namespace TestSupport {

// A width × height texture whose pixels differ with position and `seed`; alpha varies too.
Engine::Texture PatternTexture(int32_t width, int32_t height, uint8_t seed = 0);
// A texture of one colour.
Engine::Texture SolidTexture(int32_t width, int32_t height, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);

enum class PngColour { Rgba, Grey };
// The texture as a PNG file (RGBA, or grey from the red channel).
std::string EncodePng(const Engine::Texture& texture, PngColour colour = PngColour::Rgba);
// The texture as a baseline JPEG file (alpha dropped).
std::string EncodeJpeg(const Engine::Texture& texture, int quality = 95);

// The PNG with the width and height of its header replaced (the header's checksum made right again).
std::string WithPngSize(std::string png, uint32_t width, uint32_t height);
// The JPEG with the width and height of its frame header replaced.
std::string WithJpegSize(std::string jpeg, uint16_t width, uint16_t height);

}  // namespace TestSupport
