#pragma once
// The JSON writer/reader and the gzip+Base64 packing used for stored buckets,
// gathered in one place so that the bucket code reads as its rules.

#include <optional>
#include <string>
#include <string_view>

#include "core/json/json_value.h"

namespace SVCore::SaveData {

class SaveDataCodec {
public:
    // Compact JSON text; nullopt when the tree holds a value JSON cannot write.
    static std::optional<std::string> Encode(const Utils::JsonValue& value);
    // The value of a complete, well-formed JSON text; nullopt otherwise.
    static std::optional<Utils::JsonValue> Decode(std::string_view text);
    // Base64 of the gzip of the text's bytes; nullopt when compressing fails.
    static std::optional<std::string> Compress(std::string_view text);
    // The same text appended to `out`; false (and `out` as it was) when
    // compressing fails.
    static bool AppendCompressed(std::string_view text, std::string& out);
    // The reverse; nullopt when the text is not Base64 of a gzip stream.
    static std::optional<std::string> Decompress(std::string_view packed);
};

}  // namespace SVCore::SaveData
