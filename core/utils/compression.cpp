/*
 * Packs text as gzip and then Base64 and unpacks it in reverse, repairing invalid UTF-8 in both
 * directions. The string-returning compressor wraps the appending one.
 */
#include "core/utils/compression.h"

#include "core/text/text_encoding.h"
#include "platform/codec/crypto.h"
#include "platform/codec/gzip.h"

namespace SVCore::Utils {

std::string Compression::CompressStringGZip(std::string_view inputString) {
    std::string out;
    AppendCompressedGZip(inputString, out);
    return out;
}

void Compression::AppendCompressedGZip(std::string_view inputString, std::string& out) {
    // Declared outside the branch because inputString may view it until the compressor has read
    // the bytes.
    std::string sanitized;
    if (!TextEncoding::IsValidUtf8(inputString)) {
        sanitized = TextEncoding::SanitizeUtf8(inputString);
        inputString = sanitized;
    }
    const auto stream =
        Platform::Gzip::CompressInPlace(reinterpret_cast<const uint8_t*>(inputString.data()), inputString.size());
    Platform::Crypto::Base64EncodeAppend(stream.data(), stream.size(), out);
}

std::optional<std::string> Compression::DecompressStringGZip(std::string_view compressedString) {
    auto packed = Platform::Crypto::Base64Decode(compressedString);
    if (!packed) return std::nullopt;
    // The cap bounds how far a small packed text can inflate.
    auto bytes = Platform::Gzip::Decompress(packed->data(), packed->size(), Platform::Gzip::MAX_DECOMPRESSED_BYTES);
    if (!bytes) return std::nullopt;
    std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    // Sanitizing would not remove the mark: it is valid UTF-8 and would stay as U+FEFF.
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    return TextEncoding::SanitizeUtf8(text);
}

}  // namespace SVCore::Utils
