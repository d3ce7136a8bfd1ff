#include "core/save_data/save_data_codec.h"

#include <exception>

#include "core/utils/json_serializer.h"
#include "platform/crypto.h"
#include "platform/gzip.h"

namespace SVCore::SaveData {

std::optional<std::string> SaveDataCodec::Encode(const Utils::JsonValue& value) {
    return Utils::JsonSerializer::JsonEncode(value);
}

std::optional<Utils::JsonValue> SaveDataCodec::Decode(std::string_view text) {
    auto result = Utils::JsonSerializer::TryJsonDecode(text);
    if (!result.success) return std::nullopt;
    return std::move(result.value);
}

std::optional<std::string> SaveDataCodec::Compress(std::string_view text) {
    try {
        return Platform::Crypto::Base64Encode(Platform::Gzip::Compress(text));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<std::string> SaveDataCodec::Decompress(std::string_view packed) {
    auto bytes = Platform::Crypto::Base64Decode(packed);
    if (!bytes) return std::nullopt;
    auto text = Platform::Gzip::Decompress(bytes->data(), bytes->size());
    if (!text) return std::nullopt;
    std::size_t skip = 0;
    if (text->size() >= 3 && (*text)[0] == 0xEF && (*text)[1] == 0xBB && (*text)[2] == 0xBF) skip = 3;
    return std::string(text->begin() + static_cast<std::ptrdiff_t>(skip), text->end());
}

}  // namespace SVCore::SaveData
