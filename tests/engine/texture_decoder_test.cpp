/*
 * Checks that encoded image bytes turn into RGBA textures, and that bad bytes turn into an error
 * text. Most tests build a picture in memory, encode it with the test helpers, decode it and
 * compare the pixels: exactly for PNG, within a tolerance for JPEG. The failure test damages or
 * resizes such encoded files instead. The last test covers the texture's own checks, without the
 * decoder.
 */
#include "engine/texture_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/texture.h"
#include "tests/support/test_pictures.h"

namespace {

using Engine::Texture;
using Engine::TextureDecoder;
using TestSupport::EncodeJpeg;
using TestSupport::EncodePng;
using TestSupport::PatternTexture;

TEST(TextureDecoderTest, PngKeepsEveryPixelExactly) {
    struct Case {
        int32_t width;
        int32_t height;
        uint8_t seed;
    };
    // The sizes run from a single pixel through odd widths to 64 x 33, so a mistake in row length
    // or padding would shift pixels and show up.
    for (const Case& c : {Case{1, 1, 0}, Case{3, 2, 9}, Case{17, 5, 200}, Case{64, 33, 1}}) {
        const Texture original = PatternTexture(c.width, c.height, c.seed);
        const TextureDecoder::Result result = TextureDecoder::Decode(EncodePng(original));
        // Stops the test here on failure, because the lines below dereference the optional
        // texture.
        ASSERT_TRUE(result.texture.has_value()) << c.width << "x" << c.height << ": " << result.error;
        EXPECT_EQ(result.error, "");
        EXPECT_EQ(result.texture->Width(), c.width);
        EXPECT_EQ(result.texture->Height(), c.height);
        EXPECT_EQ(result.texture->Pixels(), original.Pixels());
    }
}

TEST(TextureDecoderTest, GreyPngBecomesOpaqueRgba) {
    const Texture original = PatternTexture(5, 4, 3);
    const TextureDecoder::Result result = TextureDecoder::Decode(EncodePng(original, TestSupport::PngColour::Grey));
    ASSERT_TRUE(result.texture.has_value()) << result.error;
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 5; ++x) {
            const auto pixel = result.texture->GetPixel(x, y);
            // The original's first channel is the expected grey. The decoder must repeat it in
            // red, green and blue and fill in 255 for the alpha that a grey PNG lacks.
            const uint8_t grey = original.GetPixel(x, y)[0];
            EXPECT_EQ(pixel, (std::array<uint8_t, 4>{grey, grey, grey, 255})) << x << "," << y;
        }
    }
}

TEST(TextureDecoderTest, JpegDecodesCloseToTheOriginalAndOpaque) {
    // Blocks of flat colour survive lossy coding nearly unchanged.
    std::vector<uint8_t> pixels;
    // Each flat area is 8 x 8 pixels or a multiple of it, in line with JPEG's coding blocks, so no
    // block contains a colour edge. Red marks the first block column, green the third, and blue
    // tells the two block rows apart.
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 24; ++x)
            pixels.insert(pixels.end(), {static_cast<uint8_t>(x < 8 ? 250 : 10), static_cast<uint8_t>(x >= 16 ? 240 : 20),
                                         static_cast<uint8_t>(y < 8 ? 30 : 200), 255});
    const Texture original(24, 16, pixels);
    const TextureDecoder::Result result = TextureDecoder::Decode(EncodeJpeg(original, 98));
    ASSERT_TRUE(result.texture.has_value()) << result.error;
    ASSERT_EQ(result.texture->Width(), 24);
    ASSERT_EQ(result.texture->Height(), 16);
    // Edges between blocks ring; the picture as a whole stays close.
    long total = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // Every fourth byte is alpha. JPEG stores none, so it must be exactly 255 and stays out of
        // the colour average.
        if (i % 4 == 3) {
            EXPECT_EQ(result.texture->Pixels()[i], 255);
            continue;
        }
        total += std::abs(int(result.texture->Pixels()[i]) - int(pixels[i]));
    }
    // 24 * 16 * 3 is 1152 colour bytes. The division drops the remainder, so the check passes
    // while the summed difference is below 7 * 1152 = 8064.
    EXPECT_LE(total / long(24 * 16 * 3), 6);
    // The middle of each block keeps its colour.
    const auto middle = result.texture->GetPixel(3, 3);
    // Pixel (3, 3) lies in the first block, which was filled with 250, 20, 30; the 12 leaves room
    // for coding loss.
    EXPECT_NEAR(middle[0], 250, 12);
    EXPECT_NEAR(middle[1], 20, 12);
    EXPECT_NEAR(middle[2], 30, 12);
}

TEST(TextureDecoderTest, DamagedCutOffUnknownAndOversizedFilesFail) {
    const std::string png = EncodePng(PatternTexture(40, 30, 5));
    const std::string jpeg = EncodeJpeg(PatternTexture(40, 30, 5));
    std::string flippedPng = png;
    // XOR with a nonzero mask is sure to change the byte, whatever it was, and PNG's checksums
    // make the change detectable.
    flippedPng[png.size() / 2] = static_cast<char>(flippedPng[png.size() / 2] ^ 0x55);  // inside the image data
    std::string jpegWithoutEnd = jpeg.substr(0, jpeg.size() - 2);                          // no end marker
    struct Case {
        const char* name;
        std::string bytes;
        const char* errorPart;
    };
    // Each row gives the bytes and a piece of the expected error. The resized files still carry 40
    // x 30 image data, so "too large" must come from the size in the header. A height of 1 aims at
    // the side limit, since the pixel count is then just the width; 4097 x 4097 is 16,785,409
    // pixels and aims at the budget.
    const std::vector<Case> cases = {
        {"empty", "", "no image data"},
        {"text", "<html>not found</html>", "not a PNG or JPEG"},
        {"png signature only", png.substr(0, 8), "PNG"},
        {"png cut in its header", png.substr(0, 20), "PNG"},
        {"png cut in its data", png.substr(0, png.size() / 2), "PNG"},
        {"png with a damaged data byte", flippedPng, "PNG"},
        {"png wider than the largest side", TestSupport::WithPngSize(png, TextureDecoder::MAX_SIDE + 1, 1), "too large"},
        {"png over the pixel budget", TestSupport::WithPngSize(png, 4097, 4097), "too large"},
        {"png of zero height", TestSupport::WithPngSize(png, 4, 0), "PNG"},
        {"jpeg markers only", jpeg.substr(0, 3), "JPEG"},
        {"jpeg cut in its data", jpeg.substr(0, jpeg.size() / 2), "JPEG"},
        {"jpeg without its end marker", jpegWithoutEnd, ""},
        {"jpeg over the pixel budget", TestSupport::WithJpegSize(jpeg, 4097, 4097), "too large"},
        {"jpeg wider than the largest side", TestSupport::WithJpegSize(jpeg, TextureDecoder::MAX_SIDE + 1, 1), "too large"},
    };
    for (const Case& c : cases) {
        const TextureDecoder::Result result = TextureDecoder::Decode(c.bytes);
        // A failed decode gives no texture and always a reason; the case name in the message tells
        // which row broke.
        EXPECT_FALSE(result.texture.has_value()) << c.name;
        EXPECT_NE(result.error, "") << c.name;
        EXPECT_NE(result.error.find(c.errorPart), std::string::npos) << c.name << ": " << result.error;
    }
}

TEST(TextureDecoderTest, TextureChecksItsPixelCountAndReadsPixelsInsideOnly) {
    // 2 x 2 pixels of 4 bytes need 16 bytes, so 15 is one short.
    EXPECT_THROW(Texture(2, 2, std::vector<uint8_t>(15)), std::invalid_argument);
    EXPECT_THROW(Texture(0, 3), std::invalid_argument);
    const Texture blank(2, 3);
    // 2 * 3 * 4 = 24 bytes, all zero: a texture made without pixels starts out fully transparent.
    EXPECT_EQ(blank.Pixels(), std::vector<uint8_t>(24, 0));
    // Valid x values are 0 and 1 here, so the width itself is already outside.
    EXPECT_THROW(blank.GetPixel(2, 0), std::out_of_range);
    EXPECT_THROW(blank.GetPixel(0, -1), std::out_of_range);
}

}  // namespace
