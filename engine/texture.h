#pragma once
// A picture in memory: width × height pixels of 8-bit RGBA, rows from the top
// down, no mipmaps. Headless: nothing is uploaded anywhere; tests read the
// pixels back. Textures are shared through std::shared_ptr, so that a cache
// can watch one with a weak reference and let it go once nothing shows it.

#include <array>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Engine {

class Texture {
public:
    static constexpr int32_t BYTES_PER_PIXEL = 4;

    // width × height transparent black pixels.
    Texture(int32_t width, int32_t height) : Texture(width, height, Blank(width, height)) {}
    // Takes the pixels over; throws std::invalid_argument unless there are
    // exactly width × height × 4 bytes (and both sides are at least 1).
    Texture(int32_t width, int32_t height, std::vector<uint8_t> rgba)
        : m_width(width), m_height(height), m_pixels(std::move(rgba)) {
        if (width < 1 || height < 1 ||
            m_pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * BYTES_PER_PIXEL)
            throw std::invalid_argument("texture size does not match its pixels");
    }

    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    const std::vector<uint8_t>& Pixels() const { return m_pixels; }
    // Red, green, blue and alpha of the pixel in column x of row y (row 0 at
    // the top); throws std::out_of_range outside.
    std::array<uint8_t, 4> GetPixel(int32_t x, int32_t y) const {
        if (x < 0 || y < 0 || x >= m_width || y >= m_height) throw std::out_of_range("pixel outside the texture");
        const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + x) * BYTES_PER_PIXEL;
        return {m_pixels[at], m_pixels[at + 1], m_pixels[at + 2], m_pixels[at + 3]};
    }

private:
    static std::vector<uint8_t> Blank(int32_t width, int32_t height) {
        if (width < 1 || height < 1) throw std::invalid_argument("texture sides must be at least 1");
        return std::vector<uint8_t>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * BYTES_PER_PIXEL, 0);
    }

    int32_t m_width;
    int32_t m_height;
    std::vector<uint8_t> m_pixels;
};

}  // namespace Engine
