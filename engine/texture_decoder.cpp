#include "engine/texture_decoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

namespace Engine {

namespace {

constexpr uint8_t PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr uint8_t JPEG_SIGNATURE[3] = {0xff, 0xd8, 0xff};

bool StartsWith(const uint8_t* data, std::size_t size, const uint8_t* prefix, std::size_t length) {
    return size >= length && std::memcmp(data, prefix, length) == 0;
}

// Empty when the picture's size is acceptable, else why not.
std::string CheckSize(uint64_t width, uint64_t height) {
    if (width < 1 || height < 1) return "image has no pixels";
    if (width > static_cast<uint64_t>(TextureDecoder::MAX_SIDE) || height > static_cast<uint64_t>(TextureDecoder::MAX_SIDE) ||
        width * height > static_cast<uint64_t>(TextureDecoder::MAX_PIXELS))
        return "image too large (" + std::to_string(width) + "x" + std::to_string(height) + ")";
    return {};
}

TextureDecoder::Result Fail(std::string error) { return {std::nullopt, std::move(error)}; }

TextureDecoder::Result DecodePng(const uint8_t* data, std::size_t size) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        std::string error = std::string("PNG: ") + image.message;
        png_image_free(&image);
        return Fail(std::move(error));
    }
    if (std::string error = CheckSize(image.width, image.height); !error.empty()) {
        png_image_free(&image);
        return Fail("PNG: " + error);
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // finish_read releases the image's reader in every case.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return Fail(std::string("PNG: ") + image.message);
    return {Texture(static_cast<int32_t>(image.width), static_cast<int32_t>(image.height), std::move(pixels)), {}};
}

// libjpeg reports a fatal error through error_exit, which must not return:
// it jumps back into ReadJpeg. The decoder's state lives in the caller's
// JpegSession, so nothing of ReadJpeg's own frame changes between the setjmp
// and the jump, and the frames jumped over are libjpeg's and OnJpegError's,
// none of which has anything to destroy.
struct JpegSession {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    // A warning that the data is damaged or cut off was given.
    bool damaged;
    bool created;
    int32_t width;
    int32_t height;
};

JpegSession* SessionOf(j_common_ptr info) {
    // Set before creation, so that every message finds its session.
    return static_cast<JpegSession*>(info->client_data);
}

[[noreturn]] void OnJpegError(j_common_ptr info) {
    JpegSession* session = SessionOf(info);
    (*info->err->format_message)(info, session->message);
    std::longjmp(session->jump, 1);
}

void OnJpegMessage(j_common_ptr info, int level) {
    if (level >= 0) return;  // trace messages
    // Extra bytes between markers are harmless; every other warning means
    // the picture's data is damaged or ends early (libjpeg pads it with grey).
    if (info->err->msg_code == JWRN_EXTRANEOUS_DATA) return;
    JpegSession* session = SessionOf(info);
    if (!session->damaged) (*info->err->format_message)(info, session->message);
    session->damaged = true;
}

// False with session.message set when the data does not decode.
bool ReadJpeg(JpegSession& session, const uint8_t* data, std::size_t size, std::vector<uint8_t>& pixels) {
    if (setjmp(session.jump)) {
        if (session.created) jpeg_destroy_decompress(&session.info);
        session.created = false;
        return false;
    }
    // Creation keeps err and client_data as they were set.
    session.info.client_data = &session;
    jpeg_create_decompress(&session.info);
    session.created = true;
    jpeg_mem_src(&session.info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&session.info, TRUE) != JPEG_HEADER_OK) {
        std::snprintf(session.message, sizeof session.message, "no image in the data");
        jpeg_destroy_decompress(&session.info);
        session.created = false;
        return false;
    }
    if (std::string error = CheckSize(session.info.image_width, session.info.image_height); !error.empty()) {
        std::snprintf(session.message, sizeof session.message, "%s", error.c_str());
        jpeg_destroy_decompress(&session.info);
        session.created = false;
        return false;
    }
    session.info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&session.info);
    session.width = static_cast<int32_t>(session.info.output_width);
    session.height = static_cast<int32_t>(session.info.output_height);
    const std::size_t stride = static_cast<std::size_t>(session.width) * Texture::BYTES_PER_PIXEL;
    pixels.resize(stride * static_cast<std::size_t>(session.height));
    // A damaged picture stops at once: the rest would only be libjpeg's filler.
    while (session.info.output_scanline < session.info.output_height && !session.damaged) {
        JSAMPROW row = pixels.data() + stride * session.info.output_scanline;
        jpeg_read_scanlines(&session.info, &row, 1);
    }
    if (!session.damaged) jpeg_finish_decompress(&session.info);
    jpeg_destroy_decompress(&session.info);
    session.created = false;
    return !session.damaged;
}

TextureDecoder::Result DecodeJpeg(const uint8_t* data, std::size_t size) {
    auto session = std::make_unique<JpegSession>();
    std::memset(session.get(), 0, sizeof(JpegSession));
    session->info.err = jpeg_std_error(&session->errors);
    session->errors.error_exit = &OnJpegError;
    session->errors.emit_message = &OnJpegMessage;
    std::vector<uint8_t> pixels;
    if (!ReadJpeg(*session, data, size, pixels)) return Fail(std::string("JPEG: ") + session->message);
    return {Texture(session->width, session->height, std::move(pixels)), {}};
}

}  // namespace

TextureDecoder::Result TextureDecoder::Decode(const uint8_t* data, std::size_t size) {
    if (!data || size == 0) return Fail("no image data");
    if (StartsWith(data, size, PNG_SIGNATURE, sizeof PNG_SIGNATURE)) return DecodePng(data, size);
    if (StartsWith(data, size, JPEG_SIGNATURE, sizeof JPEG_SIGNATURE)) return DecodeJpeg(data, size);
    return Fail("not a PNG or JPEG image");
}

}  // namespace Engine
