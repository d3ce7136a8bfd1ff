/*
 * Wraps the JSON serializer and the gzip helpers so that callers read failure from a return value,
 * nullopt or false. The two compressing calls turn a std::exception into that answer.
 */
#include "core/save_data/save_data_codec.h"

#include <exception>
#include <utility>

#include "core/utils/compression.h"
#include "core/json/json_serializer.h"

namespace SVCore::SaveData {

std::optional<std::string> SaveDataCodec::Encode(const Utils::JsonValue& value) {
    return Utils::JsonSerializer::JsonEncode(value);
}

std::optional<Utils::JsonValue> SaveDataCodec::Decode(std::string_view text) {
    auto result = Utils::JsonSerializer::TryJsonDecode(text);
    if (!result.success) return std::nullopt;
    // The move is written out because returning a member of a local would copy it.
    return std::move(result.value);
}

std::optional<std::string> SaveDataCodec::Compress(std::string_view text) {
    try {
        return Utils::Compression::CompressStringGZip(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool SaveDataCodec::AppendCompressed(std::string_view text, std::string& out) {
    const std::size_t before = out.size();
    try {
        Utils::Compression::AppendCompressedGZip(text, out);
        return true;
    } catch (const std::exception&) {
        // Cuts off a partly written tail, so the bytes the caller already had stay as they were.
        out.resize(before);
        return false;
    }
}

std::optional<std::string> SaveDataCodec::Decompress(std::string_view packed) {
    return Utils::Compression::DecompressStringGZip(packed);
}

}  // namespace SVCore::SaveData
