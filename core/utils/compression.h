#pragma once
// gzip-and-Base64 text compression of the save buckets.

#include <optional>
#include <string>
#include <string_view>

namespace SVCore::Utils {

class Compression {
public:
    // The text's UTF-8 bytes (no byte-order mark) as one gzip stream, in
    // Base64 (standard alphabet, padded, no line breaks). Invalid UTF-8 in the
    // text is written as U+FFFD.
    static std::string CompressStringGZip(std::string_view inputString);
    // The same text appended to `out`, the compressed bytes encoded straight
    // from the compressor's buffer.
    static void AppendCompressedGZip(std::string_view inputString, std::string& out);
    // The reverse. nullopt when the text is not Base64, the bytes are not one
    // complete gzip stream, or they inflate past 64 MiB. A leading byte-order
    // mark is skipped; invalid UTF-8 reads as U+FFFD.
    static std::optional<std::string> DecompressStringGZip(std::string_view compressedString);
};

}  // namespace SVCore::Utils
