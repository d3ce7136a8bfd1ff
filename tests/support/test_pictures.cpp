/*
 * Fills textures by formula, compresses them in memory with libpng and libjpeg, and patches the
 * size fields in finished files. The encoders rely on pixels being four bytes each, row after row
 * without padding. The patching functions take the file by value and touch the header alone, so
 * the compressed data still has the old size. PNG errors are thrown as exceptions, whereas
 * libjpeg's standard error handler ends the process.
 */
#include "tests/support/test_pictures.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

namespace TestSupport {

Engine::Texture PatternTexture(int32_t width, int32_t height, uint8_t seed) {
    std::vector<uint8_t> pixels;
    pixels.reserve(static_cast<std::size_t>(width) * height * 4);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // The casts wrap modulo 256: with seed 0, x = 7 gives 259, stored as 3.
            pixels.push_back(static_cast<uint8_t>(x * 37 + seed));
            pixels.push_back(static_cast<uint8_t>(y * 53 + seed * 3));
            pixels.push_back(static_cast<uint8_t>((x + y) * 11 + 7));
            // Alpha stays between 56 and 255, so no pixel is fully transparent. For x * y = 210
            // and seed 0 the remainder is 10 and alpha 245.
            pixels.push_back(static_cast<uint8_t>(255 - ((x * y + seed) % 200)));
        }
    }
    return Engine::Texture(width, height, std::move(pixels));
}

Engine::Texture SolidTexture(int32_t width, int32_t height, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    std::vector<uint8_t> pixels;
    // Counted in 64 bits, as the product of two 32-bit sides may not fit in 32. A side of zero
    // gives an empty list.
    for (int64_t i = 0; i < int64_t{width} * height; ++i) pixels.insert(pixels.end(), {r, g, b, a});
    return Engine::Texture(width, height, std::move(pixels));
}

std::string EncodePng(const Engine::Texture& texture, PngColour colour) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(texture.Width());
    image.height = static_cast<png_uint_32>(texture.Height());
    std::vector<uint8_t> source;
    if (colour == PngColour::Grey) {
        image.format = PNG_FORMAT_GRAY;
        // Steps from red byte to red byte: the pixel {10, 20, 30, 255} becomes the single grey
        // value 10.
        for (std::size_t i = 0; i < texture.Pixels().size(); i += 4) source.push_back(texture.Pixels()[i]);
    } else {
        image.format = PNG_FORMAT_RGBA;
        source = texture.Pixels();
    }
    // The first call has no buffer and just works out the size; the second writes. A row stride of
    // 0 lets libpng take it from the width.
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, source.data(), 0, nullptr))
        throw std::runtime_error(std::string("PNG size: ") + image.message);
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, source.data(), 0, nullptr))
        throw std::runtime_error(std::string("PNG write: ") + image.message);
    out.resize(size);
    return out;
}

std::string EncodeJpeg(const Engine::Texture& texture, int quality) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    // Given a null buffer, jpeg_mem_dest allocates one and may replace it as the data grows. The
    // caller has to free it.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(texture.Width());
    info.image_height = static_cast<JDIMENSION>(texture.Height());
    info.input_components = 4;
    // The RGBA input format is an extension of libjpeg-turbo. It must be set before
    // jpeg_set_defaults, which chooses the file's colour space from it.
    info.in_color_space = JCS_EXT_RGBA;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const std::size_t stride = static_cast<std::size_t>(texture.Width()) * 4;
    while (info.next_scanline < info.image_height) {
        // libjpeg's row type is not const, but compression just reads the row.
        // jpeg_write_scanlines moves next_scanline on, which ends the loop.
        JSAMPROW row = const_cast<JSAMPROW>(texture.Pixels().data() + stride * info.next_scanline);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Pointer and size are final once jpeg_finish_compress has run; the bytes are copied before
    // the buffer is freed.
    std::string out(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return out;
}

namespace {
// Highest byte first: 0x0102 in two bytes is shifted by 8 and then 0, giving 01 02.
void PutBigEndian(std::string& s, std::size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) s[at + i] = static_cast<char>((value >> (8 * (bytes - 1 - i))) & 0xff);
}
}  // namespace

std::string WithPngSize(std::string png, uint32_t width, uint32_t height) {
    // Signature (8), IHDR length (4), "IHDR" (4), width, height, 5 more bytes, checksum.
    if (png.size() < 33 || png.compare(12, 4, "IHDR") != 0) throw std::invalid_argument("not a PNG with a header");
    PutBigEndian(png, 16, width, 4);
    PutBigEndian(png, 20, height, 4);
    // The checksum covers the type and the 13 data bytes, 17 from offset 12, and not the length.
    // It is taken after the new sizes are in, and stored right behind at 12 + 17 = 29.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17);
    PutBigEndian(png, 29, static_cast<uint32_t>(crc), 4);
    return png;
}

std::string WithJpegSize(std::string jpeg, uint16_t width, uint16_t height) {
    // The baseline frame header: FF C0, length (2), precision (1), height (2), width (2).
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (static_cast<uint8_t>(jpeg[i]) == 0xff && static_cast<uint8_t>(jpeg[i + 1]) == 0xc0) {
            // Height comes before width. The last byte written is i + 8, which the loop's bound
            // keeps inside the file.
            PutBigEndian(jpeg, i + 5, height, 2);
            PutBigEndian(jpeg, i + 7, width, 2);
            return jpeg;
        }
    }
    // A progressive JPEG, for example, has FF C2 as its frame marker instead.
    throw std::invalid_argument("no baseline frame header");
}

}  // namespace TestSupport
