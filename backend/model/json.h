#pragma once
// The back-end JSON codec: request bodies, signed request data, queue keys,
// answers and the cache's JSON forms. Same number rule as the core codec,
// except that a number with a lower-case "e" also reads as a float ("1e3" is
// 1000, "1E3" fails). Any failure answers none. Safe on any thread.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/json/json_codec.h"
#include "core/json/json_value.h"

class JSON : public SVCore::Utils::JsonTokens {
public:
    // The decoded value, or none when the text does not decode.
    static SVCore::Utils::JsonValue JsonDecode(std::string_view json);
    static SVCore::Utils::JsonDecodeResult TryJsonDecode(std::string_view json);
    // Bytes read as ASCII: every byte above 7F stands for '?'.
    static SVCore::Utils::JsonValue JsonDecode(std::span<const uint8_t> bytes);

    // Compact JSON text, or nullopt when a value cannot be written.
    static std::optional<std::string> JsonEncode(const SVCore::Utils::JsonValue& json);

    static const SVCore::Utils::JsonReadRules& ReadRules();
};
